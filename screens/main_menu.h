// The main menu over the title picture: start, settings, help, credits, quit.
#pragma once

#include <cstdint>

#include "screens/panel_unit.h"

void drawMainMenu(Menus& menus);
void highlightMainMenu(Menus& menus, int64_t item);
extern const PanelRow mainMenuRow;
