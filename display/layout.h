// Aspect classes, picture variants and the board and logo metrics derived from the screen size.
#pragma once

#include <cstdint>
#include <string>

#include "display/display.h"

AspectClass classifyAspectRatio(int64_t width, int64_t height);
// Sets TileSize, OffsetX, OffsetY from AspectRatio, ScreenWidth and ScreenHeight.
void computeBoardLayout();
// Sets logoX, logoY, logoPercent and logoStepY from the displayed size of the Logo sprite.
void placeLogo(int64_t logoWidth, int64_t logoHeight);
// "AspectRatio:  16:9" and friends.
std::string aspectLogLine(AspectClass aspectClass);
// "16x9" and friends: the picture variant drawn for the class.
std::string aspectVariant(AspectClass aspectClass);
