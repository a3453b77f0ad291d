// Prints the deal of a seeded game (TAVIMO_TEST_SEED): one line per card, column, row and
// picture number, in the order the board is dealt. It deals with the game's own deal and shuffle.
#include <cstdio>

#include "game/game.h"
#include "platform/shuffle.h"

int main() {
    platform::seedShuffle();
    int64_t faces[pictureCount];
    for (int64_t i = 0; i < pictureCount; ++i) faces[i] = i + 1;
    int64_t deck[boardColumns * boardRows];
    dealDeck(deck, faces, platform::shuffleArray);
    int64_t k = 0;
    for (int column = 0; column < boardColumns; ++column)
        for (int row = 0; row < boardRows; ++row)
            std::printf("%d %d %lld\n", column, row, static_cast<long long>(deck[k++]));
    return 0;
}
