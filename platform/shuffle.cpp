// The card shuffle: Fisher-Yates over the whole array with an unbiased draw.
#include "platform/shuffle.h"

#include <cstdlib>
#include <ctime>
#include <random>
#include <utility>

#include "platform/clock.h"

namespace platform {

namespace {

struct ShuffleState {
    bool seeded = false;
    std::mt19937_64 generator;
};
ShuffleState shuffleState;

}  // namespace

void seedShuffle() {
    uint64_t seed = 0;
    const char* fixed = getenv("TAVIMO_TEST_SEED");
    if (fixed != nullptr && *fixed != '\0') {
        seed = strtoull(fixed, nullptr, 10);
    } else {
        std::random_device device;
        seed = (static_cast<uint64_t>(device()) << 32) ^ static_cast<uint64_t>(elapsedMs()) ^
               static_cast<uint64_t>(time(nullptr));
    }
    shuffleState.generator.seed(seed);
    shuffleState.seeded = true;
}

namespace {

std::mt19937_64& generator() {
    if (!shuffleState.seeded) seedShuffle();
    return shuffleState.generator;
}

// A uniform number in 0..limit (inclusive), rejecting the uneven top of the generator's range.
uint64_t drawUpTo(uint64_t limit) {
    const uint64_t span = limit + 1;
    if (span == 0) return generator()();
    const uint64_t unusable = (~uint64_t{0} - span + 1) % span;  // 2^64 mod span
    const uint64_t accept = ~uint64_t{0} - unusable;
    uint64_t draw;
    do {
        draw = generator()();
    } while (draw > accept);
    return draw % span;
}

}  // namespace

void shuffleArray(int64_t* values, int64_t count) {
    if (values == nullptr) return;
    for (int64_t j = 1; j < count; ++j) {
        const int64_t k = static_cast<int64_t>(drawUpTo(static_cast<uint64_t>(j)));
        if (k != j) std::swap(values[k], values[j]);
    }
}

}  // namespace platform
