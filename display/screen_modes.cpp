// Screen modes: full screen at the desktop size, a window at one of the table's sizes, or a
// borderless window covering the desktop.
#include "display/screen_modes.h"

#include "app/log.h"
#include "app/version.h"
#include "display/display.h"
#include "platform/desktop.h"
#include "platform/screen.h"
#include "settings/settings.h"

void chooseScreenSize() {
    display.ScreenWidth = platform::desktopWidth();
    display.ScreenHeight = platform::desktopHeight();
    if (settings.GameScreen == 1)
        parseResolution(display.resolutionTable[settings.Resolution].text, display.ScreenWidth, display.ScreenHeight);
}

namespace {

// The screen is as big as the surface really is (a window manager may not give the size asked
// for); the layout is computed from that.
void logOpened(const char* label) {
    if (platform::openScreenWidth() > 0 && platform::openScreenHeight() > 0) {
        display.ScreenWidth = platform::openScreenWidth();
        display.ScreenHeight = platform::openScreenHeight();
    }
    logValue(label, "OK");
    logValue("Screenwidth:", display.ScreenWidth);
    logValue("Screenheight:", display.ScreenHeight);
}

}  // namespace

bool openGameScreen() {
    switch (settings.GameScreen) {
        case 0:
            if (platform::openFullscreen(display.ScreenWidth, display.ScreenHeight, windowTitle) &&
                platform::openDrawingSurface()) {
                logOpened("Opening screen (Fullscreen):");
            } else {
                logValue("Opening screen (Fullscreen):", "FAILED");
            }
            break;
        case 1:
        case 2: {
            const bool borderless = settings.GameScreen == 2;
            const char* label = borderless ? "Opening screen (Borderless):" : "Opening screen (Windowed):";
            if (!platform::openWindow(display.ScreenWidth, display.ScreenHeight, borderless, windowTitle)) {
                logValue(label, "FAILED");
                return false;
            }
            if (platform::openDrawingSurface())
                logOpened(label);
            else
                logValue(label, "FAILED");
            break;
        }
        default: return false;
    }
    return platform::screenIsOpen();
}
