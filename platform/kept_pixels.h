// Pictures fitted to a width, and the file that keeps a fitted picture's pixels from one start
// to the next (internal to platform/).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/image.h"

namespace platform {

// The size a picture is decoded at when fitted to `width` (0 x 0: its own), and that size in
// pixels; false when the PNG header does not read.
bool fittedSize(const uint8_t* data, size_t size, int64_t& width, int64_t& height, int64_t& pixelWidth,
                int64_t& pixelHeight);
// True when the kept file says it holds these bytes fitted to that width.
bool keptPixelsWaiting(const uint8_t* data, size_t size, int64_t width, const std::string& keptPath);
// A picture's pixels fitted to a width: read from the kept file when it holds them, else decoded
// (and then kept). Touches nothing but its arguments, so it runs on any thread; empty when the
// bytes do not decode.
PixelBuffer fitPixels(const uint8_t* data, size_t size, int64_t width, const std::string& keptPath);

}  // namespace platform
