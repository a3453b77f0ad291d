// Pictures into textures: made from a picture's pixels, its packed copy or its PNG rows (a strip
// at a time, never holding a full-screen picture twice), a tile for a picture of one colour, a
// copy scaled once for the software renderer, and pixels read back from a texture.
#include <algorithm>
#include <cstring>
#include <vector>

#include <SDL.h>
#include <zlib.h>

#include "platform/frame.h"
#include "platform/internal.h"
#include "platform/pictures.h"
#include "platform/sprite_table.h"
#include "platform/video.h"

namespace platform {

namespace {

SDL_Renderer* renderer() { return openScreen().renderer; }

void dropScaled(Picture& picture) {
    if (picture.scaled != nullptr) SDL_DestroyTexture(picture.scaled);
    picture.scaled = nullptr;
    picture.scaledGeneration = 0;
    picture.blendSource = PixelBuffer();
}

// Textures of the software renderer hold the window's own order of colours (with alpha), so that
// drawing them never swaps red and blue; OpenGL takes the pictures' straight RGBA as it is.
Uint32 textureFormat() { return openScreen().software ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_RGBA32; }

// Rows of straight RGBA into a texture, converted to its format on the way.
int uploadPixels(SDL_Texture* texture, const SDL_Rect* area, const uint8_t* pixels, int pitch) {
    if (!openScreen().software) return SDL_UpdateTexture(texture, area, pixels, pitch);
    int w = 0, h = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
    const SDL_Rect whole{0, 0, w, h};
    if (area == nullptr) area = &whole;
    void* out = nullptr;
    int outPitch = 0;
    if (SDL_LockTexture(texture, area, &out, &outPitch) != 0) return -1;
    const int result =
        SDL_ConvertPixels(area->w, area->h, SDL_PIXELFORMAT_RGBA32, pixels, pitch, SDL_PIXELFORMAT_ARGB8888, out, outPitch);
    SDL_UnlockTexture(texture);
    return result;
}

// The picture's texture at this size, made anew when it has another size or none; nullptr when
// none can be made.
SDL_Texture* textureOfSize(Picture& picture, int64_t width, int64_t height) {
    if (picture.texture != nullptr) {
        int w = 0, h = 0;
        SDL_QueryTexture(picture.texture, nullptr, nullptr, &w, &h);
        if (w != width || h != height) dropTexture(picture);
    }
    if (picture.texture == nullptr)
        picture.texture =
            SDL_CreateTexture(renderer(), textureFormat(),
                              openScreen().software ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC,
                              static_cast<int>(width), static_cast<int>(height));
    return picture.texture;
}

// Rows of a full-screen picture are gathered a strip at a time and copied into its texture, so
// the picture is never held twice (its pixels and its texture: 64 MiB at 3840x2160, not 32).
constexpr int64_t stripRows = 16;

void uploadStrip(Picture& picture, PendingDecode& pending) {
    if (pending.stripRows == 0) return;
    const SDL_Rect rows{0, static_cast<int>(pending.stripFirst), static_cast<int>(picture.width),
                        static_cast<int>(pending.stripRows)};
    if (picture.texture != nullptr)
        uploadPixels(picture.texture, &rows, pending.strip.data(), static_cast<int>(picture.width * 4));
    pending.stripFirst += pending.stripRows;
    pending.stripRows = 0;
}

// A small picture of one colour all over (the shade laid over the board) is drawn as unscaled
// tiles of that colour: the renderer would otherwise scale it into a whole screen of pixels of its
// own every frame before blending it (32 MiB at 3840x2160). The pixels come out the same.
bool oneColour(const Picture& picture) {
    if (picture.width * picture.height > 64 * 64 || picture.pixels.size() < 4) return false;
    for (size_t i = 4; i < picture.pixels.size(); i += 4)
        if (memcmp(&picture.pixels[i], picture.pixels.data(), 4) != 0) return false;
    return true;
}

// Copies the whole of `texture` over the whole render target, replacing what is there.
bool copyWhole(SDL_Texture* texture, SDL_ScaleMode scaling) {
    SDL_RenderSetClipRect(renderer(), nullptr);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    SDL_SetTextureAlphaMod(texture, 255);
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureScaleMode(texture, scaling);
    return SDL_RenderCopy(renderer(), texture, nullptr, nullptr) == 0;
}

// The pixels of `texture` (`width` x `height`) copied back exactly (no blending, no scaling) in
// `format`; false when they cannot be.
bool readBack(SDL_Texture* texture, int64_t width, int64_t height, Uint32 format, PixelBuffer& pixels) {
    if (texture == nullptr || renderer() == nullptr) return false;
    SDL_Texture* copy = SDL_CreateTexture(renderer(), format, SDL_TEXTUREACCESS_TARGET, static_cast<int>(width),
                                          static_cast<int>(height));
    if (copy == nullptr) return false;
    SDL_Texture* previous = SDL_GetRenderTarget(renderer());
    PixelBuffer read;
    read.resize(static_cast<size_t>(width * height * 4));
    bool done = SDL_SetRenderTarget(renderer(), copy) == 0;
    if (done) {
        done = copyWhole(texture, SDL_ScaleModeNearest) &&
               SDL_RenderReadPixels(renderer(), nullptr, format, read.data(), static_cast<int>(width * 4)) == 0;
    }
    SDL_SetRenderTarget(renderer(), previous);
    SDL_DestroyTexture(copy);
    if (done) pixels = std::move(read);
    return done;
}

bool readTexture(Picture& picture) {
    return readBack(picture.texture, picture.width, picture.height, SDL_PIXELFORMAT_RGBA32, picture.pixels);
}

}  // namespace

Picture::~Picture() {
    if (texture != nullptr) SDL_DestroyTexture(texture);
    if (scaled != nullptr) SDL_DestroyTexture(scaled);
}

void dropTexture(Picture& picture) {
    if (picture.texture != nullptr) SDL_DestroyTexture(picture.texture);
    picture.texture = nullptr;
    picture.textureGeneration = 0;
    dropScaled(picture);
}

void dropTextures() {
    forEachSprite([](Sprite& sprite) {
        if (sprite.picture && sprite.picture->texture != nullptr) {
            // Only the texture holds a picture drawn on: its pixels come back first.
            if (sprite.picture->pixels.empty() && !sprite.picture->png) restorePixels(*sprite.picture);
            dropTexture(*sprite.picture);
        }
    });
}

// The pixels of a picture whose texture holds them: inflated from its packed copy, decoded again
// from its PNG bytes, or else copied back from the texture. False when none can be done.
bool restorePixels(Picture& picture) {
    const size_t bytes = static_cast<size_t>(picture.width * picture.height * 4);
    if (!picture.packed.empty()) {
        PixelBuffer pixels;
        pixels.resize(bytes);
        uLongf length = bytes;
        if (uncompress(pixels.data(), &length, picture.packed.data(), picture.packed.size()) == Z_OK &&
            length == bytes) {
            picture.pixels = std::move(pixels);
            return true;
        }
    }
    if (picture.png) {
        ImageDecoder decoder;
        PixelBuffer pixels;
        pixels.resize(bytes);
        if (decoder.start(picture.png->bytes.data(), picture.png->bytes.size(), picture.png->width,
                          picture.png->height) &&
            decoder.width() == picture.width && decoder.height() == picture.height &&
            decoder.step(pixels.data(), INT64_MAX) == DecodeProgress::Done) {
            picture.pixels = std::move(pixels);
            return true;
        }
    }
    return readTexture(picture);
}

// Decodes up to `rows` more rows of a full-screen picture: into its texture when `upload`, or
// only to check that they decode (a picture that rests, or one decoded before there is a screen).
// Changing between the two starts the picture again. True once it is done: the texture whole, or
// the picture checked. A picture that does not decode is unreadable and counted.
bool decodeStreamed(Picture& picture, int64_t rows, bool upload) {
    if (picture.unreadable) return false;
    upload = upload && renderer() != nullptr;
    auto fail = [&picture] {
        markUnreadable(picture);
        dropTexture(picture);
        return false;
    };
    if (!picture.pending) {
        if (!upload || (picture.texture != nullptr && picture.textureGeneration == picture.generation)) return true;
        if (!restartDecode(picture)) return fail();
    }
    if (picture.pending->rowsOut > 0 &&
        (picture.pending->intoTexture != upload || (upload && picture.texture == nullptr)) && !restartDecode(picture))
        return fail();
    PendingDecode& pending = *picture.pending;
    pending.intoTexture = upload;
    if (upload && pending.rowsOut == 0) {
        if (textureOfSize(picture, picture.width, picture.height) == nullptr) return false;
        picture.textureGeneration = 0;  // whole again once every row is in
        pending.strip.resize(static_cast<size_t>(picture.width * 4 * stripRows));
        pending.stripFirst = pending.stripRows = 0;
    }
    const size_t rowBytes = static_cast<size_t>(picture.width * 4);
    const DecodeProgress progress = pending.decoder.step(
        [&](int64_t y, const uint8_t* row) {
            ++pending.rowsOut;
            if (!upload) return;
            if (pending.stripRows == 0) pending.stripFirst = y;
            memcpy(&pending.strip[static_cast<size_t>(pending.stripRows) * rowBytes], row, rowBytes);
            if (++pending.stripRows == stripRows) uploadStrip(picture, pending);
        },
        rows);
    if (progress == DecodeProgress::Failed) return fail();
    if (upload) uploadStrip(picture, pending);
    if (progress == DecodeProgress::More) return false;
    picture.pending.reset();
    if (upload) picture.textureGeneration = picture.generation;
    return true;
}

// A drawn picture held deflated (see packSome) inflates straight into its texture a strip of rows
// at a time, rather than into pixels of its own that are then copied: a panel shown again is
// never held twice. False when it cannot (its texture is then not to be used).
bool inflateIntoTexture(Picture& picture) {
    if (textureOfSize(picture, picture.width, picture.height) == nullptr) return false;
    picture.textureGeneration = 0;
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return false;
    stream.next_in = picture.packed.data();
    stream.avail_in = static_cast<uInt>(picture.packed.size());
    const size_t rowBytes = static_cast<size_t>(picture.width * 4);
    PixelBuffer strip;
    strip.resize(rowBytes * stripRows);
    bool ok = true;
    int result = Z_OK;
    for (int64_t row = 0; ok && row < picture.height; row += stripRows) {
        const int64_t rows = std::min(stripRows, picture.height - row);
        stream.next_out = strip.data();
        stream.avail_out = static_cast<uInt>(rowBytes * static_cast<size_t>(rows));
        while (stream.avail_out > 0 && result == Z_OK) result = inflate(&stream, Z_NO_FLUSH);
        const SDL_Rect area{0, static_cast<int>(row), static_cast<int>(picture.width), static_cast<int>(rows)};
        ok = stream.avail_out == 0 && (result == Z_OK || result == Z_STREAM_END) &&
             uploadPixels(picture.texture, &area, strip.data(), static_cast<int>(rowBytes)) == 0;
    }
    // Exactly the pixels, and nothing after them.
    ok = ok && result == Z_STREAM_END && stream.avail_in == 0;
    inflateEnd(&stream);
    if (ok)
        picture.textureGeneration = picture.generation;
    else
        dropTexture(picture);  // never read back half made
    return ok;
}

SDL_Texture* textureFor(Picture& picture) {
    if (picture.texture != nullptr && picture.textureGeneration == picture.generation) return picture.texture;
    if (streamsIntoTexture(picture) && picture.pixels.empty())
        return decodeStreamed(picture, INT64_MAX, true) ? picture.texture : nullptr;
    const bool drawnOn = pictureDrawnOn() == &picture;
    if (picture.pixels.empty() && !picture.packed.empty() && !drawnOn && inflateIntoTexture(picture))
        return picture.texture;
    if (!ensurePixels(picture)) return nullptr;
    picture.tiled = oneColour(picture);
    const int64_t width = picture.tiled ? tileSide : picture.width;
    const int64_t height = picture.tiled ? tileSide : picture.height;
    if (textureOfSize(picture, width, height) == nullptr) return nullptr;
    PixelBuffer tile;
    if (picture.tiled) {
        tile.resize(static_cast<size_t>(tileSide * tileSide * 4));
        for (size_t i = 0; i < tile.size(); i += 4) memcpy(&tile[i], picture.pixels.data(), 4);
    }
    const uint8_t* upload = picture.tiled ? tile.data() : picture.pixels.data();
    if (uploadPixels(picture.texture, nullptr, upload, static_cast<int>(width * 4)) != 0) return picture.texture;
    picture.textureGeneration = picture.generation;
    // The texture holds the picture now; the sprite being drawn on keeps its pixels to go on.
    if (!drawnOn) picture.pixels = PixelBuffer();
    return picture.texture;
}

// The picture scaled to `width` x `height` in a texture of its own, made once by the renderer's
// own scaling (the very pixels it would give each frame) and kept while the picture, its size and
// the filtering stay the same; nullptr when it cannot be made (it is then scaled as it is drawn).
SDL_Texture* scaledTexture(Picture& picture, SDL_Texture* source, int64_t width, int64_t height) {
    const bool bilinear = bilinearFiltering();
    if (picture.scaled != nullptr && picture.scaledWidth == width && picture.scaledHeight == height &&
        picture.scaledGeneration == picture.generation && picture.scaledBilinear == bilinear)
        return picture.scaled;
    dropScaled(picture);
    if (!sizeAllowed(width, height)) return nullptr;
    SDL_Texture* scaled = SDL_CreateTexture(renderer(), textureFormat(), SDL_TEXTUREACCESS_TARGET,
                                            static_cast<int>(width), static_cast<int>(height));
    if (scaled == nullptr) return nullptr;
    SDL_Texture* previous = SDL_GetRenderTarget(renderer());
    bool made = SDL_SetRenderTarget(renderer(), scaled) == 0;
    if (made) {
        made = copyWhole(source, bilinear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    }
    SDL_SetRenderTarget(renderer(), previous);
    if (!made) {
        SDL_DestroyTexture(scaled);
        return nullptr;
    }
    picture.scaled = scaled;
    picture.scaledWidth = width;
    picture.scaledHeight = height;
    picture.scaledGeneration = picture.generation;
    picture.scaledBilinear = bilinear;
    return scaled;
}

// Kept with the scaled copy and dropped with it: a picture blended with an extra alpha is blended
// from these pixels, not from the texture, which the program cannot read directly.
const PixelBuffer* blendSource(Picture& picture, SDL_Texture* texture, int64_t width, int64_t height) {
    const bool bilinear = bilinearFiltering();
    if (!picture.blendSource.empty() && picture.blendWidth == width && picture.blendHeight == height &&
        picture.blendGeneration == picture.generation && picture.blendBilinear == bilinear)
        return &picture.blendSource;
    picture.blendSource = PixelBuffer();
    int w = 0, h = 0;
    if (SDL_QueryTexture(texture, nullptr, nullptr, &w, &h) != 0 || w != width || h != height) return nullptr;
    if (!openScreen().software || !readBack(texture, width, height, textureFormat(), picture.blendSource))
        return nullptr;
    picture.blendWidth = width;
    picture.blendHeight = height;
    picture.blendGeneration = picture.generation;
    picture.blendBilinear = bilinear;
    return &picture.blendSource;
}

namespace {

// A rectangle of pixels with alpha 255 around the middle of a picture (alpha in the top byte of
// each pixel): the opaque run of the middle row, then as many rows above and below it as are
// opaque over that whole run. A panel's body, for one; every pixel in it has been looked at.
Picture::OpaqueRect opaqueMiddle(const uint32_t* pixels, int64_t width, int64_t height) {
    const int64_t middleX = width / 2, middleY = height / 2;
    const uint32_t* middle = pixels + middleY * width;
    if (width <= 0 || height <= 0 || (middle[middleX] >> 24) != 255) return {};
    int64_t left = middleX, right = middleX + 1;
    while (left > 0 && (middle[left - 1] >> 24) == 255) --left;
    while (right < width && (middle[right] >> 24) == 255) ++right;
    auto opaqueRow = [&](int64_t y) {
        const uint32_t* row = pixels + y * width;
        uint32_t all = 0xffffffffu;
        for (int64_t x = left; x < right; ++x) all &= row[x];
        return (all >> 24) == 255;
    };
    int64_t top = middleY, bottom = middleY + 1;
    while (top > 0 && opaqueRow(top - 1)) --top;
    while (bottom < height && opaqueRow(bottom)) ++bottom;
    Picture::OpaqueRect opaque;
    opaque.x = left;
    opaque.y = top;
    opaque.width = right - left;
    opaque.height = bottom - top;
    return opaque;
}

}  // namespace

const Picture::OpaqueRect& opaqueInside(Picture& picture, SDL_Texture* texture, int64_t width, int64_t height) {
    Picture::OpaqueRect& opaque = picture.opaque;
    const bool bilinear = bilinearFiltering();
    if (opaque.generation == picture.generation && opaque.drawnWidth == width && opaque.drawnHeight == height &&
        opaque.bilinear == bilinear)
        return opaque;
    opaque = Picture::OpaqueRect{};
    // The picture's own pixels when it is drawn at its own size (their alpha is in the same place),
    // else the texture read back.
    const size_t size = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    PixelBuffer read;
    const PixelBuffer* pixels = nullptr;
    if (picture.width == width && picture.height == height && picture.pixels.size() == size)
        pixels = &picture.pixels;
    else if (openScreen().software && readBack(texture, width, height, textureFormat(), read))
        pixels = &read;
    if (pixels != nullptr) opaque = opaqueMiddle(reinterpret_cast<const uint32_t*>(pixels->data()), width, height);
    opaque.generation = picture.generation;
    opaque.drawnWidth = width;
    opaque.drawnHeight = height;
    opaque.bilinear = bilinear;
    return opaque;
}

}  // namespace platform
