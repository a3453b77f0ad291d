// PNG decoding with libpng and smooth resizing of straight-RGBA pictures.
#include "platform/image.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <png.h>

namespace platform {

bool decodeImage(const uint8_t* data, size_t size, Image& image) {
    image = Image{};
    if (data == nullptr || size == 0) return false;
    png_image png;
    memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&png, data, size) == 0) return false;
    png.format = PNG_FORMAT_RGBA;
    if (png.width == 0 || png.height == 0 || png.width > 16384 || png.height > 16384) {
        png_image_free(&png);
        return false;
    }
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(png));
    if (png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr) == 0) {
        png_image_free(&png);
        return false;
    }
    image.width = png.width;
    image.height = png.height;
    image.pixels = std::move(pixels);
    return true;
}

namespace {

// One output position's taps into the source along one axis.
struct Taps {
    int64_t first = 0;
    std::vector<float> weights;
};

// Triangle filter widened to the reduction factor: bilinear when enlarging, an even average of
// every source pixel underneath when reducing (no aliasing on the large shrinks of the art).
std::vector<Taps> filterTaps(int64_t sourceSize, int64_t resultSize) {
    std::vector<Taps> taps(static_cast<size_t>(resultSize));
    const double scale = static_cast<double>(sourceSize) / static_cast<double>(resultSize);
    const double support = std::max(1.0, scale);
    for (int64_t i = 0; i < resultSize; ++i) {
        const double centre = (static_cast<double>(i) + 0.5) * scale - 0.5;
        int64_t first = static_cast<int64_t>(std::floor(centre - support)) + 1;
        int64_t last = static_cast<int64_t>(std::ceil(centre + support)) - 1;
        first = std::max<int64_t>(first, 0);
        last = std::min<int64_t>(last, sourceSize - 1);
        Taps& t = taps[static_cast<size_t>(i)];
        double total = 0.0;
        for (int64_t s = first; s <= last; ++s) {
            const double w = std::max(0.0, 1.0 - std::fabs((static_cast<double>(s) - centre) / support));
            t.weights.push_back(static_cast<float>(w));
            total += w;
        }
        if (t.weights.empty() || total <= 0.0) {
            const int64_t nearest = std::clamp<int64_t>(static_cast<int64_t>(std::lround(centre)), 0, sourceSize - 1);
            t.first = nearest;
            t.weights.assign(1, 1.0f);
        } else {
            t.first = first;
            for (float& w : t.weights) w = static_cast<float>(w / total);
        }
    }
    return taps;
}

}  // namespace

bool resizeImage(const Image& source, int64_t width, int64_t height, Image& result) {
    if (width <= 0 || height <= 0 || source.width <= 0 || source.height <= 0 ||
        source.pixels.size() < static_cast<size_t>(source.width * source.height * 4))
        return false;
    const int64_t sw = source.width, sh = source.height;
    // Filtering works on premultiplied colour so transparent pixels leave no dark fringes.
    std::vector<float> premultiplied(static_cast<size_t>(sw * sh * 4));
    for (int64_t i = 0; i < sw * sh; ++i) {
        const float a = source.pixels[i * 4 + 3] / 255.0f;
        for (int c = 0; c < 3; ++c) premultiplied[i * 4 + c] = source.pixels[i * 4 + c] * a;
        premultiplied[i * 4 + 3] = source.pixels[i * 4 + 3];
    }
    const std::vector<Taps> across = filterTaps(sw, width);
    const std::vector<Taps> down = filterTaps(sh, height);
    std::vector<float> rows(static_cast<size_t>(width * sh * 4), 0.0f);
    for (int64_t y = 0; y < sh; ++y) {
        for (int64_t x = 0; x < width; ++x) {
            const Taps& t = across[static_cast<size_t>(x)];
            float sum[4] = {0, 0, 0, 0};
            for (size_t k = 0; k < t.weights.size(); ++k) {
                const float* p = &premultiplied[((y * sw) + t.first + static_cast<int64_t>(k)) * 4];
                for (int c = 0; c < 4; ++c) sum[c] += p[c] * t.weights[k];
            }
            std::copy(sum, sum + 4, &rows[(y * width + x) * 4]);
        }
    }
    Image out;
    out.width = width;
    out.height = height;
    out.pixels.assign(static_cast<size_t>(width * height * 4), 0);
    for (int64_t y = 0; y < height; ++y) {
        const Taps& t = down[static_cast<size_t>(y)];
        for (int64_t x = 0; x < width; ++x) {
            float sum[4] = {0, 0, 0, 0};
            for (size_t k = 0; k < t.weights.size(); ++k) {
                const float* p = &rows[((t.first + static_cast<int64_t>(k)) * width + x) * 4];
                for (int c = 0; c < 4; ++c) sum[c] += p[c] * t.weights[k];
            }
            uint8_t* q = &out.pixels[(y * width + x) * 4];
            const float a = std::clamp(sum[3], 0.0f, 255.0f);
            q[3] = static_cast<uint8_t>(std::lround(a));
            for (int c = 0; c < 3; ++c) {
                const float v = a > 0.0f ? sum[c] / (a / 255.0f) : 0.0f;
                q[c] = static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 255.0f)));
            }
        }
    }
    result = std::move(out);
    return true;
}

}  // namespace platform
