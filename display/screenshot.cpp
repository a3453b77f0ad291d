// Screenshots: the screen written as an uncompressed bitmap; the outcome is only logged, the
// player is never interrupted.
#include "display/screenshot.h"

#include "base/log.h"
#include "base/paths.h"
#include "display/display.h"
#include "platform/files.h"
#include "platform/screen.h"

std::string screenshotFileName(const platform::DateTime& when) { return screenshotFileStem(when) + ".bmp"; }

std::string screenshotFileStem(const platform::DateTime& when) {
    return "Tavimo " + platform::formatDate("%dd-%mm-%yyyy %hh-%ii-%ss", when);
}

void takeScreenshot() {
    // A second screenshot in the same second gets a file of its own ("Tavimo ... (2).bmp"). The
    // screen goes to the file a strip of rows at a time: a whole screen of pixels is never held
    // beside it, and the file takes its name only once it is complete.
    std::string path;
    const bool saved = platform::saveScreenBmp(paths.SaveTo + screenshotFileStem(platform::localDateTime()), path);
    logValue("Saving screenshot:", saved ? "OK" : "FAILED");
}
