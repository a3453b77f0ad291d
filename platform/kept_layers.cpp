// The software renderer's kept layers: a frame's first entries that stand still, composed once in a
// texture of the window's format (or ahead, a band a frame, when the game draws them before they
// come), kept up to date where they change, and dropped (their texture kept for the next) when
// they no longer hold the frame's beginning.
#include "platform/kept_layers.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <SDL.h>

#include "platform/video.h"

namespace platform {

namespace {

struct KeptLayers {
    // The first entries of the frame that have stood still (the board with its cards, the dimmed
    // board under a panel, the title under a sliding panel), composed once in the window's own
    // format: an area drawn again starts from a copy of it. The one it grew from is kept below it
    // (the board without the shade), to go back to when the entries above that go.
    Layer base, lower;
    // The entries the frames to come begin with, drawn ahead (see composeAhead): `placements`
    // says which, `aheadRows` how many rows from the top are composed, and `entries` is set once
    // every row is.
    Layer ahead;
    int64_t aheadRows = 0;
    SDL_Texture* spare = nullptr;  // a layer's texture given up, for the next (see dropLayer)
};

// Never destroyed, as the frames are: its textures go with the renderer (see forgetFrames).
KeptLayers& layers = *new KeptLayers;

// A layer's texture given up is kept (one at most) for the next layer made:
// a fresh texture the size of the screen is zeroed a page at a time, tens of ms at 3840x2160,
// which is what the first frames of a panel over the board would wait for.
void dropLayer(Layer& layer) {
    if (layer.texture != nullptr) {
        if (layers.spare == nullptr)
            layers.spare = layer.texture;
        else
            SDL_DestroyTexture(layer.texture);
    }
    layer = Layer{};
}

// A texture the size of the screen in `format`: the spare when it fits, else a new one (the spare
// then goes first).
SDL_Texture* screenTexture(Uint32 format) {
    SDL_Texture* texture = nullptr;
    if (layers.spare != nullptr) {
        Uint32 spareFormat = 0;
        int w = 0, h = 0;
        if (SDL_QueryTexture(layers.spare, &spareFormat, nullptr, &w, &h) == 0 && spareFormat == format &&
            w == openScreen().width && h == openScreen().height)
            std::swap(texture, layers.spare);
    }
    dropSpare();
    if (texture == nullptr)
        texture = SDL_CreateTexture(openScreen().renderer, format, SDL_TEXTUREACCESS_TARGET,
                                    static_cast<int>(openScreen().width), static_cast<int>(openScreen().height));
    return texture;
}

bool insideAny(const ScreenArea& area, const std::vector<ScreenArea>& others) {
    return holeHolding(area, others) < others.size();
}

// Draws the first `count` entries of `frame` into `target` inside each of `areas`.
bool composeInto(SDL_Texture* target, const std::vector<DisplayEntry>& frame, size_t count,
                 const std::vector<ScreenArea>& areas) {
    if (SDL_SetRenderTarget(openScreen().renderer, target) != 0) return false;
    for (const ScreenArea& area : areas) {
        const SDL_Rect clip = rectOf(area);
        SDL_RenderSetClipRect(openScreen().renderer, &clip);
        drawEntries(frame, &clip, 0, count);
    }
    SDL_RenderSetClipRect(openScreen().renderer, nullptr);
    SDL_SetRenderTarget(openScreen().renderer, nullptr);
    return true;
}

// The pixels of the layer's holes read back from its texture (none for a hole where they cannot
// be read).
void readHoles(Layer& layer) {
    // The buffers are kept from hole to hole: fresh memory costs a fault a page.
    layer.holePixels.resize(layer.holes.size());
    Uint32 format = 0;
    const bool readable = SDL_QueryTexture(layer.texture, &format, nullptr, nullptr, nullptr) == 0 &&
                          blendableFormat(format) && SDL_SetRenderTarget(openScreen().renderer, layer.texture) == 0;
    for (size_t i = 0; i < layer.holes.size(); ++i) {
        const SDL_Rect rect = rectOf(layer.holes[i]);
        PixelBuffer& pixels = layer.holePixels[i];
        pixels.resize(static_cast<size_t>(rect.w) * static_cast<size_t>(rect.h) * 4);
        if (!readable || SDL_RenderReadPixels(openScreen().renderer, &rect, format, pixels.data(), rect.w * 4) != 0)
            pixels.clear();
    }
    SDL_SetRenderTarget(openScreen().renderer, nullptr);
}

// Keeps a layer holding the first entries of `frame` (which follows `before` on the window
// surface), as many as it held: the areas where they changed (a label's hover, a card turned or
// fading) are composed again in it. False when it cannot: the frame has no more entries than that,
// or the changes cover much of the screen.
bool keepLayer(Layer& layer, const std::vector<DisplayEntry>& before, const std::vector<DisplayEntry>& frame,
               const std::vector<ScreenArea>& drawn) {
    // Entries gone from inside the layer (a faded pair taken off the board), the ones above it
    // the same pictures as before: the layer goes on holding the rest, drawn again where those were.
    if (frame.size() < before.size() && before.size() - frame.size() < layer.entries) {
        const size_t entries = layer.entries - (before.size() - frame.size());
        bool sameAbove = true;
        for (size_t i = entries; sameAbove && i < frame.size(); ++i)
            sameAbove = frame[i].picture == before[i + before.size() - frame.size()].picture;
        if (sameAbove) layer.entries = entries;
    }
    if (frame.size() <= layer.entries || !coversScreen(frame)) return false;
    std::vector<Placement> now = placements(frame);
    now.resize(layer.entries);
    std::vector<ScreenArea> areas = changedAreas(layer.placements, now, openScreen().width, openScreen().height);
    // The holes are behind as well; an area of either inside a hole is drawn from there.
    std::vector<ScreenArea> behind = layer.holes;
    for (const ScreenArea& area : areas)
        if (!insideAny(area, layer.holes)) behind.push_back(area);
    int64_t changed = 0;
    for (const ScreenArea& area : behind) changed += area.width * area.height;
    if (changed * 2 > openScreen().width * openScreen().height) return false;
    // Entries of the layer that changed since the last frame are likely to change again in the
    // next (a fading pair changes in every frame): composing them into the layer would be undone a
    // frame later. Their areas get holes holding the entries below the first that changed, and
    // are composed whole once the entries stand still (the next frame that changes anything).
    size_t moving = 0;
    while (moving < layer.entries && moving < before.size() && frame[moving].sameAs(before[moving])) ++moving;
    // An area to be drawn that lies partly in a hole is drawn whole, every entry under it; when
    // such areas are much larger than the holes (a panel sliding in over a fading pair), the layer
    // is brought up to date instead, as for entries at rest.
    int64_t straddling = 0;
    for (const ScreenArea& area : drawn)
        if (overlapsAny(area, behind) && !insideAny(area, behind)) straddling += area.width * area.height;
    if (moving < layer.entries && straddling <= 2 * changed) {
        bool holesHold = behind.size() == layer.holes.size() && layer.below.size() <= moving;
        for (size_t i = 0; holesHold && i < layer.below.size(); ++i) holesHold = frame[i].placement() == layer.below[i];
        if (holesHold) return true;
        if (!composeInto(layer.texture, frame, moving, behind)) return false;
        layer.holes = std::move(behind);
        layer.below = placements(frame);
        layer.below.resize(moving);
        readHoles(layer);
        return true;
    }
    if (!behind.empty() && !composeInto(layer.texture, frame, layer.entries, behind)) return false;
    layer.placements = std::move(now);
    layer.holes.clear();
    layer.below.clear();
    return true;
}

}  // namespace

//---- For the frame ------------------------------------------------------------------------------

const Layer& baseLayer() { return layers.base; }

// Composes the first `count` entries of `frame`, which the window `surface` shows now, into the base:
// the surface is copied a strip of rows at a time, and the areas of the entries above them are
// drawn again without those. Every pixel goes through the same steps as on the surface, so the
// copy is exact. The base it replaces is kept below it. False (and no base) when it cannot be made.
bool makeBase(SDL_Surface* surface, const std::vector<DisplayEntry>& frame, size_t count) {
    SDL_Texture* texture = layers.lower.texture;
    layers.lower.texture = nullptr;
    dropLayer(layers.lower);
    std::swap(layers.lower, layers.base);
    const Uint32 format = surface->format->format;
    if (texture == nullptr) texture = screenTexture(format);
    dropSpare();
    if (texture == nullptr) return false;
    layers.base.texture = texture;
    constexpr int rowsAStrip = 64;
    const int width = static_cast<int>(openScreen().width), height = static_cast<int>(openScreen().height);
    const int pitch = width * surface->format->BytesPerPixel;
    // The window surface's own pixels go into the texture in one copy, once what was drawn there
    // has landed; through a strip read back only where they cannot be reached directly.
    const bool direct = !SDL_MUSTLOCK(surface) && surface->pixels != nullptr && surface->w == width &&
                        surface->h == height && SDL_RenderFlush(openScreen().renderer) == 0 &&
                        SDL_UpdateTexture(texture, nullptr, surface->pixels, surface->pitch) == 0;
    PixelBuffer strip;
    if (!direct) strip.resize(static_cast<size_t>(pitch) * rowsAStrip);
    bool made = true;
    for (int y = direct ? height : 0; made && y < height; y += rowsAStrip) {
        const SDL_Rect rows{0, y, width, std::min(rowsAStrip, height - y)};
        made = SDL_RenderReadPixels(openScreen().renderer, &rows, format, strip.data(), pitch) == 0 &&
               SDL_UpdateTexture(texture, &rows, strip.data(), pitch) == 0;
    }
    std::vector<Placement> above;
    for (size_t i = count; i < frame.size(); ++i) above.push_back(frame[i].placement());
    if (!made ||
        !composeInto(texture, frame, count, changedAreas({}, above, openScreen().width, openScreen().height))) {
        dropLayer(layers.base);
        return false;
    }
    layers.base.entries = count;
    layers.base.placements = placements(frame);
    layers.base.placements.resize(count);
    return true;
}

void keepBase(const std::vector<DisplayEntry>& before, const std::vector<DisplayEntry>& frame,
              const std::vector<ScreenArea>& drawn) {
    while (layers.base.entries > 0 && !keepLayer(layers.base, before, frame, drawn)) {
        dropLayer(layers.base);
        std::swap(layers.base, layers.lower);
    }
}

void composeAhead(SDL_Surface* surface, const std::vector<DisplayEntry>& ahead) {
    Layer& layer = layers.ahead;
    if (surface == nullptr || ahead.empty() || !coversScreen(ahead)) {
        dropAhead();
        return;
    }
    std::vector<Placement> wanted = placements(ahead);
    if (layer.texture == nullptr || wanted != layer.placements) {
        // Other entries: composed from the top again, in the same texture.
        SDL_Texture* texture = layer.texture;
        layer = Layer{};
        layers.aheadRows = 0;
        // Without a spare, the layer below the base gives its texture: the one drawn ahead takes
        // the base's place, and the layer below would go then anyway. A new texture would cost
        // this frame tens of ms at 3840x2160 (see dropLayer).
        if (texture == nullptr && layers.spare == nullptr && layers.lower.texture != nullptr) {
            texture = std::exchange(layers.lower.texture, nullptr);
            dropLayer(layers.lower);
        }
        if (texture == nullptr) texture = screenTexture(surface->format->format);
        if (texture == nullptr) return;
        layer.texture = texture;
        layer.placements = std::move(wanted);
    }
    if (layer.entries > 0) return;
    const int64_t height = openScreen().height;
    // A 32nd of the screen a frame (under a millisecond at 3840x2160): what is drawn ahead is known
    // for longer than that (the last pair at least fades for 32 frames), and the whole at once
    // would cost about as much as a frame has time.
    constexpr int64_t bands = 32;
    const int64_t rows = std::min((height + bands - 1) / bands, height - layers.aheadRows);
    if (!composeInto(layer.texture, ahead, ahead.size(), {{0, layers.aheadRows, openScreen().width, rows}})) {
        dropAhead();
        return;
    }
    layers.aheadRows += rows;
    if (layers.aheadRows >= height) layer.entries = ahead.size();
}

bool takeAhead(const std::vector<DisplayEntry>& frame) {
    Layer& ahead = layers.ahead;
    if (ahead.entries == 0 || ahead.entries <= layers.base.entries || frame.size() <= ahead.entries) return false;
    for (size_t i = 0; i < ahead.entries; ++i)
        if (!(frame[i].placement() == ahead.placements[i])) return false;
    dropLayer(layers.lower);
    layers.lower = std::move(layers.base);
    layers.base = std::move(ahead);
    ahead = Layer{};
    layers.aheadRows = 0;
    return true;
}

void dropAhead() {
    dropLayer(layers.ahead);
    layers.aheadRows = 0;
}

void dropBase() {
    dropLayer(layers.base);
    dropLayer(layers.lower);
}

void dropSpare() {
    if (layers.spare != nullptr) SDL_DestroyTexture(layers.spare);
    layers.spare = nullptr;
}

}  // namespace platform
