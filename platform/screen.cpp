// The screen over SDL2's renderer: window and full screen, sprite slots with their pixels and
// textures, the frame's display list with its pacing and skipping (on the software renderer only
// the areas that change are drawn and sent), drawing into sprite pixels, grabbing the screen.
#include "platform/screen.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

#include <SDL.h>
#include <SDL_syswm.h>
#include <malloc.h>
#include <unistd.h>
#include <zlib.h>

#include "platform/background.h"
#include "platform/clock.h"
#include "platform/damage.h"
#include "platform/files.h"
#include "platform/internal.h"
#include "platform/kept_pixels.h"
#include "platform/memory.h"

namespace platform {

namespace {

//---- State ------------------------------------------------------------------------------------

// The picture being fitted ahead of the screen that shows it.
struct PictureAhead {
    int64_t width = 0;
    std::string keptPath;
    std::vector<uint8_t> bytes;
    PixelBuffer pixels;
    BackgroundWork work;  // last: it is waited for before the rest goes
};
std::unique_ptr<PictureAhead> pictureAhead;

// The PNG bytes a picture was loaded from, and the size they are decoded to (0: their own).
struct PngSource {
    std::vector<uint8_t> bytes;
    int64_t width = 0;
    int64_t height = 0;
};

// A picture still held as PNG bytes: decoded the first time its pixels are needed, or a few
// rows at a time while the frame waits for its moment.
struct PendingDecode {
    std::shared_ptr<const PngSource> png;
    ImageDecoder decoder;  // reads from png
    // A full-screen picture's rows go straight into its texture, a strip at a time, or are only
    // checked and dropped (see decodeStreamed).
    bool intoTexture = false;
    int64_t rowsOut = 0;  // rows handed on so far
    std::vector<uint8_t> strip;
    int64_t stripFirst = 0;  // the row the strip starts at
    int64_t stripRows = 0;
};

// One version of a sprite's pixels. The frame's display list keeps the versions it drew, so a
// sprite changed or freed after being displayed still shows what it held at that moment.
//
// Once a texture holds the pixels, the picture lets go of its own copy: a picture loaded from PNG
// bytes decodes them again when its pixels are wanted once more (drawing on it, reading it), a
// picture drawn on reads them back from its texture. Every picture is then held once, not twice.
struct Picture {
    PixelBuffer pixels;  // straight RGBA, rows top to bottom; empty while only the texture holds them
    int64_t width = 0;
    int64_t height = 0;
    uint64_t generation = 0;  // unique over the run; new for every change of the pixels
    SDL_Texture* texture = nullptr;
    uint64_t textureGeneration = 0;
    std::unique_ptr<PendingDecode> pending;  // set until the PNG bytes are decoded
    std::shared_ptr<const PngSource> png;    // what the pixels decode from, while they are unchanged
    std::vector<uint8_t> packed;             // the pixels deflated, for a picture with no PNG (see packSome)
    uint64_t packingFailed = 0;              // the generation that did not deflate to much less
    bool unreadable = false;                 // the PNG bytes did not decode: nothing to draw
    // A full-screen picture: decoded from its PNG bytes straight into its texture, never held as
    // pixels as well; while it rests (see restSprite) it holds neither.
    bool streamed = false;
    bool resting = false;
    bool tiled = false;     // of one colour all over: its texture is a tile of that colour (see tileSide)
    int64_t lastShown = 0;  // the frame (counted in flips) that last drew it
    // On the software renderer, the picture scaled once to the size it is displayed at (see
    // scaledTexture): drawn 1:1, no frame scales it again.
    SDL_Texture* scaled = nullptr;
    int64_t scaledWidth = 0, scaledHeight = 0;
    uint64_t scaledGeneration = 0;
    bool scaledBilinear = false;

    Picture() = default;
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    ~Picture() {
        if (texture != nullptr) SDL_DestroyTexture(texture);
        if (scaled != nullptr) SDL_DestroyTexture(scaled);
    }
};

struct Sprite {
    std::shared_ptr<Picture> picture;
    int64_t width = 0;  // displayed size
    int64_t height = 0;
};

enum class DrawMode { Opaque, Alpha };

// A frame's first entries composed in a texture of the window's format.
struct Layer {
    SDL_Texture* texture = nullptr;
    size_t entries = 0;                // 0: holds nothing
    std::vector<Placement> placements;  // of those entries
};

struct DisplayEntry {
    std::shared_ptr<Picture> picture;  // held while the frame is on the screen
    uint64_t generation = 0;
    int64_t x = 0, y = 0, width = 0, height = 0;
    DrawMode mode = DrawMode::Opaque;
    int alpha = 255;

