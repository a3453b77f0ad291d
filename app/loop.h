// The frame loop's state: which screen is shown, frame counters, quitting and mouse latches.
#pragma once

#include <cstdint>

enum ScreenState : int64_t {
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
    int64_t screenState = StudioLogo;
    int64_t frameCounter = 0;
    int64_t quitRequested = 0;
    uint8_t pointerReleased = 0;
    uint8_t leftArmed = 1;
    uint8_t rightArmed = 1;
    uint8_t screenActive = 1;  // 0 from the first inactive frame until the screen is active again
};

extern Loop loop;
