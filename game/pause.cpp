// The game clock's pauses. Several causes can overlap (the menu is open and the window loses the
// focus); the clock moves forward by the whole paused time exactly once.
#include "game/pause.h"

#include "game/board.h"
#include "platform/clock.h"

namespace {

// One bit per open reason.
int64_t openPauses = 0;

int64_t bitOf(PauseReason reason) { return static_cast<int64_t>(reason); }

}  // namespace

void startGamePause(PauseReason reason) {
    if (openPauses == 0) board.pauseStartMs = platform::elapsedMs();
    openPauses |= bitOf(reason);
}

void endGamePause(PauseReason reason) {
    if ((openPauses & bitOf(reason)) == 0) return;
    openPauses &= ~bitOf(reason);
    if (openPauses == 0) board.gameStartMs = board.gameStartMs + platform::elapsedMs() - board.pauseStartMs;
}

void clearGamePauses() { openPauses = 0; }
