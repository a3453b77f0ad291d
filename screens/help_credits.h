// The help and credits panels over the title picture, each closed by its icon.
#pragma once

#include "screens/panel_unit.h"

void drawHelp(Menus& menus);
void drawCredits(Menus& menus);
extern const PanelRow helpRow;
extern const PanelRow creditsRow;
