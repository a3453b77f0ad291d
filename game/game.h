// The memory game's rules: dealing a board, turning cards, settling a turned pair, and drawing
// the board. They act on the board and report what happened; what the game does about it (sounds,
// music, the finished panel, the screen state) is the application's.
#pragma once

#include <cstdint>

#include "game/board.h"

// Shuffles values in place; the game is handed the one it deals with.
using Shuffle = void (*)(int64_t* values, int64_t count);

// The deck of a new game: every picture twice, in picture order, then shuffled twice.
void dealDeck(int64_t* deck, const int64_t* faces, Shuffle shuffle);
// Shuffles a new game onto the board, laid out column by column, and resets the turn and the clock.
void dealBoard(Shuffle shuffle);
// A left press at (px, py) while playing: turns the face-down card under the pointer.
void clickBoard(int64_t px, int64_t py);

// The card the focus moves to from `from`: the next card still on the board in reading order for
// left and right (across the row, then on to the next row, from the last card back to the first),
// in column order for up and down. Removed cards are skipped; with no card left the focus stays.
CardPosition moveFocus(const Card (&cards)[boardColumns][boardRows], CardPosition from, Direction direction);
// Enter, Space or the controller's A while playing: the focused card is pressed like a click on it.
void pressFocusedCard();

enum class PairOutcome {
    Nothing,
    PairFound,     // two turned cards match: they begin to fade (the match effect is due)
    LastPairGone,  // the last pair has gone: the game is over and its time taken
};
// Once per frame while playing: settles a turned pair. A wrong pair stays face up while
// frameCounter counts up to its limit, then turns back; a matching pair fades and goes.
PairOutcome pairCheck(int64_t& frameCounter);
// Draws every card with its shadow, and lowers the fade of a matched pair.
void drawBoard(const Card (&cards)[boardColumns][boardRows], int64_t& fadeAlpha);
