// The game clock's pauses. Several causes can overlap (the menu is open and the window loses the
// focus); the clock moves forward by the whole paused time exactly once.
#include "game/pause.h"

#include "game/board.h"
#include "platform/clock.h"

namespace {

int64_t bitOf(PauseReason reason) { return static_cast<int64_t>(reason); }

}  // namespace

void startGamePause(Board& board, PauseReason reason) {
    if (board.openPauses == 0) board.pauseStartMs = platform::elapsedMs();
    board.openPauses |= bitOf(reason);
}

void endGamePause(Board& board, PauseReason reason) {
    if ((board.openPauses & bitOf(reason)) == 0) return;
    board.openPauses &= ~bitOf(reason);
    if (board.openPauses == 0) board.gameStartMs = board.gameStartMs + platform::elapsedMs() - board.pauseStartMs;
}

void clearGamePauses(Board& board) { board.openPauses = 0; }
