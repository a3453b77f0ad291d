// Small pictures made in tests.
#include "support/pictures.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstring>

// Makes small images, encodes them and spoils the encoded bytes. pictureOf repeats the colour list
// over the pixels, lowest byte first, so 0xFF0000FF becomes 255, 0, 0, 255, opaque red; the list
// must not be empty, as its size is the divisor. pngOf turns such an image into the bytes that
// damageImageData alters in place.
platform::Image pictureOf(int64_t width, int64_t height, const std::vector<uint32_t>& rgba) {
    platform::Image image;
    image.width = width;
    image.height = height;
    for (int64_t i = 0; i < width * height; ++i)
        for (int c = 0; c < 4; ++c) image.pixels.push_back(static_cast<uint8_t>(rgba[i % rgba.size()] >> (8 * c)));
    return image;
}

std::vector<uint8_t> pngOf(const platform::Image& image) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With no buffer this call only works out the size; the second one writes.
    png_image_write_to_memory(&png, nullptr, &size, 0, image.pixels.data(), 0, nullptr);
    std::vector<uint8_t> bytes(size);
    EXPECT_NE(png_image_write_to_memory(&png, bytes.data(), &size, 0, image.pixels.data(), 0, nullptr), 0);
    bytes.resize(size);
    return bytes;
}

bool damageImageData(std::vector<uint8_t>& png, size_t offset, size_t count, bool fixChecksum) {
    auto big = [&png](size_t at) {
        return (uint32_t{png[at]} << 24) | (uint32_t{png[at + 1]} << 16) | (uint32_t{png[at + 2]} << 8) | png[at + 3];
    };
    // Chunks start after the 8-byte signature; each has 12 bytes besides its data: length, type
    // and checksum.
    for (size_t at = 8; at + 12 <= png.size(); at += 12 + big(at)) {
        const size_t length = big(at);
        if (std::memcmp(&png[at + 4], "IDAT", 4) != 0) continue;
        if (offset + count > length) return false;
        for (size_t k = 0; k < count; ++k) png[at + 8 + offset + k] ^= 0xFF;
        if (fixChecksum) {
            // The checksum covers type and data but not the length: 10 data bytes mean 14 summed
            // bytes.
            const uint32_t crc = static_cast<uint32_t>(crc32(0L, &png[at + 4], static_cast<uInt>(4 + length)));
            for (int b = 0; b < 4; ++b)
                png[at + 8 + length + static_cast<size_t>(b)] = static_cast<uint8_t>(crc >> (24 - 8 * b));
        }
        return true;
    }
    return false;
}
