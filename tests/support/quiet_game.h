// The start of the tests that call the rules and the panel machinery directly: nothing dealt, no
// panel moving, no pause open, music and effects off, the fast clock on and a fixed deal.
#pragma once

void resetToQuietGame();
// The fast clock off again.
void leaveQuietGame();
