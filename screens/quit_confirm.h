// The quit confirmation: one picture with a confirm and a cancel icon, over the title picture
// (quitting the game) and over the board (leaving the game for the main menu).
#pragma once

#include "screens/panel_unit.h"

void drawQuitConfirm(Menus& menus);
extern const PanelRow quitRow;
extern const PanelRow inGameQuitRow;
