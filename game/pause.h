// Pauses of the game clock: the in-game menu, a window without focus or minimised, and a screen
// that is inactive (in every mode) each hold the clock; the time is given back once when the last of them ends.
#pragma once

#include "game/board.h"

#include <cstdint>

enum class PauseReason : int64_t { Menu = 1, Window = 2, InactiveScreen = 4 };

void startGamePause(Board& board, PauseReason reason);
void endGamePause(Board& board, PauseReason reason);
// A new deal starts with no pause open.
void clearGamePauses(Board& board);
