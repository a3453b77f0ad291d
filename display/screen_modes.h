// Opening the game screen in the chosen mode and size.
#pragma once

#include <cstdint>

#include "base/log.h"

// Sets ScreenWidth and ScreenHeight for the current GameScreen and Resolution: the desktop's
// size, or the resolution table's entry in windowed mode.
void chooseScreenSize();
// The size of the window the settings ask for (the resolution table's entry).
void windowSizeFromSettings(int64_t& width, int64_t& height);
// Opens the full screen, the window or the borderless window; adds the outcome to `log`. True
// when a screen is open.
bool openGameScreen(LogLines& log);
