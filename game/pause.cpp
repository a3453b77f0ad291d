// The game clock's pauses. Several causes can overlap (the menu is open and the window loses the
// focus); the clock moves forward by the whole paused time exactly once.
#include "game/pause.h"

#include "game/board.h"
#include "platform/clock.h"

namespace {
int64_t openPauses = 0;
}

void startGamePause(int64_t reason) {
    if (openPauses == 0) board.pauseStartMs = platform::elapsedMs();
    openPauses |= reason;
}

void endGamePause(int64_t reason) {
    if ((openPauses & reason) == 0) return;
    openPauses &= ~reason;
    if (openPauses == 0) board.gameStartMs = board.gameStartMs + platform::elapsedMs() - board.pauseStartMs;
}

void clearGamePauses() { openPauses = 0; }
