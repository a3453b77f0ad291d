// The in-game menu over the board: resume, restart, quit.
#pragma once

#include <cstdint>

#include "screens/panel_unit.h"

void drawInGameMenu(Menus& menus);
void highlightInGameMenu(Menus& menus, int64_t item);
extern const PanelRow inGameMenuRow;
