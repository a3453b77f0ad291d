// The frame's display list, as the other screen files see it (internal to platform/; frame.cpp owns
// it).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/damage.h"
#include "platform/pictures.h"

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

}  // namespace platform
