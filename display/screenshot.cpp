// Screenshots: grabbed into sprite 0 and written as an uncompressed bitmap; the outcome is only
// logged, the player is never interrupted.
#include "display/screenshot.h"

#include "base/log.h"
#include "base/paths.h"
#include "display/display.h"
#include "display/sprite_slots.h"
#include "platform/files.h"
#include "platform/screen.h"

std::string screenshotFileName(const platform::DateTime& when) { return screenshotFileStem(when) + ".bmp"; }

std::string screenshotFileStem(const platform::DateTime& when) {
    return "Tavimo " + platform::formatDate("%dd-%mm-%yyyy %hh-%ii-%ss", when);
}

void takeScreenshot() {
    if (platform::grabScreen(ScreenshotSprite, 0, 0, display.ScreenWidth, display.ScreenHeight) == 0) {
        logValue("Saving screenshot:", "FAILED");
        return;
    }
    // A second screenshot in the same second gets a file of its own ("Tavimo ... (2).bmp").
    std::string path;
    if (!platform::reserveNewFile(paths.SaveTo + screenshotFileStem(platform::localDateTime()), ".bmp", path)) {
        logValue("Saving screenshot:", "FAILED");
        return;
    }
    const bool saved = platform::saveSpriteBmp(ScreenshotSprite, path);
    // The grabbed screen is a whole screen of pixels: it goes once saved.
    platform::freeSprite(ScreenshotSprite);
    if (!saved) platform::removeFile(path);
    logValue("Saving screenshot:", saved ? "OK" : "FAILED");
}
