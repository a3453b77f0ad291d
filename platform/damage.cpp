// The screen areas a new display list changes.
#include "platform/damage.h"

#include <algorithm>
#include <cstddef>

namespace platform {

namespace {

// Merged when the joint rectangle wastes less than this beyond the two (a pointer's old and new
// place, a card and its shadow).
constexpr int64_t slackPixels = 64 * 64;
// Counted after merging: 24 separate areas are kept as they are, a 25th turns the whole list into
// one bounding rectangle.
constexpr size_t mostAreas = 24;

int64_t areaOf(const ScreenArea& a) { return a.width * a.height; }

ScreenArea joined(const ScreenArea& a, const ScreenArea& b) {
    const int64_t left = std::min(a.x, b.x), top = std::min(a.y, b.y);
    const int64_t right = std::max(a.x + a.width, b.x + b.width), bottom = std::max(a.y + a.height, b.y + b.height);
    return {left, top, right - left, bottom - top};
}

// Clips the placement to the screen. One that is empty or wholly outside adds nothing, so each
// listed area has a positive size and lies within the screen.
void add(std::vector<ScreenArea>& areas, const Placement& p, int64_t width, int64_t height) {
    const int64_t left = std::max<int64_t>(0, p.x), top = std::max<int64_t>(0, p.y);
    const int64_t right = std::min(width, p.x + p.width), bottom = std::min(height, p.y + p.height);
    if (left < right && top < bottom) areas.push_back({left, top, right - left, bottom - top});
}

// Two 32 x 32 areas at x 0 and x 100 in the same rows join into 132 x 32 = 4224 pixels, within
// 1024 + 1024 + 4096, so they become one.
void merge(std::vector<ScreenArea>& areas) {
    for (bool merged = true; merged;) {
        // Every join starts the scan over, because the grown rectangle may now be near one already
        // passed over. Each join removes an entry, so this ends.
        merged = false;
        for (size_t i = 0; i < areas.size() && !merged; ++i)
            for (size_t j = i + 1; j < areas.size(); ++j) {
                const ScreenArea both = joined(areas[i], areas[j]);
                if (areaOf(both) <= areaOf(areas[i]) + areaOf(areas[j]) + slackPixels) {
                    areas[i] = both;
                    areas.erase(areas.begin() + static_cast<std::ptrdiff_t>(j));
                    merged = true;
                    break;
                }
            }
    }
    if (areas.size() > mostAreas) {
        ScreenArea all = areas.front();
        for (const ScreenArea& a : areas) all = joined(all, a);
        areas.assign(1, all);
    }
}

}  // namespace

std::vector<ScreenArea> changedAreas(const std::vector<Placement>& before, const std::vector<Placement>& after,
                                     int64_t width, int64_t height) {
    // What both lists begin and end with stays; the middles are matched by their longest common
    // run of entries in order, and everything else changed.
    size_t head = 0;
    while (head < before.size() && head < after.size() && before[head] == after[head]) ++head;
    // The tail may only use what the head left. With before A A and after A, the head takes one
    // and the tail none; counting that A twice would make the unsigned m below wrap around.
    size_t tail = 0;
    while (tail < before.size() - head && tail < after.size() - head &&
           before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
        ++tail;
    const size_t n = before.size() - head - tail, m = after.size() - head - tail;
    std::vector<bool> keptBefore(n, false), keptAfter(m, false);
    // The table has one extra row and column of zeros, so the i + 1 and j + 1 reads stay inside
    // it. Its size grows with n times m, which is why the equal ends are cut off first.
    if (n > 0 && m > 0) {
        // common[i][j]: the longest common run of before[i..] and after[j..].
        std::vector<uint32_t> common((n + 1) * (m + 1), 0);
        auto at = [&](size_t i, size_t j) -> uint32_t& { return common[i * (m + 1) + j]; };
        for (size_t i = n; i-- > 0;)
            for (size_t j = m; j-- > 0;)
                at(i, j) =
                    before[head + i] == after[head + j] ? at(i + 1, j + 1) + 1 : std::max(at(i + 1, j), at(i, j + 1));
        // For A B against B A both skips promise a run of 1; the tie drops the entry of before, so
        // B is kept and A is redrawn. Entries left when either list runs out stay unkept.
        for (size_t i = 0, j = 0; i < n && j < m;) {
            if (before[head + i] == after[head + j]) {
                keptBefore[i++] = true;
                keptAfter[j++] = true;
            } else if (at(i + 1, j) >= at(i, j + 1)) {
                ++i;
            } else {
                ++j;
            }
        }
    }
    // A moved picture counts in both lists: its old place must be uncovered and its new one drawn.
    std::vector<ScreenArea> areas;
    for (size_t i = 0; i < n; ++i)
        if (!keptBefore[i]) add(areas, before[head + i], width, height);
    for (size_t j = 0; j < m; ++j)
        if (!keptAfter[j]) add(areas, after[head + j], width, height);
    merge(areas);
    return areas;
}

// Areas that only share an edge do not overlap.
bool overlapsAny(const ScreenArea& area, const std::vector<ScreenArea>& others) {
    for (const ScreenArea& other : others)
        if (area.x < other.x + other.width && other.x < area.x + area.width && area.y < other.y + other.height &&
            other.y < area.y + area.height)
            return true;
    return false;
}

// Shared edges count as inside, but one entry must hold the area alone; two covering it together
// do not. Compare the result with others.size() before indexing.
size_t holeHolding(const ScreenArea& area, const std::vector<ScreenArea>& others) {
    for (size_t i = 0; i < others.size(); ++i) {
        const ScreenArea& other = others[i];
        if (area.x >= other.x && area.y >= other.y && area.x + area.width <= other.x + other.width &&
            area.y + area.height <= other.y + other.height)
            return i;
    }
    return others.size();
}

}  // namespace platform
