// Prints the deal of a seeded game (TAVIMO_TEST_SEED): one line per card, column, row and
// picture number, in the order the board is dealt.
#include <cstdio>

#include "platform/shuffle.h"

int main() {
    int64_t deck[60];
    for (int64_t i = 0; i < 60; ++i) deck[i] = i / 2 + 1;
    platform::shuffleArray(deck, 60);
    platform::shuffleArray(deck, 60);
    int64_t k = 0;
    for (int column = 0; column < 10; ++column)
        for (int row = 0; row < 6; ++row) std::printf("%d %d %lld\n", column, row, static_cast<long long>(deck[k++]));
    return 0;
}
