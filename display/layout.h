// Aspect classes, picture variants and the board and logo metrics derived from the screen size.
#pragma once

#include <cstdint>
#include <string>

#include "display/display.h"

AspectClass classifyAspectRatio(int64_t width, int64_t height);
// Sets AspectRatio from ScreenWidth and ScreenHeight, then TileSize, OffsetX and OffsetY from them.
void computeBoardLayout();
// Sets logoX, logoY, logoPercent and logoStepY from the displayed size of the Logo sprite.
void placeLogo(int64_t logoWidth, int64_t logoHeight);
// One of the title's 25 steps: the logo a percent of the screen width smaller, risen by logoStepY and
// centred again. False once it has shrunk to a quarter of the screen width (nothing changes then).
bool shrinkLogoStep();
// "AspectRatio:  16:9" and friends.
std::string aspectLogLine(AspectClass aspectClass);
// "16x9" and friends: the picture variant drawn for the class.
std::string aspectVariant(AspectClass aspectClass);
