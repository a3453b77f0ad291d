// Small pictures made in tests.
#include "support/pictures.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>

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
    png_image_write_to_memory(&png, nullptr, &size, 0, image.pixels.data(), 0, nullptr);
    std::vector<uint8_t> bytes(size);
    EXPECT_NE(png_image_write_to_memory(&png, bytes.data(), &size, 0, image.pixels.data(), 0, nullptr), 0);
    bytes.resize(size);
    return bytes;
}
