// What each picture holds over time: PNG bytes decoded ahead while the frames wait, small pictures
// and resting full-screen ones letting go of their memory when out of use, drawn pictures packed.
// These moves are made once a frame, in stepPictures, which the main loop calls before the flip.
#include "platform/pictures.h"

#include <algorithm>
#include <deque>

#include <zlib.h>

#include "platform/clock.h"
#include "platform/frame.h"
#include "platform/screen.h"
#include "platform/sprite_table.h"

namespace platform {

namespace {

// What the pictures share: generations handed out, the pictures to decode ahead, the failures.
struct Pictures {
    uint64_t nextGeneration = 1;
    std::deque<std::weak_ptr<Picture>> undecoded;  // in the order they were loaded
    int64_t failedDecodes = 0;                     // pictures whose bytes turned out not to decode
    bool restingToLetGo = false;  // a resting picture may still hold a texture (see restSprite)
};
Pictures pictures;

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

// Decodes up to `rows` more rows of a picture still held as PNG bytes; true once its pixels are
// there. A picture whose bytes turn out broken has none and draws nothing.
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
        markUnreadable(picture);
        return false;
    }
    return true;
}

// Spends the time until `deadline` (ms on the real clock) decoding waiting pictures, one at a
// time in the order they were loaded, a strip of rows at a time.
void decodeWhileWaiting(int64_t deadline) {
    while (!pictures.undecoded.empty() && elapsedMs() < deadline) {
        std::shared_ptr<Picture> picture = pictures.undecoded.front().lock();
        if (!picture || !picture->pending) {
            pictures.undecoded.pop_front();
            continue;
        }
        // About 64 K pixels of PNG a strip: around a millisecond.
        const int64_t rows =
            std::max<int64_t>(1, 65536 / std::max<int64_t>(1, picture->pending->decoder.sourceWidth()));
        if (streamsIntoTexture(*picture) && !picture->resting && pictures.restingToLetGo) break;
        if (streamsIntoTexture(*picture))
            decodeStreamed(*picture, rows, !picture->resting);
        else if (decodeSome(*picture, rows))
            letSmallPictureGo(*picture);
    }
}

// Resting pictures let go of their textures once neither the frame still to be shown nor the one
// on the screen shows them (see stepPictures for the frame about to be drawn). Until then no other
// full-screen picture is decoded ahead into a texture: the two would stand side by side.
void letRestingPicturesGo() {
    bool waiting = false;
    forEachSprite([&](Sprite& sprite) {
        Picture* picture = sprite.picture.get();
        if (picture == nullptr || residencyOf(*picture) != Residency::Resting || picture->texture == nullptr) return;
        if (frameShows(*picture))
            waiting = true;
        else
            dropTexture(*picture);
    });
    pictures.restingToLetGo = waiting;
}

bool shows(const std::vector<DisplayEntry>& frame, const Picture& picture) {
    for (const DisplayEntry& entry : frame)
        if (entry.picture.get() == &picture) return true;
    return false;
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
    if (picture.lastShown != 0 && framesShown() - picture.lastShown < unusedFrames) return true;
    return pictureDrawnOn() == &picture || frameShows(picture);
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
    std::shared_ptr<Picture> next;
    forEachSprite([&](Sprite& sprite) {
        const std::shared_ptr<Picture>& picture = sprite.picture;
        if (next || !picture || residencyOf(*picture) != Residency::Drawn ||
            picture->width * picture->height * 4 < smallestPacked || picture->packingFailed == picture->generation ||
            inUse(*picture))
            return;
        if (!picture->packed.empty()) {
            letGoOfPixelsAndTexture(*picture);
            return;
        }
        next = picture;
    });
    return next;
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

//---- For the other screen files ---------------------------------------------------------------

Residency residencyOf(const Picture& picture) {
    if (picture.unreadable) return Residency::Unreadable;
    if (picture.resting) return Residency::Resting;
    if (picture.pending) return Residency::Waiting;
    if (picture.png) return Residency::FromPng;
    if (picture.pixels.empty() && picture.texture == nullptr) return Residency::Packed;
    return Residency::Drawn;
}

uint64_t newGeneration() { return pictures.nextGeneration++; }

void decodeAhead(const std::shared_ptr<Picture>& picture) { pictures.undecoded.push_back(picture); }

void markUnreadable(Picture& picture) {
    picture.pending.reset();
    picture.unreadable = true;
    picture.pixels = PixelBuffer();
    ++pictures.failedDecodes;
}

bool ensurePixels(Picture& picture) { return decodeSome(picture, INT64_MAX); }

void letSmallPictureGo(Picture& picture) {
    if (smallFromPng(picture) && picture.texture == nullptr) picture.pixels = PixelBuffer();
}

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

bool streamsIntoTexture(const Picture& picture) { return picture.streamed && picture.png != nullptr; }

//---- The frame's step -------------------------------------------------------------------------

void stepPictures() {
    const std::vector<DisplayEntry>& next = frameToShow();
    const Picture* drawn = pictureDrawnOn();
    // Pictures out of use are looked for once a second; one being packed goes on a slice a frame.
    const bool second = framesShown() % 60 == 0 && framesShown() > 0;
    const bool restingToLetGo = pictures.restingToLetGo;
    bool restingShown = false;
    forEachSprite([&](Sprite& sprite) {
        Picture* picture = sprite.picture.get();
        if (picture == nullptr) return;
        switch (residencyOf(*picture)) {
            case Residency::Resting:
                // Its texture goes before the frame that no longer shows it is drawn.
                if (!restingToLetGo || picture->texture == nullptr) break;
                if (shows(next, *picture))
                    restingShown = true;
                else
                    dropTexture(*picture);
                break;
            case Residency::FromPng:
                // A small one not shown for two seconds lets go of its pixels and its texture.
                if (second && smallFromPng(*picture) && framesShown() - picture->lastShown >= unusedFrames &&
                    drawn != picture && !frameShows(*picture)) {
                    picture->pixels = PixelBuffer();
                    dropTexture(*picture);
                }
                break;
            case Residency::Drawn:     // packed one at a time, below
            case Residency::Waiting:   // decoded in the idle time, below
            case Residency::Packed:
            case Residency::Unreadable: break;
        }
    });
    if (restingToLetGo) pictures.restingToLetGo = restingShown;
    if (packing.active || second) packSome();
    // The frame's idle time, until it is due less what drawing it takes, goes to pictures still
    // waiting to be decoded; a strip overruns the moment by about a millisecond at most.
    if (!fastClock() && !pictures.undecoded.empty()) decodeWhileWaiting(idleUntilMs());
}

//---- Sprites' pictures ------------------------------------------------------------------------

void packPicturesOutOfUse() {
    // Each pass packs a slice; a picture found in use again is left, so this ends.
    do {
        packSome();
    } while (packing.active || nextToPack() != nullptr);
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
    while (!pictures.undecoded.empty()) {
        std::shared_ptr<Picture> picture = pictures.undecoded.front().lock();
        pictures.undecoded.pop_front();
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
        // being drawn, or on the screen, lets go at the step of the frame that no longer shows it.
        picture.pixels = PixelBuffer();
        letRestingPicturesGo();
    } else if (!picture.pending && picture.texture == nullptr && restartDecode(picture)) {
        // Wanted again: decoded while frames wait, or at once when it is drawn first.
        pictures.undecoded.push_back(found->picture);
    }
}

bool spriteUnreadable(SpriteId sprite) {
    const Sprite* s = findSprite(sprite);
    return s != nullptr && s->picture && s->picture->unreadable;
}

int64_t failedDecodeCount() { return pictures.failedDecodes; }

}  // namespace platform
