// Display state and the resolution table.
#include "display/display.h"

#include <algorithm>
#include <cstdlib>

// Holds the one display object and turns resolution indexes into window sizes. The table has to be
// filled before a fit is tested, because the test parses the table's text and compares it with the
// desktop.
Display display;

void fillResolutionTable() {
    display.lastResolution = resolutionCount - 1;
    for (int64_t i = 0; i < resolutionCount; ++i)
        display.resolutionTable[i] = ResolutionEntry{resolutionTexts[i]};
}

void parseResolution(const std::string& text, int64_t& width, int64_t& height) {
    size_t cross = text.find('x');
    std::string before = text.substr(0, cross);
    // Without an 'x' the height text is empty and strtoll gives 0.
    std::string after = cross == std::string::npos ? std::string() : text.substr(cross + 1);
    width = std::strtoll(before.c_str(), nullptr, 10);
    height = std::strtoll(after.c_str(), nullptr, 10);
}

bool resolutionFits(int64_t resolution) {
    if (resolution < 0 || resolution > display.lastResolution) return false;
    if (display.desktopWidth <= 0 || display.desktopHeight <= 0) return true;
    int64_t width = 0, height = 0;
    parseResolution(display.resolutionTable[resolution].text, width, height);
    return width <= display.desktopWidth && height <= display.desktopHeight;
}

int64_t fittingResolution(int64_t resolution) {
    if (resolutionFits(resolution)) return resolution;
    // An index past the table starts at its last entry; a negative one skips the loop and ends at
    // 0.
    for (int64_t smaller = std::min(resolution, display.lastResolution); smaller > 0; --smaller)
        if (resolutionFits(smaller)) return smaller;
    return 0;
}
