// The memory game's rules: dealing a board, turning cards, settling a turned pair and the fade of a
// found pair. They act on a board in grid cells and report what happened; what the game does about
// it (sounds, music, the finished panel, the screen state) is the application's, and how the board
// looks is the screens'.
#pragma once

#include <cstdint>

#include "game/board.h"

// Shuffles values in place; the game is handed the one it deals with.
using Shuffle = void (*)(int64_t* values, int64_t count);

// The deck of a new game: every picture twice, in picture order, then shuffled twice.
void dealDeck(int64_t* deck, const int64_t* faces, Shuffle shuffle);
// Shuffles a new game onto the board, laid out column by column at `placement`, and resets the
// turn and the clock.
void dealBoard(Board& board, const BoardPlacement& placement, Shuffle shuffle);
// A press on the card in `cell` (a click on it, or the keys' press on the focused card): turns it
// face up when it is face down and fewer than two cards are turned. False when nothing turned.
bool turnCard(Board& board, CardPosition cell);

// The card the focus moves to from `from`: the next card still on the board in reading order for
// left and right (across the row, then on to the next row, from the last card back to the first),
// in column order for up and down. Removed cards are skipped; with no card left the focus stays.
CardPosition moveFocus(const Card (&cards)[boardColumns][boardRows], CardPosition from, Direction direction);

enum class PairOutcome {
    Nothing,
    PairFound,     // two turned cards match: they begin to fade (the match effect is due)
    LastPairGone,  // the last pair has gone: the game is over and its time taken
};
// Once per frame while playing: settles a turned pair. A wrong pair stays face up while
// frameCounter counts up to its limit, then turns back; a matching pair fades and goes.
PairOutcome pairCheck(Board& board, int64_t& frameCounter);

// The fade's alpha after one fading card has been shown with `alpha`: each card of the pair takes
// it 4 lower, so it falls by 8 a frame. A fade that runs on behind a menu goes below zero, where a
// card shows nothing.
constexpr int64_t fadeAfterCard(int64_t alpha) { return alpha != 0 ? alpha - 4 : alpha; }
// One frame of a found pair's fade, once in every frame that shows the board.
void advanceFade(Board& board);
// Whether only the last pair is left: the game ends once it is found and has faded.
bool lastPairLeft(const Board& board);
// The board as the end of the game leaves it: every card gone.
Board clearedBoard(const Board& board);
