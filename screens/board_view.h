// How the board looks and where its cards are: the cards with their shadows and the fade of a
// found pair, the keyboard focus, and the card under a point of the screen.
#pragma once

#include <cstdint>
#include <optional>

#include "game/board.h"

// The cell whose card lies strictly inside its box around (px, py); none in a gap or off the board.
std::optional<CardPosition> cardUnder(const Board& board, int64_t px, int64_t py);
// A left press at (px, py) while playing: the card under the pointer is turned, when the rules let it.
void clickBoard(Board& board, int64_t px, int64_t py);
// Draws every card with its shadow; a fading pair is drawn with the fade's alpha of this frame.
void drawBoard(const Board& board);
// The frame around the focused card, shown while the keys steer.
void drawFocusFrame(const Board& board);
