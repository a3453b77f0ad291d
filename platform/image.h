// Decoded pictures in memory: PNG decoding and smooth resizing, before they become sprites.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

// A decoded picture: straight (not premultiplied) RGBA, 4 bytes a pixel, rows top to bottom.
struct Image {
    int64_t width = 0;
    int64_t height = 0;
    std::vector<uint8_t> pixels;
};

// Decodes a PNG held in memory. False (and an empty image) when the bytes are not a picture.
bool decodeImage(const uint8_t* data, size_t size, Image& image);

// Resizes with bilinear filtering. False when a size is not positive.
bool resizeImage(const Image& source, int64_t width, int64_t height, Image& result);

}  // namespace platform
