// Aspect classes, board metrics and the logo's place for the screen sizes players have.
#include <gtest/gtest.h>

#include "display/display.h"
#include "display/layout.h"

using enum AspectClass;

namespace {

// One screen size with the class and board metrics expected for it. The board is 10 tiles by 6
// with gaps of 10, and each offset is half the space left over: at 1024x576 a tile of 86 makes the
// board 950 by 566, which leaves 74 and 10, so the offsets are 37 and 5.
struct LayoutCase {
    int64_t width, height, aspectClass, tileSize, offsetX, offsetY;
};

// The third column is the numeric value of an AspectClass, so reordering that enum breaks the
// table.
const LayoutCase layoutCases[] = {
    {1024, 576, 3, 86, 37, 5},
    {1280, 720, 3, 110, 45, 5},
    {1366, 768, 3, 118, 48, 5},
    {1920, 1080, 3, 170, 65, 5},
    {2048, 1152, 3, 182, 69, 5},
    {2560, 1440, 3, 230, 85, 5},
    {2880, 1620, 3, 260, 95, 5},
    {3200, 1800, 3, 290, 105, 5},
    {3840, 2160, 3, 350, 125, 5},
    {1024, 768, 1, 92, 7, 83},
    {1280, 1024, 2, 118, 5, 133},
    {1440, 960, 0, 134, 5, 53},
    {1920, 1200, 4, 182, 5, 29},
    {2048, 1080, 5, 170, 129, 5},
    {1680, 1050, 4, 158, 5, 26},
    {800, 600, 1, 70, 5, 65},
    // Ultra-wide and unusual shapes take the smaller of the two limits, so the board fits.
    {2560, 1080, 6, 170, 385, 5},
    {3440, 1440, 6, 230, 525, 5},
    {1024, 600, 7, 90, 17, 5},
};

}  // namespace

TEST(Layout, ClassesAndBoardMetrics) {
    for (const LayoutCase& c : layoutCases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        // display is a global, so it is reset to keep one size's results out of the next.
        display = Display{};
        display.ScreenWidth = c.width;
        display.ScreenHeight = c.height;
        // computeBoardLayout takes no arguments: size and class must be in display before it runs.
        display.AspectRatio = classifyAspectRatio(c.width, c.height);
        EXPECT_EQ(static_cast<int64_t>(display.AspectRatio), c.aspectClass);
        computeBoardLayout();
        EXPECT_EQ(display.TileSize, c.tileSize);
        EXPECT_EQ(display.OffsetX, c.offsetX);
        EXPECT_EQ(display.OffsetY, c.offsetY);
        // The whole board lies on the screen.
        EXPECT_LE(display.OffsetX + 9 * (display.TileSize + 10) + display.TileSize, c.width);
        // The sixth row starts five steps of tile plus gap below the first: at 1920x1080 its
        // bottom edge is 5 + 5 * 180 + 170 = 1075.
        EXPECT_LE(display.OffsetY + 5 * (display.TileSize + 10) + display.TileSize, c.height);
    }
}

TEST(Layout, ClassIsDecidedByTheTwoDecimalText) {
    EXPECT_EQ(classifyAspectRatio(1360, 768), Aspect16x9);    // 1.77
    EXPECT_EQ(classifyAspectRatio(1790, 1000), AspectOther);  // 1.79 is not 16:9
    EXPECT_EQ(aspectLogLine(Aspect16x9), "AspectRatio:  16:9");
    EXPECT_EQ(aspectLogLine(AspectWide19), "AspectRatio:  custom");
    EXPECT_EQ(aspectVariant(AspectUltraWide), "16x9");
    EXPECT_EQ(aspectVariant(Aspect16x10), "16x10");
}

// Both coordinates are half the space the logo leaves: (1920 - 950) / 2 = 485 and (1080 - 384) / 2
// = 348.
TEST(Layout, LogoRisesFromTheCentre) {
    display = Display{};
    display.ScreenWidth = 1920;
    display.ScreenHeight = 1080;
    placeLogo(950, 384);
    EXPECT_EQ(display.logoX, 485);
    EXPECT_EQ(display.logoY, 348);
    EXPECT_EQ(display.logoPercent, 50);
    EXPECT_EQ(display.logoStepY, 12);
}

// lastResolution is an index, not a count: 8 means nine entries.
TEST(Layout, ResolutionTable) {
    fillResolutionTable();
    EXPECT_EQ(display.lastResolution, 8);
    EXPECT_EQ(display.resolutionTable[0].text, "1024x576");
    EXPECT_EQ(display.resolutionTable[8].text, "3840x2160");
    int64_t w = 0, h = 0;
    parseResolution(display.resolutionTable[2].text, w, h);
    EXPECT_EQ(w, 1366);
    EXPECT_EQ(h, 768);
}
