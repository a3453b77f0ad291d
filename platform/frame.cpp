// The frame's display list and its pacing: what is drawn each frame, recorded and put on the screen
// at the flip, a frame identical to the one on the screen skipped, and on the software renderer only
// the areas that change drawn again and sent, over still layers composed once.
#include "platform/frame.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include <SDL.h>

#include "platform/blend.h"
#include "platform/clock.h"
#include "platform/damage.h"
#include "platform/internal.h"
#include "platform/kept_layers.h"
#include "platform/screen.h"
#include "platform/sprite_table.h"
#include "platform/video.h"

namespace platform {

namespace {

// The part of an entry blended by the game's own loop that lands in an area (see blendPart).
struct BlendPart {
    SDL_Rect rect{};
    const uint32_t* from = nullptr;
    int64_t pitch = 0;  // of `from`, in pixels
    int alpha = 255;
};

struct FrameState {
    int64_t frameRate = 0;
    bool bilinear = false;
    std::vector<DisplayEntry> frame;  // drawn since the last flip
    std::vector<DisplayEntry> shown;  // what the screen shows, kept to draw it again on an expose
    // Drawn ahead since the last flip: the entries the frames to come are to begin with.
    std::vector<DisplayEntry> ahead;
    bool drawingAhead = false;  // between beginFrameAhead and endFrameAhead
    bool repaint = true;
    int64_t lastFlip = 0;
    int64_t lastDrawing = 0;  // ms the last frame took to draw
    int64_t renderedFrames = 0;
    int64_t flips = 0;  // frames shown, drawn again or not
    // SDL's software renderer draws into the window's own surface, which keeps the frame from one
    // present to the next: only the areas that change are drawn again and sent to the screen.
    std::vector<DisplayEntry> onSurface;  // what the window surface holds now
    std::vector<SDL_Rect> unsent;         // areas drawn there since the last present
    bool surfaceValid = false;            // false: the surface holds nothing known yet
    SDL_Surface* surface = nullptr;       // the window surface last drawn into
    size_t lastStill = 0;                 // entries the last frame began with unchanged from the one before
    PixelBuffer blendScratch;             // a layer's pixels being blended (see blendEntry)
    std::vector<BlendPart> blendParts;    // the entries blended over a hole (see blendOverHole)
};

// Never destroyed: the frames hold pictures, whose textures must not go after the renderer.
FrameState& frames = *new FrameState;

const OpenScreen& screen() { return openScreen(); }

int clampToInt(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, -(int64_t{1} << 30), int64_t{1} << 30)); }

// The part of an entry blended with an extra alpha that lands inside `area` (when given) on a
// target of `width` x `height`, and where that part starts in `source`, the picture as drawn.
// False when none of it does.
bool blendPart(const DisplayEntry& entry, const PixelBuffer& source, int width, int height, const SDL_Rect* area,
               BlendPart& part) {
    int64_t left = std::max<int64_t>(entry.x, 0), top = std::max<int64_t>(entry.y, 0);
    int64_t right = std::min<int64_t>(entry.x + entry.width, width);
    int64_t bottom = std::min<int64_t>(entry.y + entry.height, height);
    if (area != nullptr) {
        left = std::max<int64_t>(left, area->x);
        top = std::max<int64_t>(top, area->y);
        right = std::min<int64_t>(right, int64_t{area->x} + area->w);
        bottom = std::min<int64_t>(bottom, int64_t{area->y} + area->h);
    }
    if (right <= left || bottom <= top) return false;
    part.from = reinterpret_cast<const uint32_t*>(source.data()) + (top - entry.y) * entry.width + (left - entry.x);
    part.pitch = entry.width;
    part.alpha = entry.alpha;
    part.rect = {static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                 static_cast<int>(bottom - top)};
    return true;
}

// Whether an entry is blended by the game's own loop (see blendEntry), on the software renderer.
bool blendedByGame(const DisplayEntry& entry) {
    return screen().software && entry.mode == DrawMode::Alpha && entry.alpha < 255 && !entry.picture->tiled;
}

