// The software renderer's kept layers: the entries a frame begins with that stand still (or that
// the game drew ahead), composed once in a texture of the window's format (internal to platform/;
// kept_layers.cpp owns them, and frame.cpp draws from them).
#pragma once

#include <cstddef>
#include <vector>

#include "platform/damage.h"
#include "platform/frame.h"
#include "platform/image.h"

struct SDL_Surface;
struct SDL_Texture;

namespace platform {

// A frame's first entries composed in a texture of the window's format.
struct Layer {
    SDL_Texture* texture = nullptr;
    size_t entries = 0;                 // 0: holds nothing
    std::vector<Placement> placements;  // of those entries, as the texture holds them outside `holes`
    // Where entries of the layer change from frame to frame (a fading pair), the texture holds only
    // the entries below the first that changes (`below`, the background under the pair): each
    // frame draws the rest there on the window surface, over a copy of that.
    std::vector<ScreenArea> holes;
    std::vector<Placement> below;
    // Each hole's pixels read back (window format, rows of the hole's width), for the entries
    // over it to be blended on the surface in one pass (see blendOverHole); empty when not read.
    std::vector<PixelBuffer> holePixels;
};

// The base: the layer an area drawn again starts from (no entries when there is none). The one it
// grew from is kept below it (the board without the shade), to go back to when the entries above
// that go.
const Layer& baseLayer();
// Composes the first `count` entries of `frame`, which the window `surface` shows now, into a new
// base; the base it replaces is kept below it. False (and no base) when it cannot be made.
bool makeBase(SDL_Surface* surface, const std::vector<DisplayEntry>& frame, size_t count);
// The base brought from `before`, what the window surface holds, to `frame`, whose areas `drawn`
// are drawn again; or the layer below it when the base cannot be kept.
void keepBase(const std::vector<DisplayEntry>& before, const std::vector<DisplayEntry>& frame,
              const std::vector<ScreenArea>& drawn);
// Brings the layer drawn ahead a band of rows closer to holding `ahead`, the entries the frames to
// come are to begin with (the dimmed board under a panel about to come), composed as `surface`
// would show them; it starts again when they change, and goes when there are none.
void composeAhead(SDL_Surface* surface, const std::vector<DisplayEntry>& ahead);
// Once the layer drawn ahead is whole and `frame` begins with its entries, more of them than the
// base holds, it becomes the base and the base is kept below it: the areas the frame draws start
// from a copy of those entries. False when it does not.
bool takeAhead(const std::vector<DisplayEntry>& frame);
// The layer drawn ahead goes (its texture kept for the next layer made).
void dropAhead();
// Both layers go; a texture of theirs is kept for the next layer made.
void dropBase();
// The texture kept for the next layer goes too (the renderer is about to).
void dropSpare();

}  // namespace platform
