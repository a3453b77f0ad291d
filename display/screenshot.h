// F2: the frame about to be shown, saved as a BMP in SaveTo.
#pragma once

#include <string>

#include "platform/clock.h"

// "Tavimo dd-mm-yyyy hh-ii-ss.bmp"
std::string screenshotFileName(const platform::DateTime& when);
// The same name without ".bmp".
std::string screenshotFileStem(const platform::DateTime& when);
void takeScreenshot();
