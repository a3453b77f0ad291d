// Reduces an RGBA picture to 256 colours with alpha (median cut), for panels that must stay small.
#pragma once

#include <cstdint>
#include <vector>

struct QuantisedImage {
    std::vector<uint8_t> palette;  // RGBA per entry
    std::vector<uint8_t> indices;  // one entry index per pixel
};

QuantisedImage quantiseRgba(const std::vector<uint8_t>& rgba, int width, int height);
