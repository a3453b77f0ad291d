// The screen flow: which screen is shown, and the menu panels it shows with the settings screen's
// pending copies. A run holds one; the frame's handlers are handed it, and only enterState changes
// the screen state. Its table lists the panel rows (each panel's own file gives its row).
#pragma once

#include <cstdint>
#include <span>

#include "screens/panel_unit.h"
#include "screens/screens.h"

struct ScreenFlow {
    ScreenState screenState = ScreenState::StudioLogo;
    Menus menus;
};

// Makes next the current screen state; nothing else writes it.
void enterState(ScreenFlow& flow, ScreenState next);

// Every panel row, in the order their slides are stepped within a frame.
std::span<const PanelRow* const> panelRows();
// The row of a state; nullptr for the states without a panel.
const PanelRow* panelRowOf(ScreenState state);
