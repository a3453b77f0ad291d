// The screen flow: which screen is shown, and the menu panels it shows with the settings screen's
// pending copies. A run holds one; the frame's handlers are handed it, and only enterState changes
// the screen state.
#pragma once

#include <cstdint>

#include "screens/screens.h"

// The order is the game's: the states from MainMenu on show the game's own pointer, those after
// Playing lie over the board.
enum class ScreenState : int64_t {
    StudioLogo = 0,
    TitleIntro = 1,
    MainMenu = 2,
    Help = 3,
    Credits = 4,
    Settings = 5,
    QuitConfirm = 6,
    Playing = 7,
    InGameMenu = 8,
    InGameQuitConfirm = 9,
    Finished = 10,
};

struct ScreenFlow {
    ScreenState screenState = ScreenState::StudioLogo;
    Menus menus;
};

// Makes next the current screen state; nothing else writes it.
void enterState(ScreenFlow& flow, ScreenState next);
