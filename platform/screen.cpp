// The screen over SDL2's renderer: window and full screen, sprite slots with their pixels and
// textures, the frame's display list with its pacing and skipping, drawing into sprite pixels,
// grabbing the screen and saving BMP files.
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
#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include "platform/background.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/internal.h"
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

    Picture() = default;
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    ~Picture() {
        if (texture != nullptr) SDL_DestroyTexture(texture);
    }
};

struct Sprite {
    std::shared_ptr<Picture> picture;
    int64_t width = 0;  // displayed size
    int64_t height = 0;
};

enum class DrawMode { Opaque, Alpha };

struct DisplayEntry {
    std::shared_ptr<Picture> picture;  // held while the frame is on the screen
    uint64_t generation = 0;
    int64_t x = 0, y = 0, width = 0, height = 0;
    DrawMode mode = DrawMode::Opaque;
    int alpha = 255;

    bool sameAs(const DisplayEntry& other) const {
        return generation == other.generation && x == other.x && y == other.y && width == other.width &&
               height == other.height && mode == other.mode && alpha == other.alpha;
    }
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

bool sizeAllowed(int64_t width, int64_t height) { return width > 0 && height > 0 && width <= 16384 && height <= 16384; }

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

void dropTextures() {
    for (auto& [id, sprite] : sprites.slots) {
        (void)id;
        if (sprite.picture && sprite.picture->texture != nullptr) {
            // Only the texture holds a picture drawn on: its pixels come back first.
            if (sprite.picture->pixels.empty() && !sprite.picture->png) restorePixels(*sprite.picture);
            SDL_DestroyTexture(sprite.picture->texture);
            sprite.picture->texture = nullptr;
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

void dropTexture(Picture& picture) {
    if (picture.texture != nullptr) SDL_DestroyTexture(picture.texture);
    picture.texture = nullptr;
    picture.textureGeneration = 0;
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
        picture.texture = SDL_CreateTexture(video.renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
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
        SDL_UpdateTexture(picture.texture, &rows, pending.strip.data(), static_cast<int>(picture.width * 4));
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
             SDL_UpdateTexture(picture.texture, &area, strip.data(), static_cast<int>(rowBytes)) == 0;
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
    if (SDL_UpdateTexture(picture.texture, nullptr, upload, static_cast<int>(width * 4)) != 0) return picture.texture;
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
        if (picture->texture != nullptr) SDL_DestroyTexture(picture->texture);
        picture->texture = nullptr;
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
    if (picture.texture != nullptr) SDL_DestroyTexture(picture.texture);
    picture.texture = nullptr;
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

void renderFrame(const std::vector<DisplayEntry>& frame) {
    if (video.restingToLetGo) letRestingPicturesGo(&frame);
    // A frame that starts with an opaque picture over the whole screen (the title, the board's
    // background) needs no clearing first: every pixel is written anyway.
    const DisplayEntry* first = frame.empty() ? nullptr : &frame.front();
    const bool covered = first != nullptr && first->picture && first->mode == DrawMode::Opaque && first->alpha == 255 &&
                         first->x <= 0 && first->y <= 0 && first->x + first->width >= video.width &&
                         first->y + first->height >= video.height && textureFor(*first->picture) != nullptr;
    if (!covered) {
        SDL_SetRenderDrawColor(video.renderer, 0, 0, 0, 255);
        SDL_RenderClear(video.renderer);
    }
    for (const DisplayEntry& entry : frame) {
        if (!entry.picture) continue;
        SDL_Texture* texture = textureFor(*entry.picture);
        if (texture == nullptr) continue;
        entry.picture->lastShown = video.flips;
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

SDL_Renderer* newRenderer(SDL_Window* window) {
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
    if (renderer == nullptr) renderer = SDL_CreateRenderer(window, -1, 0);
    return renderer;
}

// True when the OpenGL renderer runs on Mesa's processor rasteriser (no graphics card).
bool openglOnProcessor(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || info.name == nullptr || SDL_strcmp(info.name, "opengl") != 0)
        return false;
    using GetString = const unsigned char* (*)(unsigned int);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (getString == nullptr) return false;
    const unsigned char* name = getString(0x1F01);  // GL_RENDERER
    if (name == nullptr) return false;
    const char* text = reinterpret_cast<const char*>(name);
    return SDL_strstr(text, "llvmpipe") != nullptr || SDL_strstr(text, "softpipe") != nullptr ||
           SDL_strstr(text, "Software Rasterizer") != nullptr;
}

// Whether OpenGL would be drawn by a graphics card. On X the server tells without any OpenGL being
// started: only a card's driver offers direct rendering (DRI3, DRI2, or NVIDIA's own GLX); elsewhere
// a card shows as a render node. Asking OpenGL itself (GL_RENDERER) would cost Mesa's whole start-up
// on a machine without a card, a third of a second before the first picture.
bool graphicsCardPresent(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
        // SDL loads Xlib at run time; the game does the same rather than linking it.
        using QueryExtension = int (*)(Display*, const char*, int*, int*, int*);
        void* xlib = SDL_LoadObject("libX11.so.6");
        auto query =
            xlib != nullptr ? reinterpret_cast<QueryExtension>(SDL_LoadFunction(xlib, "XQueryExtension")) : nullptr;
        if (query == nullptr) return true;  // cannot tell: OpenGL decides below
        int op = 0, event = 0, error = 0;
        return query(info.info.x11.display, "DRI3", &op, &event, &error) ||
               query(info.info.x11.display, "DRI2", &op, &event, &error) ||
               query(info.info.x11.display, "NV-GLX", &op, &event, &error);
    }
    for (const char* node : {"/dev/dri/renderD128", "/dev/dri/renderD129", "/dev/nvidia0"})
        if (access(node, F_OK) == 0) return true;
    return false;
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

SDL_Renderer* softwareRenderer(SDL_Window* window) {
    // Drawing straight into the window: by default SDL would put even the software renderer's
    // window surface on OpenGL.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    return newRenderer(window);
}

// OpenGL with a graphics card is the fastest and synchronises with the display. Without one,
// SDL's own software renderer drawing straight into the window is about twice as fast as OpenGL
// emulated on the processor and starts in a fraction of the time, so it is used unless a renderer
// was asked for by name.
bool createRenderer(SDL_Window* window) {
    if (getenv("SDL_RENDER_DRIVER") != nullptr) {
        video.renderer = newRenderer(window);
    } else if (video.headlessDriver || !graphicsCardPresent(window)) {
        video.renderer = softwareRenderer(window);
    } else {
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
        video.renderer = newRenderer(window);
        // A card was announced, yet OpenGL may still run on the processor (an odd driver setup).
        if (video.renderer != nullptr && openglOnProcessor(video.renderer)) {
            SDL_DestroyRenderer(video.renderer);
            video.renderer = softwareRenderer(window);
        }
    }
    if (video.renderer == nullptr) return false;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(video.renderer, &w, &h);
    video.width = w;
    video.height = h;
    video.frame.clear();
    video.shown.clear();
    video.repaint = true;
    setTrackedFocus(true);
    resetInputState();
    return true;
}

void destroyRenderer() {
    video.frame.clear();
    video.shown.clear();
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

namespace {

void* sdlMalloc(size_t bytes) { return allocateBlock(bytes); }
void* sdlCalloc(size_t count, size_t size) { return allocateZeroedBlock(count, size); }
void* sdlRealloc(void* block, size_t bytes) { return reallocateBlock(block, bytes); }
void sdlFree(void* block) { freeBlock(block); }

}  // namespace

bool routeSdlMemory() {
    if (SDL_GetNumAllocations() != 0) return false;
    return SDL_SetMemoryFunctions(sdlMalloc, sdlCalloc, sdlRealloc, sdlFree) == 0;
}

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
        SDL_RenderPresent(video.renderer);
        ++video.renderedFrames;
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

namespace {

// The size a picture is decoded at when fitted to `width` (0 x 0: its own), and that size in
// pixels; false when the PNG header does not read.
bool fittedSize(const uint8_t* data, size_t size, int64_t& width, int64_t& height, int64_t& pixelWidth,
                int64_t& pixelHeight) {
    ImageDecoder header;
    if (data == nullptr || !header.start(data, size, 0, 0)) return false;
    height = 0;
    if (width > 0 && header.sourceWidth() != width) {
        height = fittedHeight(header.sourceWidth(), header.sourceHeight(), width);
        if (!sizeAllowed(width, height)) width = height = 0;  // too odd to fit: kept as it is
    } else {
        width = 0;
    }
    pixelWidth = width > 0 ? width : header.sourceWidth();
    pixelHeight = width > 0 ? height : header.sourceHeight();
    return true;
}

// A file of kept pixels: this header, then the straight RGBA rows. It is only ever read back on
// the machine that wrote it.
struct KeptHeader {
    char magic[8];
    uint32_t version;
    uint32_t width, height;   // of the pixels
    uint32_t fittedTo;        // the width asked for
    uint64_t sourceBytes;     // the PNG bytes they were decoded from: their length,
    uint32_t sourceChecksum;  // their CRC-32
    uint32_t pixelChecksum;   // and the pixels' own Adler-32
};
constexpr char keptMagic[8] = {'T', 'a', 'v', 'i', 'm', 'o', 'P', 'x'};
// Changed whenever decoding or fitting would give other pixels from the same bytes.
constexpr uint32_t keptVersion = 1;

KeptHeader keptHeaderFor(const uint8_t* data, size_t size, int64_t width, int64_t pixelWidth, int64_t pixelHeight) {
    KeptHeader header{};
    std::memcpy(header.magic, keptMagic, sizeof keptMagic);
    header.version = keptVersion;
    header.width = static_cast<uint32_t>(pixelWidth);
    header.height = static_cast<uint32_t>(pixelHeight);
    header.fittedTo = static_cast<uint32_t>(std::max<int64_t>(width, 0));
    header.sourceBytes = size;
    header.sourceChecksum = static_cast<uint32_t>(crc32_z(0, data, size));
    return header;
}

bool readFully(int fd, uint8_t* out, size_t length) {
    while (length > 0) {
        const ssize_t got = read(fd, out, length);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        out += got;
        length -= static_cast<size_t>(got);
    }
    return true;
}

// The kept file opened and read past its header when it says it holds exactly these pixels (the
// pixels themselves are not yet checked); -1 otherwise.
int openKeptPixels(const std::string& path, const KeptHeader& expected, KeptHeader& found) {
    // A named pipe or a device put in the cache's place is refused at once, like a missing file.
    const int fd = openRegularFile(path, false);
    if (fd < 0) return -1;
    const size_t bytes = size_t{expected.width} * expected.height * 4;
    struct stat info {};
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && static_cast<uint64_t>(info.st_size) == sizeof found + bytes &&
        readFully(fd, reinterpret_cast<uint8_t*>(&found), sizeof found) &&
        std::memcmp(found.magic, expected.magic, sizeof found.magic) == 0 && found.version == expected.version &&
        found.width == expected.width && found.height == expected.height && found.fittedTo == expected.fittedTo &&
        found.sourceBytes == expected.sourceBytes && found.sourceChecksum == expected.sourceChecksum)
        return fd;
    close(fd);
    return -1;
}

// The kept pixels when the file holds exactly these, whole; empty otherwise.
PixelBuffer readKeptPixels(const std::string& path, const KeptHeader& expected) {
    KeptHeader found{};
    const int fd = openKeptPixels(path, expected, found);
    if (fd < 0) return {};
    const size_t bytes = size_t{expected.width} * expected.height * 4;
    PixelBuffer pixels;
    pixels.resize(bytes);
    if (!readFully(fd, pixels.data(), bytes) || adler32_z(1, pixels.data(), bytes) != found.pixelChecksum)
        pixels = PixelBuffer();
    close(fd);
    return pixels;
}

// Written under a temporary name and renamed into place, so a reader never sees half a file.
void writeKeptPixels(const std::string& path, KeptHeader header, const PixelBuffer& pixels) {
    header.pixelChecksum = static_cast<uint32_t>(adler32_z(1, pixels.data(), pixels.size()));
    const size_t slash = path.rfind('/');
    std::string temporary = path.substr(0, slash + 1) + "." + path.substr(slash + 1) + ".XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0) return;
    bool ok = writeAllBytes(fd, reinterpret_cast<const uint8_t*>(&header), sizeof header) &&
              writeAllBytes(fd, pixels.data(), pixels.size());
    ok = close(fd) == 0 && ok;
    if (!ok || rename(temporary.c_str(), path.c_str()) != 0) unlink(temporary.c_str());
}

}  // namespace

SpriteId loadSpriteFitted(SpriteId target, const uint8_t* data, size_t size, int64_t width) {
    int64_t height = 0, pixelWidth = 0, pixelHeight = 0;
    if (!fittedSize(data, size, width, height, pixelWidth, pixelHeight)) return 0;
    return placePng(target, data, size, width, height, true);
}

namespace {

// True when the kept file says it holds these bytes fitted to that width.
bool keptPixelsWaiting(const uint8_t* data, size_t size, int64_t width, const std::string& keptPath) {
    int64_t height = 0, pixelWidth = 0, pixelHeight = 0;
    if (keptPath.empty() || !fittedSize(data, size, width, height, pixelWidth, pixelHeight)) return false;
    KeptHeader found{};
    const int fd = openKeptPixels(keptPath, keptHeaderFor(data, size, width, pixelWidth, pixelHeight), found);
    if (fd < 0) return false;
    close(fd);
    return true;
}

// A picture's pixels fitted to a width: read from the kept file when it holds them, else decoded
// (and then kept). Touches nothing but its arguments, so it runs on any thread; empty when the
// bytes do not decode.
PixelBuffer fitPixels(const uint8_t* data, size_t size, int64_t width, const std::string& keptPath) {
    int64_t height = 0, pixelWidth = 0, pixelHeight = 0;
    if (!pngChunksIntact(data, size) || !fittedSize(data, size, width, height, pixelWidth, pixelHeight)) return {};
    const KeptHeader header =
        keptPath.empty() ? KeptHeader{} : keptHeaderFor(data, size, width, pixelWidth, pixelHeight);
    PixelBuffer pixels;
    if (!keptPath.empty()) pixels = readKeptPixels(keptPath, header);
    if (!pixels.empty()) return pixels;
    ImageDecoder decoder;
    if (!decoder.start(data, size, width, height)) return {};
    pixels.resize(static_cast<size_t>(decoder.width() * decoder.height() * 4));
    if (decoder.step(pixels.data(), INT64_MAX) != DecodeProgress::Done) return {};
    if (!keptPath.empty()) writeKeptPixels(keptPath, header, pixels);
    return pixels;
}

}  // namespace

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

namespace {

// Writes a 32-bit BMP of `width` x `height`, its rows (straight RGBA, `row(y)` for row y, nullptr
// when it cannot be had) laid on white. The rows go out a few at a time, bottom row first: a
// picture of a whole large screen is never held twice.
// `store` writes the pieces it is given to the file.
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

}  // namespace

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
