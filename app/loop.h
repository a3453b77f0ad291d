// The frame loop's state: which screen is shown, frame counters, quitting and mouse latches.
#pragma once

#include <cstdint>

#include "app/navigation.h"
#include "base/failure.h"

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

struct Loop {
    ScreenState screenState = ScreenState::StudioLogo;
    int64_t frameCounter = 0;
    bool quitRequested = false;
    bool pointerReleased = false;
    bool leftArmed = true;
    bool rightArmed = true;
    bool screenActive = true;  // false from the first inactive frame until the screen is active again
    // The keys or a controller were used last: no pointer sprite, hover follows the keys, and the
    // board shows its focus. Moving the mouse hands the hover back to the pointer.
    bool keysSteer = false;
    int64_t lastMouseX = 0, lastMouseY = 0;
    RepeatState padRepeat;  // the controller's held direction and its repeat
    // A step of the frame that cannot go on (a picture found damaged, a screen that would not open
    // again) leaves its failure here; the frame then ends the run with it.
    Failed failure;
};

extern Loop loop;

// Makes next the current screen state; nothing else writes it.
void enterState(ScreenState next);