// An entry with an extra alpha, on the software renderer, blended by the game's own loop into what
// the renderer draws into (the window surface or a layer) inside `area`: SDL's alpha-modulated
// blit is about four times slower than its plain one. False when it cannot be (SDL then draws it).
bool blendEntry(const DisplayEntry& entry, SDL_Texture* texture, const SDL_Rect* area) {
    const PixelBuffer* source = blendSource(*entry.picture, texture, entry.width, entry.height);
    if (source == nullptr) return false;
    SDL_Texture* target = SDL_GetRenderTarget(screen().renderer);
    SDL_Surface* surface = target == nullptr ? SDL_GetWindowSurface(gameWindow()) : nullptr;
    Uint32 format = 0;
    int targetWidth = 0, targetHeight = 0;
    if (surface != nullptr) {
        format = surface->format->format;
        targetWidth = surface->w;
        targetHeight = surface->h;
    } else if (target == nullptr || SDL_QueryTexture(target, &format, nullptr, &targetWidth, &targetHeight) != 0) {
        return false;
    }
    if (!blendableFormat(format)) return false;
    BlendPart part;
    if (!blendPart(entry, *source, targetWidth, targetHeight, area, part)) return true;
    const SDL_Rect& rect = part.rect;
    if (surface != nullptr) {
        // What the renderer has queued goes into the surface first.
        SDL_RenderFlush(screen().renderer);
        if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
        const int64_t pitch = surface->pitch / 4;
        uint32_t* to = static_cast<uint32_t*>(surface->pixels) + rect.y * pitch + rect.x;
        blendPixels(part.from, part.pitch, to, pitch, rect.w, rect.h, part.alpha);
        if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
        return true;
    }
    // A layer's pixels are read back, blended and put back.
    PixelBuffer& scratch = frames.blendScratch;
    scratch.resize(static_cast<size_t>(rect.w) * static_cast<size_t>(rect.h) * 4);
    if (SDL_RenderReadPixels(screen().renderer, &rect, format, scratch.data(), rect.w * 4) != 0) return false;
    blendPixels(part.from, part.pitch, reinterpret_cast<uint32_t*>(scratch.data()), rect.w, rect.w, rect.h, part.alpha);
    return SDL_UpdateTexture(target, &rect, scratch.data(), rect.w * 4) == 0;
}

bool outside(const DisplayEntry& entry, const SDL_Rect& area) {
    return entry.x >= area.x + area.w || entry.y >= area.y + area.h || entry.x + entry.width <= area.x ||
           entry.y + entry.height <= area.y;
}

// The texture an entry is drawn from (on the software renderer its picture scaled once to the
// entry's size); nullptr when there is none. The picture counts as shown.
SDL_Texture* textureOfEntry(const DisplayEntry& entry) {
    SDL_Texture* texture = textureFor(*entry.picture);
    if (texture == nullptr) return nullptr;
    entry.picture->lastShown = frames.flips;
    if (screen().software && !entry.picture->tiled &&
        (entry.width != entry.picture->width || entry.height != entry.picture->height)) {
        SDL_Texture* scaled = scaledTexture(*entry.picture, texture, entry.width, entry.height);
        if (scaled != nullptr) texture = scaled;
    }
    return texture;
}

}  // namespace

//---- Drawing the entries, for the kept layers too -------------------------------------------------

bool blendableFormat(uint32_t format) { return format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888; }

