// The sprite slots: sprites made from PNG bytes, pictures or nothing, copied, zoomed and freed, and
// drawing into a sprite's pixels.
#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

#include <SDL.h>

#include "platform/background.h"
#include "platform/internal.h"
#include "platform/kept_pixels.h"
#include "platform/memory.h"
#include "platform/pictures.h"
#include "platform/screen.h"
#include "platform/sprite_table.h"
#include "platform/video.h"

namespace platform {

namespace {

// The picture being fitted ahead of the screen that shows it.
struct PictureAhead {
    int64_t width = 0;
    std::string keptPath;
    std::vector<uint8_t> bytes;
    PixelBuffer pixels;
    BackgroundWork work;  // last: it is waited for before the rest goes
};
std::unique_ptr<PictureAhead> pictureAhead;

struct SpriteTable {
    std::unordered_map<SpriteId, Sprite> slots;
    SpriteId nextNumber = FirstFreeSprite;
    SpriteId drawingOn = -1;
    bool drawing = false;
    uint64_t generation = 0;  // times every sprite was released at once
};

// Never destroyed: textures must not be released after the renderer is gone at exit.
SpriteTable& sprites = *new SpriteTable;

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

}  // namespace

//---- For the other screen files ---------------------------------------------------------------

Sprite* findSprite(SpriteId id) {
    auto it = sprites.slots.find(id);
    return it == sprites.slots.end() ? nullptr : &it->second;
}

std::unordered_map<SpriteId, Sprite>& spriteSlots() { return sprites.slots; }

const Picture* pictureDrawnOn() {
    const Sprite* sprite = sprites.drawing ? findSprite(sprites.drawingOn) : nullptr;
    return sprite != nullptr ? sprite->picture.get() : nullptr;
}

bool ensurePixels(const Sprite* sprite) { return sprite != nullptr && sprite->picture && ensurePixels(*sprite->picture); }

void dropPictureAhead() { pictureAhead.reset(); }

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

//---- Sprites ----------------------------------------------------------------------------------

bool initSprites() {
    mapPictureSizedBlocks();
    return true;
}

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
    decodeAhead(picture);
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
        if (openScreen().renderer != nullptr) {
            SDL_SetRenderDrawColor(openScreen().renderer, 0, 0, 0, 255);
            SDL_RenderClear(openScreen().renderer);
            SDL_RenderFlush(openScreen().renderer);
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

void freeSprite(SpriteId sprite) {
    if (sprites.drawing && sprites.drawingOn == sprite) sprites.drawing = false;
    sprites.slots.erase(sprite);
}

bool spriteExists(SpriteId sprite) { return findSprite(sprite) != nullptr; }

void freeAllSprites() {
    sprites.drawing = false;
    sprites.slots.clear();
    ++sprites.generation;
}

uint64_t spriteGeneration() { return sprites.generation; }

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

}  // namespace platform
