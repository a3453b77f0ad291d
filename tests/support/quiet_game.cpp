// A quiet game: every state the rules and panels act on at its start value.
#include "support/quiet_game.h"

#include <cstdlib>

#include "platform/clock.h"
#include "settings/settings.h"
#include "support/harness.h"

void resetToQuietGame() {
    setenv("TAVIMO_TEST_SEED", "4242", 0);
    platform::useFastClock(true);
    freshRun();
    settings.Music = 0;
    settings.Sounds = 0;
}

void leaveQuietGame() { platform::useFastClock(false); }
