// The game's two ways out: a normal quit, and a fatal error shown in one message box. A fatal
// error exits with status 1 so scripts and launchers see the failure.
#include "app/shutdown.h"

#include <cstdio>
#include <cstdlib>

#include "base/log.h"
#include "platform/screen.h"
#include "platform/sound.h"
#include "platform/text.h"
#include "platform/window.h"
#include "settings/settings.h"
#include "settings/strings.h"

namespace {

// The box cannot show where there is no display, so the same words also go to stderr.
void showError(const std::string& message) {
    const std::string title = std::string("Tavimo::") + lookupText("tErrorERROR");
    std::fprintf(stderr, "%s: %s\n", title.c_str(), message.c_str());
    std::fflush(stderr);
    // The box waits for the player; a termination signal must still end the game.
    platform::terminationEndsAtOnce(true);
    if (platform::terminationRequested()) return;
    platform::showMessageBox(title, message);
}

}  // namespace

void releaseEverything() {
    platform::stopAllSounds();
    platform::freeAllSounds();
    platform::closeScreen();
    platform::freeAllSprites();
    platform::freeAllFonts();
    platform::closeWindow();
    closeLog();
}

void endProgram(int status) {
    releaseEverything();
    std::exit(status);
}

void fatalStartupError(const std::string& messageKey, const std::string& detail) {
    showError(lookupText(messageKey) + detail);
    endProgram(1);
}

void fatalAssetError(const std::string& label) {
    logLine("Load asset (" + label + "):" + logPad + "FAILED");
    platform::closeScreen();
    if (settings.GameScreen != ScreenMode::Fullscreen && platform::windowExists()) platform::closeWindow();
    showError(lookupText("tErrorASSET"));
    endProgram(1);
}