void drawEntries(const std::vector<DisplayEntry>& frame, const SDL_Rect* area, size_t first, size_t end) {
    for (size_t i = first; i < std::min(end, frame.size()); ++i) {
        const DisplayEntry& entry = frame[i];
        if (!entry.picture || (area != nullptr && outside(entry, *area))) continue;
        SDL_Texture* texture = textureOfEntry(entry);
        if (texture == nullptr) continue;
        if (blendedByGame(entry) && blendEntry(entry, texture, area)) continue;
        SDL_SetTextureBlendMode(texture, entry.mode == DrawMode::Opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_SetTextureAlphaMod(texture, static_cast<Uint8>(entry.alpha));
        SDL_SetTextureScaleMode(texture, frames.bilinear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
        if (entry.picture->tiled) {
            const int64_t width = std::min<int64_t>(entry.width, 1 << 16),
                          height = std::min<int64_t>(entry.height, 1 << 16);
            for (int64_t y = 0; y < height; y += tileSide)
                for (int64_t x = 0; x < width; x += tileSide) {
                    const int w = static_cast<int>(std::min(tileSide, width - x));
                    const int h = static_cast<int>(std::min(tileSide, height - y));
                    const SDL_Rect part{0, 0, w, h};
                    const SDL_Rect target{clampToInt(entry.x + x), clampToInt(entry.y + y), w, h};
                    SDL_RenderCopy(screen().renderer, texture, &part, &target);
                }
            continue;
        }
        const SDL_Rect target{clampToInt(entry.x), clampToInt(entry.y), clampToInt(entry.width),
                              clampToInt(entry.height)};
        SDL_RenderCopy(screen().renderer, texture, nullptr, &target);
    }
}

bool coversScreen(const std::vector<DisplayEntry>& frame) {
    const DisplayEntry* first = frame.empty() ? nullptr : &frame.front();
    return first != nullptr && first->picture && first->mode == DrawMode::Opaque && first->alpha == 255 &&
           first->x <= 0 && first->y <= 0 && first->x + first->width >= screen().width &&
           first->y + first->height >= screen().height && textureFor(*first->picture) != nullptr;
}

std::vector<Placement> placements(const std::vector<DisplayEntry>& frame) {
    std::vector<Placement> list;
    list.reserve(frame.size());
    for (const DisplayEntry& entry : frame) list.push_back(entry.placement());
    return list;
}

SDL_Rect rectOf(const ScreenArea& area) {
    return {static_cast<int>(area.x), static_cast<int>(area.y), static_cast<int>(area.width),
            static_cast<int>(area.height)};
}

namespace {

// The whole frame drawn anew.
void renderWholeFrame(const std::vector<DisplayEntry>& frame) {
    if (!coversScreen(frame)) {
        SDL_SetRenderDrawColor(screen().renderer, 0, 0, 0, 255);
        SDL_RenderClear(screen().renderer);
    }
    drawEntries(frame, nullptr);
}

// Draws an area inside a hole of the base on the window surface in one pass, a row at a time:
// the hole's pixels, then the entries from `first` on blended over them by the game's own loop,
// while the row is still in the processor's nearest cache. Each pixel goes through the same steps
// as drawing the entries one after another. False, with nothing drawn, when an entry there is not
// blended that way (the pointer over a fading card).
bool blendOverHole(const std::vector<DisplayEntry>& frame, size_t first, const SDL_Rect& clip, const ScreenArea& hole,
                   const PixelBuffer& holePixels) {
    SDL_Surface* surface = SDL_GetWindowSurface(gameWindow());
    if (surface == nullptr || !blendableFormat(surface->format->format) || holePixels.empty()) return false;
    std::vector<BlendPart>& parts = frames.blendParts;
    parts.clear();
    for (size_t i = first; i < frame.size(); ++i) {
        const DisplayEntry& entry = frame[i];
        if (!entry.picture || outside(entry, clip)) continue;
        if (!blendedByGame(entry)) return false;
        SDL_Texture* texture = textureOfEntry(entry);
        if (texture == nullptr) continue;
        const PixelBuffer* source = blendSource(*entry.picture, texture, entry.width, entry.height);
        if (source == nullptr) return false;
        BlendPart part;
        if (blendPart(entry, *source, surface->w, surface->h, &clip, part)) parts.push_back(part);
    }
    SDL_RenderFlush(screen().renderer);
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
    const int64_t pitch = surface->pitch / 4;
    const uint32_t* kept = reinterpret_cast<const uint32_t*>(holePixels.data()) + (clip.x - hole.x);
    for (int64_t y = clip.y; y < clip.y + clip.h; ++y) {
        uint32_t* row = static_cast<uint32_t*>(surface->pixels) + y * pitch;
        std::memcpy(row + clip.x, kept + (y - hole.y) * hole.width, static_cast<size_t>(clip.w) * 4);
        for (const BlendPart& part : parts)
            if (y >= part.rect.y && y < part.rect.y + part.rect.h)
                blendPixels(part.from + (y - part.rect.y) * part.pitch, part.pitch, row + part.rect.x, pitch,
                            part.rect.w, 1, part.alpha);
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    return true;
}

// Draws `clip` whole from entry `from` on: over a copy of the base when `from` is past its first
// entry, else over black unless the frame covers the screen itself.
void drawArea(const std::vector<DisplayEntry>& frame, const SDL_Rect& clip, size_t from, bool covered) {
    SDL_RenderSetClipRect(screen().renderer, &clip);
    if (from > 0) {
        SDL_SetTextureBlendMode(baseLayer().texture, SDL_BLENDMODE_NONE);
        SDL_RenderCopy(screen().renderer, baseLayer().texture, &clip, &clip);
    } else if (!covered) {
        SDL_SetRenderDrawBlendMode(screen().renderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(screen().renderer, 0, 0, 0, 255);
        SDL_RenderFillRect(screen().renderer, &clip);
    }
    drawEntries(frame, &clip, from);
}

// The entry from `first` on whose opaque inside covers most of `clip` (a panel's body; only
// pictures of at least a sixteenth of the screen are looked at), and the part of `clip` it covers.
// False when none covers a quarter of the area.
bool opaqueCover(const std::vector<DisplayEntry>& frame, size_t first, const SDL_Rect& clip, size_t& which,
                 SDL_Rect& inside) {
    int64_t best = int64_t{clip.w} * clip.h / 4;
    bool found = false;
    for (size_t i = first; i < frame.size(); ++i) {
        const DisplayEntry& entry = frame[i];
        if (!entry.picture || entry.picture->tiled || entry.mode != DrawMode::Alpha || entry.alpha != 255 ||
            entry.width * entry.height * 16 < screen().width * screen().height || outside(entry, clip))
            continue;
        SDL_Texture* texture = textureOfEntry(entry);
        int w = 0, h = 0;
        if (texture == nullptr || SDL_QueryTexture(texture, nullptr, nullptr, &w, &h) != 0 || w != entry.width ||
            h != entry.height)
            continue;
        const Picture::OpaqueRect& opaque = opaqueInside(*entry.picture, texture, entry.width, entry.height);
        const int64_t left = std::max<int64_t>(clip.x, entry.x + opaque.x);
        const int64_t top = std::max<int64_t>(clip.y, entry.y + opaque.y);
        const int64_t right = std::min<int64_t>(int64_t{clip.x} + clip.w, entry.x + opaque.x + opaque.width);
        const int64_t bottom = std::min<int64_t>(int64_t{clip.y} + clip.h, entry.y + opaque.y + opaque.height);
        if (right <= left || bottom <= top || (right - left) * (bottom - top) <= best) continue;
        best = (right - left) * (bottom - top);
        which = i;
        inside = {static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                  static_cast<int>(bottom - top)};
        found = true;
    }
    return found;
}

// `clip` less `inside` (which lies within it): the rows above and below it, and the parts of its
// rows left and right of it.
std::vector<SDL_Rect> around(const SDL_Rect& clip, const SDL_Rect& inside) {
    std::vector<SDL_Rect> pieces;
    const SDL_Rect all[] = {{clip.x, clip.y, clip.w, inside.y - clip.y},
                            {clip.x, inside.y + inside.h, clip.w, clip.y + clip.h - inside.y - inside.h},
                            {clip.x, inside.y, inside.x - clip.x, inside.h},
                            {inside.x + inside.w, inside.y, clip.x + clip.w - inside.x - inside.w, inside.h}};
    for (const SDL_Rect& piece : all)
        if (piece.w > 0 && piece.h > 0) pieces.push_back(piece);
    return pieces;
}

// Brings the window surface from what it holds to `frame`: only the areas where the two differ
// are drawn again (each inside its own clip, exactly as a whole redraw draws them) and noted to be
// sent to the screen at the next present.
void renderChanges(const std::vector<DisplayEntry>& frame) {
    SDL_Surface* surface = SDL_GetWindowSurface(gameWindow());
    // A new surface holds nothing yet; a repaint (an expose, another filtering) draws and sends
    // the whole frame again.
    if (surface != frames.surface || frames.repaint) frames.surfaceValid = false;
    // What was drawn ahead was composed for the surface it would be copied to.
    if (surface != frames.surface) dropAhead();
    frames.surface = surface;
    if (surface == nullptr) return;
    std::vector<ScreenArea> areas;
    size_t still = 0;  // entries the frame begins with unchanged
    if (frames.surfaceValid) {
        areas = changedAreas(placements(frames.onSurface), placements(frame), screen().width, screen().height);
        while (still < frame.size() && still < frames.onSurface.size() && frame[still].sameAs(frames.onSurface[still]))
            ++still;
    } else {
        areas.push_back({0, 0, screen().width, screen().height});
    }
    // The layer drawn ahead, once the frame begins with it, takes the base's place. A repaint
    // draws every entry again.
    if (frames.surfaceValid) {
        keepBase(frames.onSurface, frame, areas);
        takeAhead(frame);
    } else {
        dropBase();
    }
    const bool covered = coversScreen(frame);
    for (const ScreenArea& area : areas) {
        const SDL_Rect clip = rectOf(area);
        SDL_RenderSetClipRect(screen().renderer, &clip);
        // The base is copied where it holds the frame's first entries: the ones it holds, or
        // inside a hole the ones below it; an area partly in a hole is drawn whole.
        const Layer& base = baseLayer();
        size_t from = 0;
        const size_t hole = holeHolding(area, base.holes);
        if (base.entries > 0 && !overlapsAny(area, base.holes))
            from = base.entries;
        else if (base.entries > 0 && hole < base.holes.size())
            from = base.below.size();
        if (from > 0 && hole < base.holes.size() && hole < base.holePixels.size() &&
            blendOverHole(frame, from, clip, base.holes[hole], base.holePixels[hole])) {
            frames.unsent.push_back(clip);
            continue;
        }
        // Under the opaque inside of a picture over much of the area (a sliding panel's body)
        // nothing below shows: only the rest of the area is drawn whole, and there the picture is
        // a plain copy, with what lies above it drawn over that.
        size_t cover = 0;
        SDL_Rect inside{};
        if (opaqueCover(frame, from, clip, cover, inside)) {
            for (const SDL_Rect& piece : around(clip, inside)) drawArea(frame, piece, from, covered);
            SDL_RenderSetClipRect(screen().renderer, &inside);
            const DisplayEntry& entry = frame[cover];
            SDL_Texture* texture = textureOfEntry(entry);
            const SDL_Rect part{inside.x - clampToInt(entry.x), inside.y - clampToInt(entry.y), inside.w, inside.h};
            SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
            SDL_SetTextureAlphaMod(texture, 255);
            SDL_RenderCopy(screen().renderer, texture, &part, &inside);
            drawEntries(frame, &inside, cover + 1);
        } else {
            drawArea(frame, clip, from, covered);
        }
        frames.unsent.push_back(clip);
    }
    SDL_RenderSetClipRect(screen().renderer, nullptr);
    frames.onSurface = frame;
    frames.surfaceValid = true;
    // Entries that stood still over two frames are composed into the base (anew when more of them
    // stand still now than it holds); below two entries over a covered screen it saves nothing.
    if (covered && still >= 2 && still < frame.size() && still == frames.lastStill && still > baseLayer().entries)
        makeBase(frames.surface, frame, still);
    frames.lastStill = still;
}

// The frame drawn where the screen can be read back and presented from.
void drawFrame(const std::vector<DisplayEntry>& frame) {
    if (screen().software)
        renderChanges(frame);
    else
        renderWholeFrame(frame);
}

// Puts what was drawn on the screen: on the software renderer only the areas drawn since the last
// present; false when there was nothing to put there.
bool present() {
    if (!screen().software) {
        SDL_RenderPresent(screen().renderer);
        return true;
    }
    if (frames.unsent.empty()) return false;
    SDL_RenderFlush(screen().renderer);
    SDL_UpdateWindowSurfaceRects(gameWindow(), frames.unsent.data(), static_cast<int>(frames.unsent.size()));
    frames.unsent.clear();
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
    (frames.drawingAhead ? frames.ahead : frames.frame).push_back(std::move(entry));
}

bool sameFrame(const std::vector<DisplayEntry>& a, const std::vector<DisplayEntry>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!a[i].sameAs(b[i])) return false;
    return true;
}

// Waits until more than 1000 / rate ms have passed since the previous flip: until the first
// millisecond after those, and from its very start, so that the frames keep an even pace of
// 1000 / rate + 1 ms instead of often losing a millisecond more to a late wake.
void paceFrame() {
    if (frames.frameRate > 0) {
        const int64_t due = frames.lastFlip + 1000 / frames.frameRate + 1;
        if (elapsedMs() < due) sleepUntilMs(due);
    }
    frames.lastFlip = elapsedMs();
}

}  // namespace

//---- For the other screen files ---------------------------------------------------------------

bool frameShows(const Picture& picture) {
    for (const DisplayEntry& entry : frames.shown)
        if (entry.picture.get() == &picture) return true;
    for (const DisplayEntry& entry : frames.frame)
        if (entry.picture.get() == &picture) return true;
    return false;
}

const std::vector<DisplayEntry>& frameToShow() { return frames.frame.empty() ? frames.shown : frames.frame; }

void renderFrame(const std::vector<DisplayEntry>& frame) { drawFrame(frame); }

int64_t framesShown() { return frames.flips; }

int64_t idleUntilMs() {
    if (frames.frameRate <= 0) return -1;
    return frames.lastFlip + 1000 / frames.frameRate - frames.lastDrawing;
}

bool bilinearFiltering() { return frames.bilinear; }

void forgetFrames() {
    dropBase();
    dropAhead();
    dropSpare();
    frames.frame.clear();
    frames.shown.clear();
    frames.ahead.clear();
    frames.drawingAhead = false;
    frames.repaint = true;
    frames.onSurface.clear();
    frames.unsent.clear();
    frames.surfaceValid = false;
    frames.surface = nullptr;
}

//---- The frame ---------------------------------------------------------------------------------

void setFrameRate(int64_t framesPerSecond) { frames.frameRate = std::max<int64_t>(0, framesPerSecond); }

void setBilinearFiltering(bool on) {
    if (on != frames.bilinear) {
        frames.repaint = true;
        dropAhead();
    }
    frames.bilinear = on;
}

void flip() {
    // Nothing drawn since the last flip (the screen is inactive): the picture stays on the screen,
    // and a repaint (an expose) draws that same picture again rather than an empty frame.
    const bool nothingNew = frames.frame.empty();
    const bool draw =
        screen().renderer != nullptr && (frames.repaint || (!nothingNew && !sameFrame(frames.frame, frames.shown)));
    const int64_t drawingStarted = elapsedMs();
    if (draw) drawFrame(nothingNew ? frames.shown : frames.frame);
    // What was drawn ahead is composed a part at a time, in the time the frame leaves.
    if (screen().software && screen().renderer != nullptr)
        composeAhead(frames.surfaceValid ? frames.surface : nullptr, frames.ahead);
    frames.ahead.clear();
    frames.lastDrawing = elapsedMs() - drawingStarted;
    // A picture still on the screen counts as shown in this frame too.
    for (const DisplayEntry& entry : frames.shown)
        if (entry.picture) entry.picture->lastShown = frames.flips;
    paceFrame();
    if (draw) {
        if (present()) ++frames.renderedFrames;
        frames.repaint = false;
        if (!nothingNew) frames.shown = std::move(frames.frame);
    }
    frames.frame.clear();
    ++frames.flips;
}

void requestRepaint() { frames.repaint = true; }

void beginFrameAhead() {
    frames.ahead.clear();
    frames.drawingAhead = true;
}

void endFrameAhead() { frames.drawingAhead = false; }

int64_t renderedFrameCount() { return frames.renderedFrames; }

void displaySpriteOpaque(SpriteId sprite, int64_t x, int64_t y) { record(sprite, x, y, DrawMode::Opaque, 255); }

void displaySpriteAlpha(SpriteId sprite, int64_t x, int64_t y) { record(sprite, x, y, DrawMode::Alpha, 255); }

void displaySpriteAlphaExtra(SpriteId sprite, int64_t x, int64_t y, int64_t alpha) {
    if (alpha <= 0) return;
    record(sprite, x, y, DrawMode::Alpha, static_cast<int>(std::min<int64_t>(alpha, 255)));
}

}  // namespace platform