    Placement placement() const { return {generation, x, y, width, height, static_cast<int>(mode), alpha}; }
    bool sameAs(const DisplayEntry& other) const { return placement() == other.placement(); }
};

struct SpriteTable {
    std::unordered_map<SpriteId, Sprite> slots;
    SpriteId nextNumber = FirstFreeSprite;
    uint64_t nextGeneration = 1;
    SpriteId drawingOn = -1;
    bool drawing = false;
    std::deque<std::weak_ptr<Picture>> undecoded;  // in the order they were loaded
    int64_t failedDecodes = 0;                     // pictures whose bytes turned out not to decode
};

struct VideoState {
    bool ready = false;
    bool headlessDriver = false;       // offscreen or dummy: focus is tracked from events
    SDL_Window* window0 = nullptr;     // window 0 (windowed and borderless modes)
    SDL_Window* fullscreen = nullptr;  // the full-screen display's window
    SDL_Renderer* renderer = nullptr;
    int64_t width = 0;
    int64_t height = 0;
    int64_t frameRate = 0;
    bool bilinear = false;
    std::vector<DisplayEntry> frame;  // drawn since the last flip
    std::vector<DisplayEntry> shown;  // what the screen shows, kept to draw it again on an expose
    bool repaint = true;
    int64_t lastFlip = 0;
    int64_t renderedFrames = 0;
    int64_t flips = 0;            // frames shown, drawn again or not
    bool restingToLetGo = false;  // a resting picture may still hold a texture (see restSprite)
    // SDL's software renderer draws into the window's own surface, which keeps the frame from one
    // present to the next: only the areas that change are drawn again and sent to the screen.
    bool software = false;
    std::vector<DisplayEntry> onSurface;  // what the window surface holds now
    std::vector<SDL_Rect> unsent;         // areas drawn there since the last present
    bool surfaceValid = false;            // false: the surface holds nothing known yet
    SDL_Surface* surface = nullptr;       // the window surface last drawn into
    // The first entries of the frame that have stood still (the board with its cards, the dimmed
    // board under a panel, the title under a sliding panel), composed once in the window's own
    // format: an area drawn again starts from a copy of it. The one it grew from is kept below it
    // (the board without the shade), to go back to when the entries above that go.
    Layer base, lower;
    size_t lastStill = 0;  // entries the last frame began with unchanged from the one before
    bool desktopChanged = false;  // the X screen's size is no longer the one SDL measured
};

// Never destroyed: textures must not be released after the renderer is gone at exit.
SpriteTable& sprites = *new SpriteTable;
VideoState& video = *new VideoState;

uint64_t newGeneration() { return sprites.nextGeneration++; }

Sprite* findSprite(SpriteId id) {
    auto it = sprites.slots.find(id);
    return it == sprites.slots.end() ? nullptr : &it->second;
}

SDL_Window* screenWindow() { return video.fullscreen != nullptr ? video.fullscreen : video.window0; }

// Puts a picture in a slot (replacing what was there) and returns the caller's answer: the new
// number for NewSprite, a non-zero value for a fixed slot, 0 on failure.
SpriteId placeSprite(SpriteId target, std::shared_ptr<Picture> picture) {
    SpriteId id = target;
    if (target == NewSprite) {
        id = sprites.nextNumber++;
    } else if (target < 0) {
        return 0;
    } else if (target >= sprites.nextNumber) {
        sprites.nextNumber = target + 1;
    }
    Sprite& slot = sprites.slots[id];
    slot.width = picture->width;
    slot.height = picture->height;
    slot.picture = std::move(picture);
    return id != 0 ? id : 1;
}

std::shared_ptr<Picture> makePicture(int64_t width, int64_t height) {
    auto picture = std::make_shared<Picture>();
    picture->width = width;
    picture->height = height;
    picture->pixels.assign(static_cast<size_t>(width * height * 4), 0);
    picture->generation = newGeneration();
    return picture;
}

// A copy of `count` pixel bytes in one block move.
PixelBuffer copyPixels(const uint8_t* from, size_t count) {
    PixelBuffer pixels;
    pixels.resize(count);
    if (count > 0) memcpy(pixels.data(), from, count);
    return pixels;
}

// Decodes up to `rows` more rows of a picture still held as PNG bytes; true once its pixels are
// there. A picture whose bytes turn out broken has none and draws nothing.
bool restorePixels(Picture& picture);

// A small picture loaded from PNG bytes (a card's face, a label's blank) is held only while it is
// in use: checked to decode at load, it decodes again in a few milliseconds when it is shown or
// drawn on, and lets go of its pixels and texture when it has not been drawn for a while. Large
// pictures (the full-screen ones, the logo, the panels) stay decoded, so no frame waits long.
constexpr int64_t smallPictureBytes = 1100000;
// A full-screen picture larger than this (a screen above 2560x1600) lets go of its texture while
// it rests: the title during a game, the board's background in the menus.
constexpr int64_t restingPictureBytes = 16 * 1024 * 1024;
constexpr int64_t unusedFrames = 120;

bool smallFromPng(const Picture& picture) {
    return picture.png && !picture.pending && !picture.unreadable &&
           picture.width * picture.height * 4 <= smallPictureBytes;
}

void letSmallPictureGo(Picture& picture) {
    if (smallFromPng(picture) && picture.texture == nullptr) picture.pixels = PixelBuffer();
}

bool decodeStreamed(Picture& picture, int64_t rows, bool upload);
bool streamsIntoTexture(const Picture& picture) { return picture.streamed && picture.png != nullptr; }

bool decodeSome(Picture& picture, int64_t rows) {
    // A full-screen picture whose pixels are wanted after all (to read or draw on them) finishes
    // the decoding it has begun, then decodes again into a buffer of its own.
    if (picture.pending && streamsIntoTexture(picture) &&
        !decodeStreamed(picture, INT64_MAX, picture.pending->intoTexture))
        return false;
    if (!picture.pending) return !picture.unreadable && (!picture.pixels.empty() || restorePixels(picture));
    if (picture.pixels.empty()) picture.pixels.resize(static_cast<size_t>(picture.width * picture.height * 4));
    const DecodeProgress progress = picture.pending->decoder.step(picture.pixels.data(), rows);
    if (progress == DecodeProgress::More) return false;
    picture.pending.reset();
    if (progress == DecodeProgress::Failed) {
        picture.unreadable = true;
        ++sprites.failedDecodes;
        picture.pixels = PixelBuffer();
        return false;
    }
    return true;
}

// The picture's pixels, decoding what is left of them now; false when it has none.
bool ensurePixels(Picture& picture) { return decodeSome(picture, INT64_MAX); }

bool ensurePixels(const Sprite* sprite) {
    return sprite != nullptr && sprite->picture && ensurePixels(*sprite->picture);
}

// Spends the time until `deadline` (ms on the real clock) decoding waiting pictures, one at a
// time in the order they were loaded, a strip of rows at a time.
void decodeWhileWaiting(int64_t deadline) {
    while (!sprites.undecoded.empty() && elapsedMs() < deadline) {
        std::shared_ptr<Picture> picture = sprites.undecoded.front().lock();
        if (!picture || !picture->pending) {
            sprites.undecoded.pop_front();
            continue;
        }
        // About 64 K pixels of PNG a strip: around a millisecond.
        const int64_t rows =
            std::max<int64_t>(1, 65536 / std::max<int64_t>(1, picture->pending->decoder.sourceWidth()));
        if (streamsIntoTexture(*picture) && !picture->resting && video.restingToLetGo) break;
        if (streamsIntoTexture(*picture))
            decodeStreamed(*picture, rows, !picture->resting);
        else if (decodeSome(*picture, rows))
            letSmallPictureGo(*picture);
    }
}

// The pixels of a picture whose texture holds them: decoded again from its PNG bytes, or else
// copied back from the texture exactly (no blending, no scaling). False when neither can be done.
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
    if (picture.texture == nullptr || video.renderer == nullptr) return false;
    SDL_Texture* copy = SDL_CreateTexture(video.renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET,
                                          static_cast<int>(picture.width), static_cast<int>(picture.height));
    if (copy == nullptr) return false;
    SDL_Texture* previous = SDL_GetRenderTarget(video.renderer);
    PixelBuffer pixels;
    pixels.resize(bytes);
    bool read = SDL_SetRenderTarget(video.renderer, copy) == 0;
    if (read) {
        SDL_SetTextureBlendMode(picture.texture, SDL_BLENDMODE_NONE);
        SDL_SetTextureAlphaMod(picture.texture, 255);
        SDL_SetTextureColorMod(picture.texture, 255, 255, 255);
        SDL_SetTextureScaleMode(picture.texture, SDL_ScaleModeNearest);
        read = SDL_RenderCopy(video.renderer, picture.texture, nullptr, nullptr) == 0 &&
               SDL_RenderReadPixels(video.renderer, nullptr, SDL_PIXELFORMAT_RGBA32, pixels.data(),
                                    static_cast<int>(picture.width * 4)) == 0;
    }
    SDL_SetRenderTarget(video.renderer, previous);
    SDL_DestroyTexture(copy);
    if (read) picture.pixels = std::move(pixels);
    return read;
}

void dropTexture(Picture& picture);

void dropTextures() {
    for (auto& [id, sprite] : sprites.slots) {
        (void)id;
        if (sprite.picture && sprite.picture->texture != nullptr) {
            // Only the texture holds a picture drawn on: its pixels come back first.
            if (sprite.picture->pixels.empty() && !sprite.picture->png) restorePixels(*sprite.picture);
            dropTexture(*sprite.picture);
        }
    }
}

// A full-screen picture decoded once more from its PNG bytes: false when they no longer start.
bool restartDecode(Picture& picture) {
    auto pending = std::make_unique<PendingDecode>();
    pending->png = picture.png;
    if (!pending->decoder.start(picture.png->bytes.data(), picture.png->bytes.size(), picture.png->width,
                                picture.png->height) ||
        pending->decoder.width() != picture.width || pending->decoder.height() != picture.height)
        return false;
    picture.pending = std::move(pending);
    return true;
}

void dropScaled(Picture& picture) {
    if (picture.scaled != nullptr) SDL_DestroyTexture(picture.scaled);
    picture.scaled = nullptr;
    picture.scaledGeneration = 0;
}

void dropTexture(Picture& picture) {
    if (picture.texture != nullptr) SDL_DestroyTexture(picture.texture);
    picture.texture = nullptr;
    picture.textureGeneration = 0;
    dropScaled(picture);
}

// Textures of the software renderer hold the window's own order of colours (with alpha), so that
// drawing them never swaps red and blue; OpenGL takes the pictures' straight RGBA as it is.
Uint32 textureFormat() { return video.software ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_RGBA32; }

// Rows of straight RGBA into a texture, converted to its format on the way.
int uploadPixels(SDL_Texture* texture, const SDL_Rect* area, const uint8_t* pixels, int pitch) {
    if (!video.software) return SDL_UpdateTexture(texture, area, pixels, pitch);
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
        picture.texture = SDL_CreateTexture(video.renderer, textureFormat(),
                                            video.software ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC,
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

// Decodes up to `rows` more rows of a full-screen picture: into its texture when `upload`, or
// only to check that they decode (a picture that rests, or one decoded before there is a screen).
// Changing between the two starts the picture again. True once it is done: the texture whole, or
// the picture checked. A picture that does not decode is unreadable and counted.
bool decodeStreamed(Picture& picture, int64_t rows, bool upload) {
    if (picture.unreadable) return false;
    upload = upload && video.renderer != nullptr;
    auto fail = [&picture] {
        picture.pending.reset();
        picture.unreadable = true;
        ++sprites.failedDecodes;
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

// Resting pictures let go of their textures once they are not in the frame being drawn (given),
// or else in the frame still to be shown and on the screen. Until then no other full-screen
// picture is decoded ahead into a texture: the two would stand side by side.
void letRestingPicturesGo(const std::vector<DisplayEntry>* drawing = nullptr) {
    bool waiting = false;
    for (auto& [id, sprite] : sprites.slots) {
        (void)id;
        Picture* picture = sprite.picture.get();
        if (picture == nullptr || !picture->resting || picture->texture == nullptr) continue;
        auto in = [picture](const std::vector<DisplayEntry>& list) {
            for (const DisplayEntry& entry : list)
                if (entry.picture.get() == picture) return true;
            return false;
        };
        if (drawing != nullptr ? in(*drawing) : in(video.shown) || in(video.frame))
            waiting = true;
        else
            dropTexture(*picture);
    }
    video.restingToLetGo = waiting;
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

//---- Rendering --------------------------------------------------------------------------------

// A small picture of one colour all over (the shade laid over the board) is drawn as unscaled
// tiles of that colour: the renderer would otherwise scale it into a whole screen of pixels of its
// own every frame before blending it (32 MiB at 3840x2160). The pixels come out the same.
constexpr int64_t tileSide = 256;

bool oneColour(const Picture& picture) {
    if (picture.width * picture.height > 64 * 64 || picture.pixels.size() < 4) return false;
    for (size_t i = 4; i < picture.pixels.size(); i += 4)
        if (memcmp(&picture.pixels[i], picture.pixels.data(), 4) != 0) return false;
    return true;
}

SDL_Texture* textureFor(Picture& picture) {
    if (picture.texture != nullptr && picture.textureGeneration == picture.generation) return picture.texture;
    if (streamsIntoTexture(picture) && picture.pixels.empty())
        return decodeStreamed(picture, INT64_MAX, true) ? picture.texture : nullptr;
    const Sprite* drawing = sprites.drawing ? findSprite(sprites.drawingOn) : nullptr;
    if (picture.pixels.empty() && !picture.packed.empty() &&
        (drawing == nullptr || drawing->picture.get() != &picture) && inflateIntoTexture(picture))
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
    const Sprite* drawn = sprites.drawing ? findSprite(sprites.drawingOn) : nullptr;
    if (drawn == nullptr || drawn->picture.get() != &picture) picture.pixels = PixelBuffer();
    return picture.texture;
}

int clampToInt(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, -(int64_t{1} << 30), int64_t{1} << 30)); }

void releaseUnusedPictures() {
    const Sprite* drawn = sprites.drawing ? findSprite(sprites.drawingOn) : nullptr;
    for (auto& [id, sprite] : sprites.slots) {
        (void)id;
        Picture* picture = sprite.picture.get();
        if (picture == nullptr || !smallFromPng(*picture) || video.flips - picture->lastShown < unusedFrames ||
            (drawn != nullptr && drawn->picture.get() == picture))
            continue;
        bool onScreen = false;
        for (const DisplayEntry& entry : video.shown) onScreen = onScreen || entry.picture.get() == picture;
        for (const DisplayEntry& entry : video.frame) onScreen = onScreen || entry.picture.get() == picture;
        if (onScreen) continue;
        picture->pixels = PixelBuffer();
        dropTexture(*picture);
    }
}

// Drawn pictures (the panels with their titles, the labels) have no PNG to go back to, so they
// would hold their pixels, or their texture, for the whole run: 60 MiB and more. Once one has not
// been shown for a while it is deflated, a slice each frame so that no frame waits, and lets go of
// both; it inflates again, exactly, when it is next needed. The packed copy is kept until the
// picture is drawn on, so letting go of it once more costs nothing.
struct Packing {
    std::weak_ptr<Picture> picture;
    bool active = false;
    uint64_t generation = 0;
    z_stream stream{};
    std::vector<uint8_t> out;
    size_t offset = 0;  // of the pixels deflated so far
};
Packing packing;
constexpr size_t packSliceBytes = size_t{1} << 20;  // a few milliseconds
constexpr int64_t smallestPacked = 64 << 10;

bool inUse(const Picture& picture) {
    // Shown lately; one never shown yet (a panel drawn ahead) is not in use.
    if (picture.lastShown != 0 && video.flips - picture.lastShown < unusedFrames) return true;
    const Sprite* drawn = sprites.drawing ? findSprite(sprites.drawingOn) : nullptr;
    if (drawn != nullptr && drawn->picture.get() == &picture) return true;
    for (const DisplayEntry& entry : video.shown)
        if (entry.picture.get() == &picture) return true;
    for (const DisplayEntry& entry : video.frame)
        if (entry.picture.get() == &picture) return true;
    return false;
}

void letGoOfPixelsAndTexture(Picture& picture) {
    picture.pixels = PixelBuffer();
    dropTexture(picture);
}

void stopPacking() {
    if (packing.active) deflateEnd(&packing.stream);
    packing = Packing{};
}

// A picture to pack next: drawn, large, resident and out of use; one already packed simply lets go.
std::shared_ptr<Picture> nextToPack() {
    for (auto& [id, sprite] : sprites.slots) {
        (void)id;
        const std::shared_ptr<Picture>& picture = sprite.picture;
        if (!picture || picture->png || picture->pending || picture->unreadable ||
            picture->width * picture->height * 4 < smallestPacked || picture->packingFailed == picture->generation ||
            (picture->pixels.empty() && picture->texture == nullptr) || inUse(*picture))
            continue;
        if (!picture->packed.empty()) {
            letGoOfPixelsAndTexture(*picture);
            continue;
        }
        return picture;
    }
    return nullptr;
}

void packSome() {
    if (!packing.active) {
        std::shared_ptr<Picture> next = nextToPack();
        if (!next) return;
        // One that cannot be read back or packed now is not tried again until it changes.
        if ((next->pixels.empty() && !restorePixels(*next)) || deflateInit(&packing.stream, 1) != Z_OK) {
            next->packingFailed = next->generation;
            return;
        }
        packing.active = true;
        packing.picture = next;
        packing.generation = next->generation;
    }
    const std::shared_ptr<Picture> held = packing.picture.lock();
    const size_t bytes = held ? static_cast<size_t>(held->width * held->height * 4) : 0;
    // Freed, drawn on, shown or handed to its texture meanwhile: left as it is, for now.
    if (!held || held->generation != packing.generation || held->pixels.size() != bytes || inUse(*held)) {
        stopPacking();
        return;
    }
    Picture& picture = *held;
    const size_t slice = std::min(packSliceBytes, bytes - packing.offset);
    const bool last = packing.offset + slice == bytes;
    packing.stream.next_in = picture.pixels.data() + packing.offset;
    packing.stream.avail_in = static_cast<uInt>(slice);
    int result = Z_OK;
    do {
        uint8_t chunk[65536];
        packing.stream.next_out = chunk;
        packing.stream.avail_out = sizeof chunk;
        result = deflate(&packing.stream, last ? Z_FINISH : Z_NO_FLUSH);
        if (result == Z_STREAM_ERROR) break;
        packing.out.insert(packing.out.end(), chunk, chunk + (sizeof chunk - packing.stream.avail_out));
    } while (packing.stream.avail_out == 0 || (last && result != Z_STREAM_END));
    packing.offset += slice;
    if (result == Z_STREAM_ERROR || (last && result != Z_STREAM_END)) {
        picture.packingFailed = picture.generation;
        stopPacking();
        return;
    }
    if (!last) return;
    // Kept only when it saves something worth having.
    if (packing.out.size() < bytes / 4 * 3) {
        packing.out.shrink_to_fit();
        picture.packed = std::move(packing.out);
        letGoOfPixelsAndTexture(picture);
    } else {
        picture.packingFailed = picture.generation;
    }
    stopPacking();
}

}  // namespace

void packPicturesOutOfUse() {
    // Each pass packs a slice; a picture found in use again is left, so this ends.
    do {
        packSome();
    } while (packing.active || nextToPack() != nullptr);
}

namespace {

// The picture scaled to `width` x `height` in a texture of its own, made once by the renderer's
// own scaling (the very pixels it would give each frame) and kept while the picture, its size and
// the filtering stay the same; nullptr when it cannot be made (it is then scaled as it is drawn).
SDL_Texture* scaledTexture(Picture& picture, SDL_Texture* source, int64_t width, int64_t height) {
    if (picture.scaled != nullptr && picture.scaledWidth == width && picture.scaledHeight == height &&
        picture.scaledGeneration == picture.generation && picture.scaledBilinear == video.bilinear)
        return picture.scaled;
    dropScaled(picture);
    if (!sizeAllowed(width, height)) return nullptr;
    SDL_Texture* scaled = SDL_CreateTexture(video.renderer, textureFormat(), SDL_TEXTUREACCESS_TARGET,
                                            static_cast<int>(width), static_cast<int>(height));
    if (scaled == nullptr) return nullptr;
    SDL_Texture* previous = SDL_GetRenderTarget(video.renderer);
    bool made = SDL_SetRenderTarget(video.renderer, scaled) == 0;
    if (made) {
        SDL_RenderSetClipRect(video.renderer, nullptr);
        SDL_SetTextureBlendMode(source, SDL_BLENDMODE_NONE);
        SDL_SetTextureAlphaMod(source, 255);
        SDL_SetTextureColorMod(source, 255, 255, 255);
        SDL_SetTextureScaleMode(source, video.bilinear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
        made = SDL_RenderCopy(video.renderer, source, nullptr, nullptr) == 0;
    }
    SDL_SetRenderTarget(video.renderer, previous);
    if (!made) {
        SDL_DestroyTexture(scaled);
        return nullptr;
    }
    picture.scaled = scaled;
    picture.scaledWidth = width;
    picture.scaledHeight = height;
    picture.scaledGeneration = picture.generation;
    picture.scaledBilinear = video.bilinear;
    return scaled;
}

// The frame's pictures drawn bottom to top from entry `first` up to entry `end` (all when
// negative), those outside `area` (when given) left out.
void drawEntries(const std::vector<DisplayEntry>& frame, const SDL_Rect* area, size_t first = 0,
                 size_t end = SIZE_MAX) {
    for (size_t i = first; i < std::min(end, frame.size()); ++i) {
        const DisplayEntry& entry = frame[i];
        if (!entry.picture) continue;
        if (area != nullptr && (entry.x >= area->x + area->w || entry.y >= area->y + area->h ||
                                entry.x + entry.width <= area->x || entry.y + entry.height <= area->y))
            continue;
        SDL_Texture* texture = textureFor(*entry.picture);
        if (texture == nullptr) continue;
        entry.picture->lastShown = video.flips;
        if (video.software && !entry.picture->tiled &&
            (entry.width != entry.picture->width || entry.height != entry.picture->height)) {
            SDL_Texture* scaled = scaledTexture(*entry.picture, texture, entry.width, entry.height);
            if (scaled != nullptr) texture = scaled;
        }
        SDL_SetTextureBlendMode(texture, entry.mode == DrawMode::Opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_SetTextureAlphaMod(texture, static_cast<Uint8>(entry.alpha));
        SDL_SetTextureScaleMode(texture, video.bilinear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
        if (entry.picture->tiled) {
            const int64_t width = std::min<int64_t>(entry.width, 1 << 16),
                          height = std::min<int64_t>(entry.height, 1 << 16);
            for (int64_t y = 0; y < height; y += tileSide)
                for (int64_t x = 0; x < width; x += tileSide) {
                    const int w = static_cast<int>(std::min(tileSide, width - x));
                    const int h = static_cast<int>(std::min(tileSide, height - y));
                    const SDL_Rect part{0, 0, w, h};
                    const SDL_Rect target{clampToInt(entry.x + x), clampToInt(entry.y + y), w, h};
                    SDL_RenderCopy(video.renderer, texture, &part, &target);
                }
            continue;
        }
        const SDL_Rect target{clampToInt(entry.x), clampToInt(entry.y), clampToInt(entry.width),
                              clampToInt(entry.height)};
        SDL_RenderCopy(video.renderer, texture, nullptr, &target);
    }
}

// Whether the frame begins with an opaque picture over the whole screen (the title, the board's
// background): it then needs no clearing first, every pixel is written anyway.
bool coversScreen(const std::vector<DisplayEntry>& frame) {
    const DisplayEntry* first = frame.empty() ? nullptr : &frame.front();
    return first != nullptr && first->picture && first->mode == DrawMode::Opaque && first->alpha == 255 &&
           first->x <= 0 && first->y <= 0 && first->x + first->width >= video.width &&
           first->y + first->height >= video.height && textureFor(*first->picture) != nullptr;
}

// The whole frame drawn anew.
void renderWholeFrame(const std::vector<DisplayEntry>& frame) {
    if (!coversScreen(frame)) {
        SDL_SetRenderDrawColor(video.renderer, 0, 0, 0, 255);
        SDL_RenderClear(video.renderer);
    }
    drawEntries(frame, nullptr);
}

std::vector<Placement> placements(const std::vector<DisplayEntry>& frame) {
    std::vector<Placement> list;
    list.reserve(frame.size());
    for (const DisplayEntry& entry : frame) list.push_back(entry.placement());
    return list;
}

void dropLayer(Layer& layer) {
    if (layer.texture != nullptr) SDL_DestroyTexture(layer.texture);
    layer = Layer{};
}

void dropBase() {
    dropLayer(video.base);
    dropLayer(video.lower);
}

SDL_Rect rectOf(const ScreenArea& area) {
    return {static_cast<int>(area.x), static_cast<int>(area.y), static_cast<int>(area.width),
            static_cast<int>(area.height)};
}

// Draws the first `count` entries of `frame` into `target` inside each of `areas`.
bool composeInto(SDL_Texture* target, const std::vector<DisplayEntry>& frame, size_t count,
                 const std::vector<ScreenArea>& areas) {
    if (SDL_SetRenderTarget(video.renderer, target) != 0) return false;
    for (const ScreenArea& area : areas) {
        const SDL_Rect clip = rectOf(area);
        SDL_RenderSetClipRect(video.renderer, &clip);
        drawEntries(frame, &clip, 0, count);
    }
    SDL_RenderSetClipRect(video.renderer, nullptr);
    SDL_SetRenderTarget(video.renderer, nullptr);
    return true;
}

// Composes the first `count` entries of `frame`, which the window surface shows now, into the base:
// the surface is copied a strip of rows at a time, and the areas of the entries above them are
// drawn again without those. Every pixel goes through the same steps as on the surface, so the
// copy is exact. The base it replaces is kept below it. False (and no base) when it cannot be made.
bool makeBase(const std::vector<DisplayEntry>& frame, size_t count) {
    SDL_Texture* texture = video.lower.texture;
    video.lower.texture = nullptr;
    dropLayer(video.lower);
    std::swap(video.lower, video.base);
    const Uint32 format = video.surface->format->format;
    if (texture == nullptr)
        texture = SDL_CreateTexture(video.renderer, format, SDL_TEXTUREACCESS_TARGET, static_cast<int>(video.width),
                                    static_cast<int>(video.height));
    if (texture == nullptr) return false;
    video.base.texture = texture;
    constexpr int rowsAStrip = 64;
    const int width = static_cast<int>(video.width), height = static_cast<int>(video.height);
    const int pitch = width * video.surface->format->BytesPerPixel;
    PixelBuffer strip;
    strip.resize(static_cast<size_t>(pitch) * rowsAStrip);
    bool made = true;
    for (int y = 0; made && y < height; y += rowsAStrip) {
        const SDL_Rect rows{0, y, width, std::min(rowsAStrip, height - y)};
        made = SDL_RenderReadPixels(video.renderer, &rows, format, strip.data(), pitch) == 0 &&
               SDL_UpdateTexture(texture, &rows, strip.data(), pitch) == 0;
    }
    std::vector<Placement> above;
    for (size_t i = count; i < frame.size(); ++i) above.push_back(frame[i].placement());
    if (!made || !composeInto(texture, frame, count, changedAreas({}, above, video.width, video.height))) {
        dropLayer(video.base);
        return false;
    }
    video.base.entries = count;
    video.base.placements = placements(frame);
    video.base.placements.resize(count);
    return true;
}

// Keeps a layer holding the first entries of `frame`, as many as it held: the areas where they
// changed (a label's hover, a card turned or fading) are composed again in it. False when it
// cannot: the frame has no more entries than that, or the changes cover much of the screen.
bool keepLayer(Layer& layer, const std::vector<DisplayEntry>& frame) {
    if (frame.size() <= layer.entries || !coversScreen(frame)) return false;
    std::vector<Placement> now = placements(frame);
    now.resize(layer.entries);
    const std::vector<ScreenArea> areas = changedAreas(layer.placements, now, video.width, video.height);
    int64_t changed = 0;
    for (const ScreenArea& area : areas) changed += area.width * area.height;
    if (changed * 2 > video.width * video.height) return false;
    if (!areas.empty() && !composeInto(layer.texture, frame, layer.entries, areas)) return false;
    layer.placements = std::move(now);
    return true;
}

// The base brought to `frame`, or the layer below it when the base cannot be kept.
void keepBase(const std::vector<DisplayEntry>& frame) {
    while (video.base.entries > 0 && !keepLayer(video.base, frame)) {
        dropLayer(video.base);
        std::swap(video.base, video.lower);
    }
}

// Brings the window surface from what it holds to `frame`: only the areas where the two differ
// are drawn again (each inside its own clip, exactly as a whole redraw draws them) and noted to be
// sent to the screen at the next present.
void renderChanges(const std::vector<DisplayEntry>& frame) {
    SDL_Surface* surface = SDL_GetWindowSurface(screenWindow());
    // A new surface holds nothing yet; a repaint (an expose, another filtering) draws and sends
    // the whole frame again.
    if (surface != video.surface || video.repaint) video.surfaceValid = false;
    video.surface = surface;
    if (surface == nullptr) return;
    std::vector<ScreenArea> areas;
    size_t still = 0;  // entries the frame begins with unchanged
    if (video.surfaceValid) {
        areas = changedAreas(placements(video.onSurface), placements(frame), video.width, video.height);
        while (still < frame.size() && still < video.onSurface.size() && frame[still].sameAs(video.onSurface[still]))
            ++still;
    } else {
        areas.push_back({0, 0, video.width, video.height});
    }
    if (video.surfaceValid)
        keepBase(frame);
    else
        dropBase();
    const bool covered = coversScreen(frame);
    for (const ScreenArea& area : areas) {
        const SDL_Rect clip = rectOf(area);
        SDL_RenderSetClipRect(video.renderer, &clip);
        if (video.base.entries > 0) {
            SDL_SetTextureBlendMode(video.base.texture, SDL_BLENDMODE_NONE);
            SDL_RenderCopy(video.renderer, video.base.texture, &clip, &clip);
        } else if (!covered) {
            SDL_SetRenderDrawBlendMode(video.renderer, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(video.renderer, 0, 0, 0, 255);
            SDL_RenderFillRect(video.renderer, &clip);
        }
        drawEntries(frame, &clip, video.base.entries);
        video.unsent.push_back(clip);
    }
    SDL_RenderSetClipRect(video.renderer, nullptr);
    video.onSurface = frame;
    video.surfaceValid = true;
    // Entries that stood still over two frames are composed into the base (anew when more of them
    // stand still now than it holds); below two entries over a covered screen it saves nothing.
    if (covered && still >= 2 && still < frame.size() && still == video.lastStill && still > video.base.entries)
        makeBase(frame, still);
    video.lastStill = still;
}

// The frame drawn where the screen can be read back and presented from.
void renderFrame(const std::vector<DisplayEntry>& frame) {
    if (video.restingToLetGo) letRestingPicturesGo(&frame);
    if (video.software)
        renderChanges(frame);
    else
        renderWholeFrame(frame);
}

// Puts what was drawn on the screen: on the software renderer only the areas drawn since the last
// present; false when there was nothing to put there.
bool present() {
    if (!video.software) {
        SDL_RenderPresent(video.renderer);
        return true;
    }
    if (video.unsent.empty()) return false;
    SDL_RenderFlush(video.renderer);
    SDL_UpdateWindowSurfaceRects(screenWindow(), video.unsent.data(), static_cast<int>(video.unsent.size()));
    video.unsent.clear();
    return true;
}

void record(SpriteId id, int64_t x, int64_t y, DrawMode mode, int alpha) {
    Sprite* sprite = findSprite(id);
    if (sprite == nullptr || !sprite->picture || sprite->picture->unreadable || sprite->width <= 0 ||
        sprite->height <= 0)
        return;
    DisplayEntry entry;
    entry.picture = sprite->picture;
    entry.generation = sprite->picture->generation;
    entry.x = x;
    entry.y = y;
    entry.width = sprite->width;
    entry.height = sprite->height;
    entry.mode = mode;
    entry.alpha = alpha;
    video.frame.push_back(std::move(entry));
}

bool sameFrame(const std::vector<DisplayEntry>& a, const std::vector<DisplayEntry>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!a[i].sameAs(b[i])) return false;
    return true;
}

// Waits until more than 1000 / rate ms have passed since the previous flip.
void paceFrame() {
    if (video.frameRate > 0) {
        const int64_t period = 1000 / video.frameRate;
        for (;;) {
            const int64_t waited = elapsedMs() - video.lastFlip;
            if (waited > period) break;
            const int64_t rest = period + 1 - waited;
            if (fastClock()) {
                advanceFastClock(rest);
            } else if (!sprites.undecoded.empty() && waited < period) {
                // Idle time goes to pictures still waiting to be decoded; a strip overruns the
                // moment by about a millisecond at most.
                decodeWhileWaiting(video.lastFlip + period);
            } else {
                SDL_Delay(static_cast<Uint32>(rest));
            }
        }
    }
    video.lastFlip = elapsedMs();
}

// The X screen's whole size as the server has it now (SDL keeps the sizes it found when it started);
// false when the screen is not on X or cannot be asked.
bool rootSizeNow(SDL_Window* window, int64_t& width, int64_t& height) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    using GetGeometry = int (*)(Display*, Drawable, Window*, int*, int*, unsigned*, unsigned*, unsigned*, unsigned*);
    static void* xlib = SDL_LoadObject("libX11.so.6");
    static auto getGeometry =
        xlib != nullptr ? reinterpret_cast<GetGeometry>(SDL_LoadFunction(xlib, "XGetGeometry")) : nullptr;
    if (getGeometry == nullptr) return false;
    Display* display = info.info.x11.display;
    Window root = 0;
    int x = 0, y = 0;
    unsigned w = 0, h = 0, border = 0, depth = 0;
    if (getGeometry(display, DefaultRootWindow(display), &root, &x, &y, &w, &h, &border, &depth) == 0) return false;
    width = w;
    height = h;
    return true;
}

bool createRenderer(SDL_Window* window) {
    video.renderer = chooseRenderer(window, video.headlessDriver);
    if (video.renderer == nullptr) return false;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(video.renderer, &w, &h);
    video.width = w;
    video.height = h;
    video.frame.clear();
    video.shown.clear();
    video.repaint = true;
    SDL_RendererInfo info{};
    video.software = SDL_GetRendererInfo(video.renderer, &info) == 0 && info.name != nullptr &&
                     SDL_strcmp(info.name, "software") == 0;
    video.onSurface.clear();
    video.unsent.clear();
    video.surfaceValid = false;
    video.surface = nullptr;
    setTrackedFocus(true);
    resetInputState();
    return true;
}

void destroyRenderer() {
    dropBase();
    video.frame.clear();
    video.shown.clear();
    video.onSurface.clear();
    video.unsent.clear();
    video.surfaceValid = false;
    video.surface = nullptr;
    dropTextures();
    if (video.renderer != nullptr) SDL_DestroyRenderer(video.renderer);
    video.renderer = nullptr;
    video.width = 0;
    video.height = 0;
}

bool driverIs(const char* name) {
    const char* current = SDL_GetCurrentVideoDriver();
    return current != nullptr && SDL_strcasecmp(current, name) == 0;
}

}  // namespace

//---- Glue for the other platform files --------------------------------------------------------

SDL_Window* gameWindow() { return screenWindow(); }

void keepSdlOutOfSignals() { SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1"); }

bool drawingTarget(uint8_t*& pixels, int64_t& width, int64_t& height) {
    if (!sprites.drawing) return false;
    Sprite* sprite = findSprite(sprites.drawingOn);
    if (sprite == nullptr || !ensurePixels(sprite)) return false;
    // A version still waiting in the frame's display list is left as it was.
    if (sprite->picture.use_count() > 1) {
        auto copy = std::make_shared<Picture>();
        copy->width = sprite->picture->width;
        copy->height = sprite->picture->height;
        // A picture that decodes again from its PNG bytes hands its pixels over instead.
        if (sprite->picture->png)
            copy->pixels = std::move(sprite->picture->pixels);
        else
            copy->pixels = copyPixels(sprite->picture->pixels.data(), sprite->picture->pixels.size());
        copy->generation = sprite->picture->generation;
        sprite->picture = std::move(copy);
    }
    // The pixels are about to change: they no longer decode from the PNG bytes, nor inflate from
    // their packed copy.
    sprite->picture->png.reset();
    sprite->picture->packed = std::vector<uint8_t>();
    pixels = sprite->picture->pixels.data();
    width = sprite->picture->width;
    height = sprite->picture->height;
    return true;
}

void drawingTargetChanged() {
    Sprite* sprite = sprites.drawing ? findSprite(sprites.drawingOn) : nullptr;
    if (sprite != nullptr && sprite->picture) sprite->picture->generation = newGeneration();
}

//---- Screen -----------------------------------------------------------------------------------

bool initSprites() {
    // Pictures are large blocks allocated and freed over the run: each gets a mapping of its own,
    // given back to the system when it is freed, so freed pictures do not stay resident.
    mallopt(M_MMAP_THRESHOLD, 512 * 1024);
    return true;
}

bool initVideo() {
    if (video.ready) return true;
    keepSdlOutOfSignals();
    // Only a real display unless the offscreen or dummy driver is asked for by name.
    if (getenv("SDL_VIDEODRIVER") == nullptr) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,wayland");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    video.ready = true;
    video.headlessDriver = driverIs("offscreen") || driverIs("dummy");
    watchDisplayConnection();
    SDL_EventState(SDL_DROPFILE, SDL_DISABLE);
    SDL_EventState(SDL_DROPTEXT, SDL_DISABLE);
    return true;
}

bool desktopIsShown() { return initVideo() && !video.headlessDriver; }

bool desktopResized() {
    int64_t width = 0, height = 0;
    if (video.desktopChanged || !rootSizeNow(screenWindow(), width, height)) return video.desktopChanged;
    // What SDL measured when its video system started: the box around every display it knows.
    SDL_Rect known{0, 0, 0, 0};
    for (int i = 0, count = SDL_GetNumVideoDisplays(); i < count; ++i) {
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(i, &bounds) == 0) SDL_UnionRect(&known, &bounds, &known);
    }
    video.desktopChanged = known.w > 0 && known.h > 0 && (width != known.w || height != known.h);
    return video.desktopChanged;
}

void remeasureDesktops() {
    if (!video.desktopChanged || video.window0 != nullptr || video.fullscreen != nullptr) return;
    // SDL measures the desktops only as its video system starts: it is started again, with no
    // window open, keeping the events system up meanwhile.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    video.ready = false;
    video.desktopChanged = false;
    initVideo();
}

bool openFullscreen(int64_t width, int64_t height, const std::string& title) {
    if (!initVideo() || width <= 0 || height <= 0) return false;
    if (video.renderer != nullptr) closeScreen();
    video.fullscreen =
        SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, static_cast<int>(width),
                         static_cast<int>(height), SDL_WINDOW_FULLSCREEN_DESKTOP);
    if (video.fullscreen == nullptr) return false;
    if (!createRenderer(video.fullscreen)) {
        SDL_DestroyWindow(video.fullscreen);
        video.fullscreen = nullptr;
        return false;
    }
    return true;
}

bool openWindow(int64_t width, int64_t height, bool borderless, const std::string& title) {
    if (!initVideo() || width <= 0 || height <= 0) return false;
    closeWindow();
    Uint32 flags = SDL_WINDOW_HIDDEN;
    if (borderless) flags |= SDL_WINDOW_BORDERLESS;
    video.window0 = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     static_cast<int>(width), static_cast<int>(height), flags);
    return video.window0 != nullptr;
}

bool openDrawingSurface() {
    // The full screen brings its drawing surface with it.
    if (video.fullscreen != nullptr) return video.renderer != nullptr || createRenderer(video.fullscreen);
    if (video.window0 == nullptr) return false;
    if (video.renderer != nullptr) destroyRenderer();
    return createRenderer(video.window0);
}

bool screenIsOpen() { return video.renderer != nullptr; }

void closeScreen() {
    pictureAhead.reset();
    freeAllSprites();
    destroyRenderer();
    if (video.fullscreen != nullptr) {
        SDL_DestroyWindow(video.fullscreen);
        video.fullscreen = nullptr;
    }
}

void closeWindow() {
    if (video.window0 == nullptr) return;
    if (video.renderer != nullptr && video.fullscreen == nullptr) destroyRenderer();
    SDL_DestroyWindow(video.window0);
    video.window0 = nullptr;
}

bool windowExists() { return video.window0 != nullptr; }

void showWindow() {
    if (video.window0 != nullptr) SDL_ShowWindow(video.window0);
}

void activateWindow() {
    SDL_Window* window = screenWindow();
    if (window == nullptr) return;
    SDL_RaiseWindow(window);
    // Without a window manager nobody hands out the focus, so ask for it directly.
    if (!video.headlessDriver) SDL_SetWindowInputFocus(window);
}

void minimiseWindow() {
    if (video.window0 != nullptr) SDL_MinimizeWindow(video.window0);
}

int64_t openScreenWidth() { return video.width; }
int64_t openScreenHeight() { return video.height; }

void setFrameRate(int64_t framesPerSecond) { video.frameRate = std::max<int64_t>(0, framesPerSecond); }

void setBilinearFiltering(bool on) {
    if (on != video.bilinear) video.repaint = true;
    video.bilinear = on;
}

void flip() {
    pumpEvents();
    // Nothing drawn since the last flip (the screen is inactive): the picture stays on the screen,
    // and a repaint (an expose) draws that same picture again rather than an empty frame.
    const bool nothingNew = video.frame.empty();
    const bool draw =
        video.renderer != nullptr && (video.repaint || (!nothingNew && !sameFrame(video.frame, video.shown)));
    if (draw) renderFrame(nothingNew ? video.shown : video.frame);
    // A picture still on the screen counts as shown in this frame too.
    for (const DisplayEntry& entry : video.shown)
        if (entry.picture) entry.picture->lastShown = video.flips;
    paceFrame();
    if (draw) {
        if (present()) ++video.renderedFrames;
        video.repaint = false;
        if (!nothingNew) video.shown = std::move(video.frame);
    }
    video.frame.clear();
    if (video.restingToLetGo) letRestingPicturesGo();
    // Pictures out of use are looked for once a second, like the PNG pictures to let go of; one
    // being packed goes on a slice every frame.
    if (++video.flips % 60 == 0) releaseUnusedPictures();
    if (packing.active || video.flips % 60 == 0) packSome();
}

void requestRepaint() { video.repaint = true; }

bool isScreenActive() {
    SDL_Window* window = screenWindow();
    if (window == nullptr) return false;
    pumpEvents();
    if (video.headlessDriver) return trackedFocus();
    return (SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

int64_t renderedFrameCount() { return video.renderedFrames; }

std::string rendererName() {
    SDL_RendererInfo info{};
    if (video.renderer == nullptr || SDL_GetRendererInfo(video.renderer, &info) != 0 || info.name == nullptr) return "";
    return info.name;
}

//---- Sprites ----------------------------------------------------------------------------------

namespace {

// A sprite of PNG bytes whose header reads, of the given size (0: the picture's own); the bytes
// are kept and decoded when the pixels are first needed.
SpriteId placePng(SpriteId target, const uint8_t* data, size_t size, int64_t width, int64_t height,
                  bool streamed = false) {
    if (!pngChunksIntact(data, size)) return 0;
    auto png = std::make_shared<PngSource>();
    png->bytes.assign(data, data + size);
    png->width = width;
    png->height = height;
    auto pending = std::make_unique<PendingDecode>();
    pending->png = png;
    if (!pending->decoder.start(png->bytes.data(), png->bytes.size(), width, height)) return 0;
    auto picture = std::make_shared<Picture>();
    picture->png = std::move(png);
    picture->width = pending->decoder.width();
    picture->height = pending->decoder.height();
    picture->generation = newGeneration();
    picture->pending = std::move(pending);
    picture->streamed = streamed && picture->pending->decoder.streamsRows();
    sprites.undecoded.push_back(picture);
    return placeSprite(target, std::move(picture));
}

}  // namespace

SpriteId loadSprite(SpriteId target, const uint8_t* data, size_t size) { return placePng(target, data, size, 0, 0); }


SpriteId loadSpriteFitted(SpriteId target, const uint8_t* data, size_t size, int64_t width) {
    int64_t height = 0, pixelWidth = 0, pixelHeight = 0;
    if (!fittedSize(data, size, width, height, pixelWidth, pixelHeight)) return 0;
    return placePng(target, data, size, width, height, true);
}


void fitPictureAhead(std::function<std::vector<uint8_t>()> bytes, int64_t width, std::string keptPath) {
    pictureAhead.reset();
    pictureAhead = std::make_unique<PictureAhead>();
    PictureAhead* ahead = pictureAhead.get();
    ahead->width = width;
    ahead->keptPath = std::move(keptPath);
    ahead->work.start(
        [ahead, bytes = std::move(bytes)] {
            ahead->bytes = bytes();
            // Kept pixels are read later, beside the screen's first clear: reading them now would
            // only take the processor from the rest of start-up. Decoding is what is worth
            // starting early.
            if (keptPixelsWaiting(ahead->bytes.data(), ahead->bytes.size(), ahead->width, ahead->keptPath)) return;
            ahead->pixels = fitPixels(ahead->bytes.data(), ahead->bytes.size(), ahead->width, ahead->keptPath);
        },
        true);
}

SpriteId loadSpriteFittedNow(SpriteId target, const uint8_t* data, size_t size, int64_t width,
                             const std::string& keptPath) {
    std::unique_ptr<PictureAhead> ahead = std::move(pictureAhead);
    if (ahead && (ahead->width != width || ahead->keptPath != keptPath)) ahead.reset();
    int64_t height = 0, pixelWidth = 0, pixelHeight = 0;
    const int64_t askedWidth = width;
    if (!fittedSize(data, size, width, height, pixelWidth, pixelHeight)) return 0;
    const SpriteId sprite = placePng(target, data, size, width, height);
    const Sprite* placed = findSprite(sprite);
    if (placed == nullptr) return 0;
    const std::shared_ptr<Picture> picture = placed->picture;
    // Decoded here into pixels of its own (kept, or read from the kept file); later decodings go
    // straight into its texture.
    const bool streamable = picture->pending && picture->pending->decoder.streamsRows();
    // The pixels are read or decoded beside the main thread (or were, ahead), which meanwhile
    // clears the screen's frame once: the first touch of a new frame buffer faults in every page
    // of it, many milliseconds on a large screen, and this picture is drawn into it next.
    PixelBuffer pixels;
    {
        BackgroundWork work;
        work.start(
            [&] {
                if (ahead) {
                    ahead->work.wait();
                    if (ahead->bytes.size() == size && std::memcmp(ahead->bytes.data(), data, size) == 0)
                        pixels = std::move(ahead->pixels);
                }
                if (pixels.empty()) pixels = fitPixels(data, size, askedWidth, keptPath);
            },
            true);
        if (video.renderer != nullptr) {
            SDL_SetRenderDrawColor(video.renderer, 0, 0, 0, 255);
            SDL_RenderClear(video.renderer);
            SDL_RenderFlush(video.renderer);
        }
    }
    if (pixels.size() == static_cast<size_t>(picture->width * picture->height * 4)) {
        picture->pending.reset();
        picture->pixels = std::move(pixels);
    } else if (!ensurePixels(*picture)) {
        return 0;  // the bytes do not decode: the picture is marked unreadable, as any other decoding does
    }
    picture->streamed = streamable;
    return sprite;
}

SpriteId createSpriteFromImage(SpriteId target, const Image& image) {
    if (!sizeAllowed(image.width, image.height) ||
        image.pixels.size() < static_cast<size_t>(image.width * image.height * 4))
        return 0;
    Image copy;
    copy.width = image.width;
    copy.height = image.height;
    copy.pixels = copyPixels(image.pixels.data(), static_cast<size_t>(image.width * image.height * 4));
    return createSpriteFromImage(target, std::move(copy));
}

SpriteId createSpriteFromImage(SpriteId target, Image&& image) {
    if (!sizeAllowed(image.width, image.height) ||
        image.pixels.size() < static_cast<size_t>(image.width * image.height * 4))
        return 0;
    auto picture = std::make_shared<Picture>();
    picture->width = image.width;
    picture->height = image.height;
    picture->pixels = std::move(image.pixels);
    picture->pixels.resize(static_cast<size_t>(picture->width * picture->height * 4));
    picture->generation = newGeneration();
    image = Image{};
    return placeSprite(target, std::move(picture));
}

SpriteId createSprite(SpriteId target, int64_t width, int64_t height) {
    if (!sizeAllowed(width, height)) return 0;
    return placeSprite(target, makePicture(width, height));
}

SpriteId copySprite(SpriteId source, SpriteId target) {
    Sprite* from = findSprite(source);
    if (from == nullptr || !from->picture || from->picture->unreadable) return 0;
    // The copy shares its source's picture, even one still waiting to be decoded, until either of
    // them is drawn on: drawing on one never shows on the other (see drawingTarget).
    std::shared_ptr<Picture> picture = from->picture;
    return placeSprite(target, std::move(picture));
}

bool spritePacked(SpriteId sprite) {
    const Sprite* s = findSprite(sprite);
    return s != nullptr && s->picture && !s->picture->packed.empty() && s->picture->pixels.empty() &&
           s->picture->texture == nullptr;
}

bool decodeSpriteNow(SpriteId sprite) {
    Sprite* found = findSprite(sprite);
    if (found != nullptr && found->picture && streamsIntoTexture(*found->picture))
        return decodeStreamed(*found->picture, INT64_MAX, !found->picture->resting);
    if (!ensurePixels(found)) return false;
    letSmallPictureGo(*found->picture);
    return true;
}

void decodeAllPictures() {
    while (!sprites.undecoded.empty()) {
        std::shared_ptr<Picture> picture = sprites.undecoded.front().lock();
        sprites.undecoded.pop_front();
        if (picture && picture->pending && streamsIntoTexture(*picture))
            decodeStreamed(*picture, INT64_MAX, !picture->resting);
        else if (picture && picture->pending && ensurePixels(*picture))
            letSmallPictureGo(*picture);
    }
}

void restSprite(SpriteId sprite, bool resting) {
    Sprite* found = findSprite(sprite);
    if (found == nullptr || !found->picture) return;
    Picture& picture = *found->picture;
    if (!streamsIntoTexture(picture) || picture.unreadable ||
        picture.width * picture.height * 4 <= restingPictureBytes || picture.resting == resting)
        return;
    picture.resting = resting;
    if (resting) {
        // A decoding under way goes on as a check only (its rows dropped). A picture in the frame
        // being drawn, or on the screen, lets go once the next frame is shown.
        picture.pixels = PixelBuffer();
        letRestingPicturesGo();
    } else if (!picture.pending && picture.texture == nullptr && restartDecode(picture)) {
        // Wanted again: decoded while frames wait, or at once when it is drawn first.
        sprites.undecoded.push_back(found->picture);
    }
}

bool spriteUnreadable(SpriteId sprite) {
    const Sprite* s = findSprite(sprite);
    return s != nullptr && s->picture && s->picture->unreadable;
}

int64_t failedDecodeCount() { return sprites.failedDecodes; }

void freeSprite(SpriteId sprite) {
    if (sprites.drawing && sprites.drawingOn == sprite) sprites.drawing = false;
    sprites.slots.erase(sprite);
}

bool spriteExists(SpriteId sprite) { return findSprite(sprite) != nullptr; }

void freeAllSprites() {
    sprites.drawing = false;
    sprites.slots.clear();
}

int64_t spriteCount() { return static_cast<int64_t>(sprites.slots.size()); }

void zoomSprite(SpriteId sprite, int64_t width, int64_t height) {
    Sprite* s = findSprite(sprite);
    if (s == nullptr) return;
    s->width = width;
    s->height = height;
}

void resetZoom(SpriteId sprite) {
    Sprite* s = findSprite(sprite);
    if (s == nullptr) return;
    s->width = s->picture->width;
    s->height = s->picture->height;
}

int64_t spriteWidth(SpriteId sprite) {
    const Sprite* s = findSprite(sprite);
    return s != nullptr ? s->width : 0;
}

int64_t spriteHeight(SpriteId sprite) {
    const Sprite* s = findSprite(sprite);
    return s != nullptr ? s->height : 0;
}

int64_t spritePixelWidth(SpriteId sprite) {
    const Sprite* s = findSprite(sprite);
    return s != nullptr ? s->picture->width : 0;
}

int64_t spritePixelHeight(SpriteId sprite) {
    const Sprite* s = findSprite(sprite);
    return s != nullptr ? s->picture->height : 0;
}

void displaySpriteOpaque(SpriteId sprite, int64_t x, int64_t y) { record(sprite, x, y, DrawMode::Opaque, 255); }

void displaySpriteAlpha(SpriteId sprite, int64_t x, int64_t y) { record(sprite, x, y, DrawMode::Alpha, 255); }

void displaySpriteAlphaExtra(SpriteId sprite, int64_t x, int64_t y, int64_t alpha) {
    if (alpha <= 0) return;
    record(sprite, x, y, DrawMode::Alpha, static_cast<int>(std::min<int64_t>(alpha, 255)));
}

//---- Drawing into a sprite's pixels ------------------------------------------------------------

bool beginDrawing(SpriteId sprite) {
    sprites.drawing = ensurePixels(findSprite(sprite));
    sprites.drawingOn = sprites.drawing ? sprite : -1;
    return sprites.drawing;
}

void endDrawing() {
    sprites.drawing = false;
    sprites.drawingOn = -1;
}

void drawImage(const Image& image, int64_t x, int64_t y) {
    uint8_t* pixels = nullptr;
    int64_t width = 0, height = 0;
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() < static_cast<size_t>(image.width * image.height * 4))
        return;
    if (!drawingTarget(pixels, width, height)) return;
    const int64_t left = std::max<int64_t>(0, x), right = std::min(width, x + image.width);
    const int64_t top = std::max<int64_t>(0, y), bottom = std::min(height, y + image.height);
    if (left >= right || top >= bottom) return;
    for (int64_t row = top; row < bottom; ++row) {
        const uint8_t* from = &image.pixels[static_cast<size_t>(((row - y) * image.width + (left - x)) * 4)];
        memcpy(&pixels[(row * width + left) * 4], from, static_cast<size_t>((right - left) * 4));
    }
    drawingTargetChanged();
}

//---- Screen capture ---------------------------------------------------------------------------

SpriteId grabScreen(SpriteId target, int64_t x, int64_t y, int64_t width, int64_t height) {
    if (video.renderer == nullptr || width <= 0 || height <= 0 || x < 0 || y < 0 || x + width > video.width ||
        y + height > video.height)
        return 0;
    // The frame about to be shown is drawn now and read back from the renderer.
    renderFrame(video.frame);
    Image image;
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<size_t>(width * height * 4));
    const SDL_Rect area{static_cast<int>(x), static_cast<int>(y), static_cast<int>(width), static_cast<int>(height)};
    if (SDL_RenderReadPixels(video.renderer, &area, SDL_PIXELFORMAT_RGBA32, image.pixels.data(),
                             static_cast<int>(width * 4)) != 0)
        return 0;
    return createSpriteFromImage(target, std::move(image));
}

bool readSpritePixels(SpriteId sprite, Image& image) {
    const Sprite* s = findSprite(sprite);
    if (!ensurePixels(s)) return false;
    image.width = s->picture->width;
    image.height = s->picture->height;
    image.pixels = copyPixels(s->picture->pixels.data(), s->picture->pixels.size());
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
    if (video.renderer == nullptr || video.width <= 0 || video.height <= 0) return false;
    // The frame about to be shown is drawn now and read back from the renderer, a strip at a time.
    renderFrame(video.frame);
    constexpr int64_t rowsARead = 64;
    const int64_t width = video.width;
    PixelBuffer strip;
    strip.resize(static_cast<size_t>(width * 4 * rowsARead));
    int64_t first = -1;  // the row the strip starts at
    const auto store = [&](const FilePieces& pieces) { return writeNewFile(stem, ".bmp", pieces, path); };
    return writeBmp(store, width, video.height, [&](int64_t y) -> const uint8_t* {
        if (first < 0 || y < first) {
            first = std::max<int64_t>(0, y - rowsARead + 1);
            const SDL_Rect area{0, static_cast<int>(first), static_cast<int>(width), static_cast<int>(y - first + 1)};
            if (SDL_RenderReadPixels(video.renderer, &area, SDL_PIXELFORMAT_RGBA32, strip.data(),
                                     static_cast<int>(width * 4)) != 0)
                return nullptr;
        }
        return &strip[static_cast<size_t>((y - first) * width * 4)];
    });
}

}  // namespace platform
