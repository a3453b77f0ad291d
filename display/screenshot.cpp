// Screenshots: grabbed into sprite 0 and written as an uncompressed bitmap; the outcome is only
// logged, the player is never interrupted.
#include "display/screenshot.h"

#include "base/log.h"
#include "base/paths.h"
#include "display/display.h"
#include "display/sprite_slots.h"
#include "platform/screen.h"

std::string screenshotFileName(const platform::DateTime& when) {
    return "Tavimo " + platform::formatDate("%dd-%mm-%yyyy %hh-%ii-%ss", when) + ".bmp";
}

void takeScreenshot() {
    if (platform::grabScreen(ScreenshotSprite, 0, 0, display.ScreenWidth, display.ScreenHeight) == 0) {
        logValue("Saving screenshot:", "FAILED");
        return;
    }
    const std::string path = paths.SaveTo + screenshotFileName(platform::localDateTime());
    logValue("Saving screenshot:", platform::saveSpriteBmp(ScreenshotSprite, path) ? "OK" : "FAILED");
}
