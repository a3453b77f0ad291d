// Opening the game screen in the chosen mode and size.
#pragma once

// Sets ScreenWidth and ScreenHeight for the current GameScreen and Resolution: the desktop's
// size, or the resolution table's entry in windowed mode.
void chooseScreenSize();
// Opens the full screen, the window or the borderless window; logs the outcome. True when a
// screen is open.
bool openGameScreen();
