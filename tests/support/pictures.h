// Small pictures made in tests: solid or patterned RGBA, and their PNG bytes.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/image.h"

// A picture whose pixels repeat the given RGBA colours (red in the lowest byte).
platform::Image pictureOf(int64_t width, int64_t height, const std::vector<uint32_t>& rgba);
// The picture encoded as PNG by libpng.
std::vector<uint8_t> pngOf(const platform::Image& image);
// Flips `count` bytes of the first IDAT chunk's data from `offset` on; with `fixChecksum` the
// chunk's checksum is made right again (damage only decoding can find). False when the PNG has no
// image data that long.
bool damageImageData(std::vector<uint8_t>& png, size_t offset, size_t count, bool fixChecksum);
