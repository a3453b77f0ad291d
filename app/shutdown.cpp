// The game's two ways out: a normal quit, and a failure shown in one message box. A failure ends
// with status 1 so scripts and launchers see it.
#include "app/shutdown.h"

#include <cstdio>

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

int endProgram(int status) {
    releaseEverything();
    return status;
}

int endWithFailure(const Failure& failure) {
    if (!failure.logLabel.empty()) logValue(failure.logLabel, "FAILED");
    platform::closeScreen();
    if (settings.GameScreen != ScreenMode::Fullscreen && platform::windowExists()) platform::closeWindow();
    showError(lookupText(failure.messageKey) + failure.detail);
    return endProgram(1);
}
