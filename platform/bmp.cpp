// Windows bitmaps of straight RGBA rows.
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/internal.h"

namespace platform {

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

}  // namespace platform
