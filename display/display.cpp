// Display state and the resolution table.
#include "display/display.h"

#include <cstdlib>

Display display;

void fillResolutionTable() {
    display.lastResolution = resolutionCount - 1;
    for (int64_t i = 0; i < resolutionCount; ++i)
        display.resolutionTable[i] = ResolutionEntry{resolutionTexts[i], 0, 0, 0};
}

void parseResolution(const std::string& text, int64_t& width, int64_t& height) {
    size_t cross = text.find('x');
    std::string before = text.substr(0, cross);
    std::string after = cross == std::string::npos ? std::string() : text.substr(cross + 1);
    width = std::strtoll(before.c_str(), nullptr, 10);
    height = std::strtoll(after.c_str(), nullptr, 10);
}
