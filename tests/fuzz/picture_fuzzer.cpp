// Fuzz target for the game's own picture path: the chunk check made at load, then the PNG decoder
// reading its header and decoding a few rows at a time, at the picture's own size or fitted to
// another (the first two bytes choose the size and the strip height; the rest is the PNG).
#include <cstddef>
#include <cstdint>

#include "platform/image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const uint8_t sizing = data[0], strip = data[1];
    data += 2;
    size -= 2;
    platform::pngChunksIntact(data, size);
    platform::ImageDecoder decoder;
    if (!decoder.start(data, size, 0, 0)) return 0;
    // Pictures of any size pass the header; only modest ones are decoded, as the pack's buffers
    // bound them in the game.
    if (decoder.sourceWidth() * decoder.sourceHeight() > (int64_t{1} << 20)) return 0;
    int64_t width = 0, height = 0;
    if (sizing != 0) {
        width = 1 + sizing % 97;
        height = platform::fittedHeight(decoder.sourceWidth(), decoder.sourceHeight(), width);
        if (height <= 0 || height > 4096) return 0;
    }
    if (!decoder.start(data, size, width, height)) return 0;
    platform::PixelBuffer pixels;
    pixels.resize(static_cast<size_t>(decoder.width() * decoder.height() * 4));
    platform::DecodeProgress progress = platform::DecodeProgress::More;
    while (progress == platform::DecodeProgress::More) progress = decoder.step(pixels.data(), 1 + strip % 16);
    return 0;
}
