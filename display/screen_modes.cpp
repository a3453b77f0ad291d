// Screen modes: full screen at the desktop size, a window at one of the table's sizes, or a
// borderless window covering the desktop.
#include "display/screen_modes.h"

#include "base/log.h"
#include "base/version.h"
#include "display/display.h"
#include "platform/desktop.h"
#include "platform/screen.h"
#include "settings/settings.h"

void chooseScreenSize() {
    // A change of the desktop's size noticed while the old screen was open is taken in now.
    platform::remeasureDesktops();
    display.ScreenWidth = platform::desktopWidth();
    display.ScreenHeight = platform::desktopHeight();
    const bool shown = platform::desktopIsShown();
    display.desktopWidth = shown ? display.ScreenWidth : 0;
    display.desktopHeight = shown ? display.ScreenHeight : 0;
    // A window larger than the desktop would hide its lower part (the menu's Quit, the settings'
    // Apply) off the screen: the largest size that fits is used instead.
    if (settings.GameScreen == ScreenMode::Windowed) settings.Resolution = fittingResolution(settings.Resolution);
    if (settings.GameScreen == ScreenMode::Windowed) windowSizeFromSettings(display.ScreenWidth, display.ScreenHeight);
}

void windowSizeFromSettings(int64_t& width, int64_t& height) {
    parseResolution(display.resolutionTable[settings.Resolution].text, width, height);
}

namespace {

// The screen is as big as the surface really is (a window manager may not give the size asked
// for); the layout is computed from that.
void logOpened(LogLines& log, const char* label) {
    if (platform::openScreenWidth() > 0 && platform::openScreenHeight() > 0) {
        display.ScreenWidth = platform::openScreenWidth();
        display.ScreenHeight = platform::openScreenHeight();
    }
    log.value(label, "OK");
    log.value("Screenwidth:", display.ScreenWidth);
    log.value("Screenheight:", display.ScreenHeight);
}

}  // namespace

bool openGameScreen(LogLines& log) {
    switch (settings.GameScreen) {
        case ScreenMode::Fullscreen:
            if (platform::openFullscreen(display.ScreenWidth, display.ScreenHeight, windowTitle) &&
                platform::openDrawingSurface()) {
                logOpened(log, "Opening screen (Fullscreen):");
            } else {
                log.value("Opening screen (Fullscreen):", "FAILED");
            }
            break;
        case ScreenMode::Windowed:
        case ScreenMode::Borderless: {
            const bool borderless = settings.GameScreen == ScreenMode::Borderless;
            const char* label = borderless ? "Opening screen (Borderless):" : "Opening screen (Windowed):";
            if (!platform::openWindow(display.ScreenWidth, display.ScreenHeight, borderless, windowTitle)) {
                log.value(label, "FAILED");
                return false;
            }
            if (platform::openDrawingSurface())
                logOpened(log, label);
            else
                log.value(label, "FAILED");
            break;
        }
        default: return false;
    }
    return platform::screenIsOpen();
}
