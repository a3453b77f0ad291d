// The random shuffle used to deal the cards.
#pragma once

#include <cstdint>

namespace platform {

// Seeds the generator: from TAVIMO_TEST_SEED when tests set it (so a test can replay a deal), else
// from the clock and the system's random device. The game does it once, at start-up.
void seedShuffle();
// Whole-array shuffle: for j from 1 to n - 1, draw k uniformly from 0..j and swap when k != j.
// A generator not seeded yet is seeded first.
void shuffleArray(int64_t* values, int64_t count);

}  // namespace platform
