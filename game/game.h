// The memory game: dealing a board, turning cards, checking pairs and drawing the board.
#pragma once

#include <cstdint>

// Shuffles a new game onto the board, resets the turn and the clock, and switches to Playing.
void dealBoard();
// A left press at (px, py) while Playing: turns the face-down card under the pointer.
void clickBoard(int64_t px, int64_t py);
// Once per active frame: settles a turned pair (fade a match, turn a wrong pair back) and
// completes the game when the last pair is gone.
void pairCheck();
// Draws every card with its shadow; lowers the fade of a matched pair.
void drawBoard();
