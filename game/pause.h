// Pauses of the game clock: the in-game menu, a window without focus or minimised, and a screen
// that is inactive (in every mode) each hold the clock; the time is given back once when the last of them ends.
#pragma once

#include <cstdint>

enum PauseReason : int64_t { PauseForMenu = 1, PauseForWindow = 2, PauseForInactiveScreen = 4 };

void startGamePause(int64_t reason);
void endGamePause(int64_t reason);
// A new deal starts with no pause open.
void clearGamePauses();
