// The finished screen over the board: the game's time, a new game or the main menu.
#pragma once

#include <cstdint>

#include "screens/panel_unit.h"

// With the time of the game played (gameTimeMs); withButtons: also make the two label sprites and
// place the buttons.
void drawFinished(Menus& menus, int64_t gameTimeMs, bool withButtons);
void highlightFinished(Menus& menus, int64_t item);
extern const PanelRow finishedRow;
