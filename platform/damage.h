// What changes on the screen from one frame to the next: the display list's entries compared in
// order, and the screen areas that must be drawn again (internal to platform/).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

// Where and how one picture is drawn: equal placements of the same pixels draw the same pixels.
struct Placement {
    uint64_t generation = 0;  // of the pixels drawn
    int64_t x = 0, y = 0, width = 0, height = 0;
    int mode = 0;
    int alpha = 255;
    bool operator==(const Placement&) const = default;
};

struct ScreenArea {
    int64_t x = 0, y = 0, width = 0, height = 0;
};

// The areas of a screen of `width` x `height` whose pixels may differ between drawing `before`
// and drawing `after`, each list bottom to top. The entries both lists hold in the same order keep
// their pixels; the area of every other entry, of either list, is drawn again. Areas that touch or
// nearly so are merged, and a great many become one.
std::vector<ScreenArea> changedAreas(const std::vector<Placement>& before, const std::vector<Placement>& after,
                                     int64_t width, int64_t height);

// Whether `area` overlaps any of `others`.
bool overlapsAny(const ScreenArea& area, const std::vector<ScreenArea>& others);
// The first of `others` that `area` lies inside, others.size() when none.
size_t holeHolding(const ScreenArea& area, const std::vector<ScreenArea>& others);

}  // namespace platform
