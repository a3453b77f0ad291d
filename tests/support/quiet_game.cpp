// A quiet game: every state the rules and panels act on at its start value.
#include "support/quiet_game.h"

#include <cstdlib>

#include "app/loop.h"
#include "game/board.h"
#include "game/pause.h"
#include "platform/clock.h"
#include "screens/screens.h"
#include "settings/settings.h"

void resetToQuietGame() {
    setenv("TAVIMO_TEST_SEED", "4242", 0);
    platform::useFastClock(true);
    board = Board{};
    loop = Loop{};
    menus = Menus{};
    clearGamePauses();
    settings.Music = 0;
    settings.Sounds = 0;
}

void leaveQuietGame() { platform::useFastClock(false); }
