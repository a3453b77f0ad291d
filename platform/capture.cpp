// Capture: the frame about to be shown grabbed into a sprite or saved as a Windows bitmap, and a
// sprite's pixels read or saved the same way.
#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <SDL.h>

#include "platform/files.h"
#include "platform/frame.h"
#include "platform/internal.h"
#include "platform/screen.h"
#include "platform/sprite_table.h"
#include "platform/video.h"

namespace platform {

namespace {

// Writes a 32-bit BMP of `width` x `height`, its rows (straight RGBA, `row(y)` for row y, nullptr
// when it cannot be had) laid on white. The rows go out a few at a time, bottom row first: a
// picture of a whole large screen is never held twice. `store` writes the pieces it is given to the file.
bool writeBmp(const std::function<bool(const FilePieces&)>& store, int64_t width, int64_t height,
              const std::function<const uint8_t*(int64_t y)>& row) {
    const uint32_t imageBytes = static_cast<uint32_t>(width * height * 4);
    std::string piece;
    auto put16 = [&piece](uint32_t v) {
        piece += static_cast<char>(v & 0xFF);
        piece += static_cast<char>((v >> 8) & 0xFF);
    };
    auto put32 = [&put16](uint32_t v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    // File header.
    piece += "BM";
    put32(54 + imageBytes);
    put16(0);
    put16(0);
    put32(54);
    // Information header: positive height means rows stored bottom-up.
    put32(40);
    put32(static_cast<uint32_t>(width));
    put32(static_cast<uint32_t>(height));
    put16(1);
    put16(32);
    put32(0);
    put32(imageBytes);
    put32(2835);  // 72 dpi
    put32(2835);
    put32(0);
    put32(0);
    constexpr int64_t rowsAPiece = 64;
    int64_t y = height - 1;
    bool headerGiven = false;
    return store([&]() -> std::optional<std::string_view> {
        if (!headerGiven) {
            headerGiven = true;
            return piece;
        }
        piece.clear();
        for (const int64_t end = std::max<int64_t>(y - rowsAPiece, -1); y > end; --y) {
            const uint8_t* p = row(y);
            if (p == nullptr) return std::nullopt;
            for (int64_t x = 0; x < width; ++x, p += 4) {
                const uint32_t a = p[3];
                for (int c = 2; c >= 0; --c) piece += static_cast<char>((p[c] * a + 255 * (255 - a) + 127) / 255);
                piece += '\0';
            }
        }
        return piece;
    });
}

// A copy of a sprite's pixels.
PixelBuffer copyOf(const PixelBuffer& pixels) {
    PixelBuffer copy;
    copy.resize(pixels.size());
    if (!pixels.empty()) memcpy(copy.data(), pixels.data(), pixels.size());
    return copy;
}

}  // namespace

SpriteId grabScreen(SpriteId target, int64_t x, int64_t y, int64_t width, int64_t height) {
    if (openScreen().renderer == nullptr || width <= 0 || height <= 0 || x < 0 || y < 0 || x + width > openScreen().width ||
        y + height > openScreen().height)
        return 0;
    // The frame about to be shown is drawn now and read back from the renderer.
    renderFrame(frameToShow());
    Image image;
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<size_t>(width * height * 4));
    const SDL_Rect area{static_cast<int>(x), static_cast<int>(y), static_cast<int>(width), static_cast<int>(height)};
    if (SDL_RenderReadPixels(openScreen().renderer, &area, SDL_PIXELFORMAT_RGBA32, image.pixels.data(),
                             static_cast<int>(width * 4)) != 0)
        return 0;
    return createSpriteFromImage(target, std::move(image));
}

bool readSpritePixels(SpriteId sprite, Image& image) {
    const Sprite* s = findSprite(sprite);
    if (!ensurePixels(s)) return false;
    image.width = s->picture->width;
    image.height = s->picture->height;
    image.pixels = copyOf(s->picture->pixels);
    return true;
}


bool saveSpriteBmp(SpriteId sprite, const std::string& path) {
    const Sprite* s = findSprite(sprite);
    if (!ensurePixels(s)) return false;
    const Picture& picture = *s->picture;
    return writeBmp([&](const FilePieces& pieces) { return writeFileAtomically(path, pieces); }, picture.width,
                    picture.height,
                    [&picture](int64_t y) { return &picture.pixels[static_cast<size_t>(y * picture.width * 4)]; });
}

bool saveScreenBmp(const std::string& stem, std::string& path) {
    if (openScreen().renderer == nullptr || openScreen().width <= 0 || openScreen().height <= 0) return false;
    // The frame about to be shown is drawn now and read back from the renderer, a strip at a time.
    renderFrame(frameToShow());
    constexpr int64_t rowsARead = 64;
    const int64_t width = openScreen().width;
    PixelBuffer strip;
    strip.resize(static_cast<size_t>(width * 4 * rowsARead));
    int64_t first = -1;  // the row the strip starts at
    const auto store = [&](const FilePieces& pieces) { return writeNewFile(stem, ".bmp", pieces, path); };
    return writeBmp(store, width, openScreen().height, [&](int64_t y) -> const uint8_t* {
        if (first < 0 || y < first) {
            first = std::max<int64_t>(0, y - rowsARead + 1);
            const SDL_Rect area{0, static_cast<int>(first), static_cast<int>(width), static_cast<int>(y - first + 1)};
            if (SDL_RenderReadPixels(openScreen().renderer, &area, SDL_PIXELFORMAT_RGBA32, strip.data(),
                                     static_cast<int>(width * 4)) != 0)
                return nullptr;
        }
        return &strip[static_cast<size_t>((y - first) * width * 4)];
    });
}

}  // namespace platform
