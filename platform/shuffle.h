// The random shuffle used to deal the cards.
#pragma once

#include <cstdint>

namespace platform {

// Whole-array shuffle: for j from 1 to n - 1, draw k uniformly from 0..j and swap when k != j.
// The generator is seeded from the clock when first used, or from TAVIMO_TEST_SEED when tests
// set it (so a test can replay a deal).
void shuffleArray(int64_t* values, int64_t count);

}  // namespace platform
