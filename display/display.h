// Display state: screen size, aspect class, board metrics, the resolution table and the logo.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ResolutionEntry {
    std::string text;          // "1280x720"
};

enum class AspectClass : int64_t {
    Aspect3x2 = 0,
    Aspect4x3 = 1,
    Aspect5x4 = 2,
    Aspect16x9 = 3,
    Aspect16x10 = 4,
    AspectWide19 = 5,
    AspectUltraWide = 6,
    AspectOther = 7,
};

// The window sizes the settings screen offers, smallest first; Resolution is an index into them.
// Every panel rises from below the screen in this many frames, and sinks in as many; the logo
// rises with the main menu in the same frames.
constexpr int64_t slideFrames = 25;

constexpr int64_t resolutionCount = 9;
constexpr const char* resolutionTexts[resolutionCount] = {
    "1024x576", "1280x720", "1366x768", "1920x1080", "2048x1152", "2560x1440", "2880x1620", "3200x1800", "3840x2160"};

// Pictures are decoded after loading, when first needed or while frames wait; what was loaded is
// remembered so that a picture found not to decode later is still reported under its label.
struct LoadedPicture {
    int64_t sprite = 0;
    std::string label;
    bool fullScreen = false;  // the game cannot run without it
    bool reported = false;
};
struct PictureChecks {
    std::vector<LoadedPicture> loaded;
    int64_t failedDecodesSeen = 0;
    // Once the first picture is on screen, the pictures loaded after it are decoded at once: their
    // log line then says whether they decode, and the time is spent behind a picture already shown.
    bool decodeAtLoad = false;
};

struct Display {
    int64_t ScreenWidth = 0;
    int64_t ScreenHeight = 0;
    AspectClass AspectRatio = AspectClass::Aspect3x2;
    int64_t TileSize = 0;
    int64_t OffsetX = 0;
    int64_t OffsetY = 0;
    ResolutionEntry resolutionTable[resolutionCount];
    int64_t lastResolution = resolutionCount - 1;
    int64_t logoX = 0;
    int64_t logoY = 0;
    int64_t logoPercent = 50;
    int64_t logoStepY = 0;
    int64_t desktopWidth = 0;  // desktop 0 as last measured: what a window must fit in (0: no limit)
    int64_t desktopHeight = 0;
    PictureChecks pictureChecks;
};

// One of the game's three process-wide objects: there is one screen per process, and its size,
// layout and pictures are read by every piece of drawing, by the screen's own set-up and by the
// frame's hit tests. The display folder writes it (start-up and Apply by calling it).
extern Display display;

// Fills the resolution table, "1024x576" to "3840x2160".
void fillResolutionTable();
// Whether the window of that resolution fits on the desktop (true while the desktop is unknown).
bool resolutionFits(int64_t resolution);
// That resolution when it fits, else the largest that does (0, the smallest, when none does).
int64_t fittingResolution(int64_t resolution);
// Width and height of a resolution text such as "1366x768" (leading decimal digits of each part).
void parseResolution(const std::string& text, int64_t& width, int64_t& height);
