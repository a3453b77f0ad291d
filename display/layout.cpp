// Aspect classes and layout: how big the cards are and where the board and the logo sit.
#include "display/layout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "display/display.h"
#include "display/sprite_slots.h"
#include "platform/screen.h"

// Turns the screen size into card size, board margins and logo position, all kept in display. The
// class decides whether width or height limits the card, and the card size then gives the margins
// that centre the board. The logo starts centred and is moved and shrunk one step per call, so
// placeLogo has to run before shrinkLogoStep, which uses the step and percentage it stored.
AspectClass classifyAspectRatio(int64_t width, int64_t height) {
    // The class is decided on the ratio written with two decimals, not with a tolerance:
    // a screen whose ratio prints as 1.79 is not 16:9.
    char text[64];
    // Rounding lets near sizes share a class: 1366x768 is 1.7786 and becomes "1.78", while
    // 1360x768 becomes "1.77", and both are 16:9. A height of 0 prints no known ratio and ends as
    // AspectOther.
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(width) / static_cast<double>(height));
    struct Known {
        const char* text;
        AspectClass aspectClass;
    };
    static const Known known[] = {{"1.50", AspectClass::Aspect3x2},       {"1.33", AspectClass::Aspect4x3},
                                  {"1.25", AspectClass::Aspect5x4},       {"1.77", AspectClass::Aspect16x9},
                                  {"1.78", AspectClass::Aspect16x9},      {"1.60", AspectClass::Aspect16x10},
                                  {"1.89", AspectClass::AspectWide19},    {"1.90", AspectClass::AspectWide19},
                                  {"2.37", AspectClass::AspectUltraWide}, {"2.38", AspectClass::AspectUltraWide},
                                  {"2.39", AspectClass::AspectUltraWide}};
    for (const Known& k : known)
        if (std::string(text) == k.text) return k.aspectClass;
    return AspectClass::AspectOther;
}

void computeBoardLayout() {
    display.AspectRatio = classifyAspectRatio(display.ScreenWidth, display.ScreenHeight);
    // Each of the ten columns takes a card plus a 10 pixel gap, hence the 100; the six rows
    // likewise take 60. At 1920x1080 the limits are 182 and 170, so the 16:9 class uses 170.
    const int64_t widthLimited = (display.ScreenWidth - 100) / 10;
    const int64_t heightLimited = (display.ScreenHeight - 60) / 6;
    switch (display.AspectRatio) {
        case AspectClass::Aspect3x2:
        case AspectClass::Aspect4x3:
        case AspectClass::Aspect5x4:
        case AspectClass::Aspect16x10: display.TileSize = widthLimited; break;
        case AspectClass::Aspect16x9:
        case AspectClass::AspectWide19: display.TileSize = heightLimited; break;
        default:
            // Ultra-wide and unusual shapes: whichever limit gives the smaller card, so the
            // whole board always fits.
            display.TileSize = std::min(widthLimited, heightLimited);
            break;
    }
    // The outermost gap is counted but not drawn, so half of it, 5, is added back. With 170 pixel
    // cards on 1920x1080 this gives 60 + 5 = 65 pixels on both sides, and 5 above and below.
    display.OffsetX = (display.ScreenWidth - (display.TileSize + 10) * 10) / 2 + 5;
    display.OffsetY = (display.ScreenHeight - (display.TileSize + 10) * 6) / 2 + 5;
}

void placeLogo(int64_t logoWidth, int64_t logoHeight) {
    display.logoX = display.ScreenWidth / 2 - logoWidth / 2;
    display.logoY = display.ScreenHeight / 2 - logoHeight / 2;
    display.logoPercent = 50;
    // Rises from the centre to 5 % of the screen height while the main menu slides in.
    const double step = (static_cast<double>(display.logoY) - 0.05 * static_cast<double>(display.ScreenHeight) + 0.0) /
                        static_cast<double>(slideFrames);
    // Whole pixels per step: on a 1080 high screen a 200 high logo starts at 440, and (440 - 54) /
    // 25 = 15.44 becomes 15.
    display.logoStepY = static_cast<int64_t>(std::nearbyint(step));
}

bool shrinkLogoStep() {
    // From 50 down to 25 takes 25 steps, the same number as slideFrames, so the logo stops with
    // the menu.
    if (display.logoPercent == 25) return false;
    display.logoPercent -= 1;
    display.logoY -= display.logoStepY;
    platform::resetZoom(Logo);
    const double w = static_cast<double>(platform::spriteWidth(Logo));
    const double h = static_cast<double>(platform::spriteHeight(Logo));
    const int64_t width = display.ScreenWidth / 100 * display.logoPercent;
    const double height =
        static_cast<double>(display.logoPercent) * (static_cast<double>(display.ScreenWidth) / 100.0) * h / w;
    const int64_t zoomedWidth = w > 0 ? width : 0;
    platform::zoomSprite(Logo, zoomedWidth, static_cast<int64_t>(std::nearbyint(static_cast<float>(height))));
    // Read after zooming, since centring needs the new width.
    display.logoX = display.ScreenWidth / 2 - platform::spriteWidth(Logo) / 2;
    return true;
}

std::string aspectLogLine(AspectClass aspectClass) {
    switch (aspectClass) {
        case AspectClass::Aspect3x2: return "AspectRatio:  3:2";
        case AspectClass::Aspect4x3: return "AspectRatio:  4:3";
        case AspectClass::Aspect5x4: return "AspectRatio:  5:4";
        case AspectClass::Aspect16x9: return "AspectRatio:  16:9";
        case AspectClass::Aspect16x10: return "AspectRatio:  16:10";
        // Both wide classes are logged as custom too, although aspectVariant gives them the 16x9
        // pictures.
        default: return "AspectRatio:  custom";
    }
}

std::string aspectVariant(AspectClass aspectClass) {
    switch (aspectClass) {
        case AspectClass::Aspect3x2: return "3x2";
        case AspectClass::Aspect4x3: return "4x3";
        case AspectClass::Aspect5x4: return "5x4";
        case AspectClass::Aspect16x10: return "16x10";
        default: return "16x9";  // 16:9 and every wider or unusual shape
    }
}
