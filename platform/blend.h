// A picture blended over the frame with an extra alpha, the game's own exact loop (SDL's general
// blitter is several times slower at it).
#pragma once

#include <cstdint>

namespace platform {

// Blends `width` x `height` pixels of `source` (alpha in the top byte, straight colour, the same
// order of colours as `target`) into `target` with the extra alpha `extra`: with a the source's
// alpha times extra / 255, every channel becomes (source * a + target * (255 - a)) / 255, both
// divisions rounded to the nearest. The target's top byte gets a + top * (255 - a) / 255, its
// covered share. Pitches are in pixels.
void blendPixels(const uint32_t* source, int64_t sourcePitch, uint32_t* target, int64_t targetPitch, int64_t width,
                 int64_t height, int extra);

}  // namespace platform
