// The frame's display list, as the other screen files see it (internal to platform/; frame.cpp owns
// it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/damage.h"
#include "platform/pictures.h"

struct SDL_Rect;

namespace platform {

enum class DrawMode { Opaque, Alpha };

struct DisplayEntry {
    std::shared_ptr<Picture> picture;  // held while the frame is on the screen
    uint64_t generation = 0;
    int64_t x = 0, y = 0, width = 0, height = 0;
    DrawMode mode = DrawMode::Opaque;
    int alpha = 255;

    Placement placement() const { return {generation, x, y, width, height, static_cast<int>(mode), alpha}; }
    bool sameAs(const DisplayEntry& other) const { return placement() == other.placement(); }
};

// Whether the frame being drawn or the one on the screen shows the picture.
bool frameShows(const Picture& picture);
// What the next flip puts on the screen: the frame drawn since the last flip, or the one on the
// screen when nothing has been drawn since.
const std::vector<DisplayEntry>& frameToShow();
// Draws `frame` where the screen can be read back (and presented) from.
void renderFrame(const std::vector<DisplayEntry>& frame);
// Frames shown so far (flips, drawn again or not): the pictures' clock.
int64_t framesShown();
// When the next frame is due on the real clock (ms), less the time the last drawing took: what is
// left until then is the frame's idle time. Negative when frames are not paced.
int64_t idleUntilMs();
bool bilinearFiltering();
// A renderer was made or is about to go: the frames, the kept surface and the still layers are
// forgotten.
void forgetFrames();

//---- Drawing the entries, for the kept layers (kept_layers.cpp) too

// The frame's pictures drawn bottom to top from entry `first` up to entry `end` (all when not
// given), those outside `area` (when given) left out, into what the renderer draws into.
void drawEntries(const std::vector<DisplayEntry>& frame, const SDL_Rect* area, size_t first = 0, size_t end = SIZE_MAX);
// Whether the frame begins with an opaque picture over the whole screen (the title, the board's
// background): it then needs no clearing first, every pixel is written anyway.
bool coversScreen(const std::vector<DisplayEntry>& frame);
std::vector<Placement> placements(const std::vector<DisplayEntry>& frame);
// Whether pixels of `format` hold the colours in the order of the software renderer's textures
// (see textureFormat), four bytes each.
bool blendableFormat(uint32_t format);
SDL_Rect rectOf(const ScreenArea& area);

}  // namespace platform
