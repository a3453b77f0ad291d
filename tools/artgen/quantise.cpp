// Reduces an RGBA picture to 256 colours with alpha (median cut), for panels that must stay small.
#include "quantise.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <unordered_map>

namespace {

// Turns a picture into a palette of at most 256 RGBA entries and one index per pixel. The visible
// pixels are counted per distinct colour, and the sorted colour list is split again and again into
// boxes, each a contiguous range of that list. The weighted mean of each box becomes a palette
// entry. Each colour is then matched to its nearest entry once, and the pixels only look up the
// result. Sorting must come before the splitting, because the boxes refer to positions in the
// list.
struct ColourCount {
    std::array<int, 4> c;
    uint64_t count;
};

// The range is half-open, and the boxes together cover the colour list without gaps or overlap.
// Splitting reorders colours only inside the box's own range, so the other boxes stay valid.
struct Box {
    size_t begin, end;  // range in the colour list
    uint64_t weight;
    int longest;  // channel with the widest spread
    int spread;
};

// Needs a range with at least one colour. Since spread starts at -1, even a single colour with
// spread 0 sets longest; on a tie the lower channel wins.
void measure(const std::vector<ColourCount>& colours, Box& box) {
    std::array<int, 4> lo{255, 255, 255, 255}, hi{0, 0, 0, 0};
    box.weight = 0;
    for (size_t i = box.begin; i < box.end; ++i) {
        for (int k = 0; k < 4; ++k) {
            lo[k] = std::min(lo[k], colours[i].c[k]);
            hi[k] = std::max(hi[k], colours[i].c[k]);
        }
        box.weight += colours[i].count;
    }
    box.spread = -1;
    for (int k = 0; k < 4; ++k) {
        int s = hi[k] - lo[k];
        if (s > box.spread) {
            box.spread = s;
            box.longest = k;
        }
    }
}

}  // namespace

// Expects four bytes per pixel in rgba, width * height pixels in all. The cast makes the product a
// size_t, so large pictures do not overflow an int.
QuantisedImage quantiseRgba(const std::vector<uint8_t>& rgba, int width, int height) {
    const size_t n = static_cast<size_t>(width) * height;
    std::unordered_map<uint32_t, uint64_t> histogram;
    for (size_t i = 0; i < n; ++i) {
        if (rgba[i * 4 + 3] == 0) continue;
        uint32_t key = (uint32_t(rgba[i * 4]) << 24) | (uint32_t(rgba[i * 4 + 1]) << 16) |
                       (uint32_t(rgba[i * 4 + 2]) << 8) | rgba[i * 4 + 3];
        ++histogram[key];
    }
    std::vector<ColourCount> colours;
    colours.reserve(histogram.size());
    for (const auto& [key, count] : histogram)
        colours.push_back({{int(key >> 24), int((key >> 16) & 255), int((key >> 8) & 255), int(key & 255)}, count});
    // A fixed order, so the result never depends on the hash table's.
    std::sort(colours.begin(), colours.end(), [](const ColourCount& a, const ColourCount& b) { return a.c < b.c; });

    // Entry 0 is full transparency; the other 255 come from the median cut.
    std::vector<Box> boxes;
    // A fully transparent picture has no colours and no boxes; the loop below then stops at once
    // and the palette keeps entry 0 alone.
    if (!colours.empty()) {
        Box all{0, colours.size(), 0, 0, 0};
        measure(colours, all);
        boxes.push_back(all);
    }
    // Also ends when no box can be split. With 255 distinct colours or fewer, each gets its own
    // box and is kept exactly.
    while (boxes.size() < 255) {
        // Split the box with the largest weighted spread.
        int best = -1;
        double bestScore = 0;
        for (size_t b = 0; b < boxes.size(); ++b) {
            if (boxes[b].end - boxes[b].begin < 2 || boxes[b].spread == 0) continue;
            // Squaring favours wide boxes: spread 40 with 300 pixels scores 480000 and beats
            // spread 20 with 1000 pixels at 400000. The cap limits the pull of very large areas.
            double score = double(boxes[b].spread) * double(boxes[b].spread) * std::min<double>(boxes[b].weight, 1e7);
            if (score > bestScore) {
                bestScore = score;
                best = int(b);
            }
        }
        if (best < 0) break;
        Box box = boxes[best];
        int k = box.longest;
        std::stable_sort(colours.begin() + box.begin, colours.begin() + box.end,
                         [k](const ColourCount& a, const ColourCount& b) { return a.c[k] < b.c[k]; });
        // The cut is near the weighted median. Counts 5, 3, 2 have half = 5, so the first colour
        // goes left and the other two right. The loop stops before the last colour, and the line
        // after it moves a cut at the start by one, so neither part is empty.
        uint64_t half = box.weight / 2, acc = 0;
        size_t cut = box.begin;
        while (cut < box.end - 1 && acc + colours[cut].count <= half) acc += colours[cut++].count;
        if (cut == box.begin) cut = box.begin + 1;
        Box a{box.begin, cut, 0, 0, 0}, b{cut, box.end, 0, 0, 0};
        measure(colours, a);
        measure(colours, b);
        boxes[best] = a;
        boxes.push_back(b);
    }

    QuantisedImage out;
    out.palette.assign(4, 0);
    for (const Box& box : boxes) {
        double sum[4] = {0, 0, 0, 0};
        for (size_t i = box.begin; i < box.end; ++i)
            for (int k = 0; k < 4; ++k) sum[k] += double(colours[i].c[k]) * double(colours[i].count);
        for (int k = 0; k < 4; ++k)
            out.palette.push_back(static_cast<uint8_t>(std::clamp(sum[k] / double(box.weight) + 0.5, 0.0, 255.0)));
    }
    const size_t entries = out.palette.size() / 4;

    // Nearest entry for every colour, then for every pixel.
    std::unordered_map<uint32_t, uint8_t> nearest;
    nearest.reserve(colours.size());
    for (const ColourCount& colour : colours) {
        long bestDistance = -1;
        size_t bestEntry = 1;
        // Starts at 1, so a visible colour never maps to the transparent entry. The search covers
        // all boxes because another box's mean can be nearer than its own. Alpha counts double: a
        // difference of 10 adds 200 there and 100 in red.
        for (size_t e = 1; e < entries; ++e) {
            long d = 0;
            for (int k = 0; k < 4; ++k) {
                long diff = long(colour.c[k]) - long(out.palette[e * 4 + k]);
                d += diff * diff * (k == 3 ? 2 : 1);
            }
            if (bestDistance < 0 || d < bestDistance) {
                bestDistance = d;
                bestEntry = e;
            }
        }
        uint32_t key = (uint32_t(colour.c[0]) << 24) | (uint32_t(colour.c[1]) << 16) | (uint32_t(colour.c[2]) << 8) |
                       uint32_t(colour.c[3]);
        nearest[key] = static_cast<uint8_t>(bestEntry);
    }
    out.indices.resize(n);
    for (size_t i = 0; i < n; ++i) {
        if (rgba[i * 4 + 3] == 0) {
            out.indices[i] = 0;
            continue;
        }
        uint32_t key = (uint32_t(rgba[i * 4]) << 24) | (uint32_t(rgba[i * 4 + 1]) << 16) |
                       (uint32_t(rgba[i * 4 + 2]) << 8) | rgba[i * 4 + 3];
        // The key must be packed as in the histogram. Each visible pixel was counted there, so the
        // lookup finds an entry.
        out.indices[i] = nearest[key];
    }
    return out;
}
