// Apply in the settings screen: music, effects and language switch over at once; a new screen
// mode or window size closes the screen and sets the display up again as start-up did.
#include "app/apply.h"

#include "app/loop.h"
#include "app/panels.h"
#include "app/run.h"
#include "audio/audio.h"
#include "base/log.h"
#include "base/paths.h"
#include "display/display.h"
#include "display/screen_modes.h"
#include "display/sprite_slots.h"
#include "platform/input.h"
#include "platform/screen.h"
#include "screens/settings_screen.h"
#include "settings/languages.h"
#include "settings/settings.h"

ScreenState applySettings(Run& run) {
    Menus& m = run.flow.menus;
    if (isOn(settings.Music) && !isOn(m.pendingMusic)) {
        if (musicIsPlaying(run.audio)) stopMusic(run.audio);
        settings.Music = m.pendingMusic;
        logValue("Music:", "OFF");
    }
    if (!isOn(settings.Music) && isOn(m.pendingMusic)) {
        startMusic(run.audio);
        settings.Music = m.pendingMusic;
        logValue("Music:", "ON");
    }
    settings.Sounds = m.pendingSounds;

    run.loop.screenReopened = false;
    if (m.pendingGameScreen != settings.GameScreen)
        run.loop.screenReopened = true;
    else if (m.pendingGameScreen == ScreenMode::Windowed && m.pendingResolution != settings.Resolution)
        run.loop.screenReopened = true;

    if (m.pendingLanguage != settings.Language) {
        settings.Language = m.pendingLanguage;
        const bool loaded = loadLanguage(paths.GameDir + languagesFileName, settings.Language);
        logValue("Load language (" + settings.Language + "):", loaded ? "OK" : "FAILED");
        if (!run.loop.screenReopened) {
            drawPanels(run, true, false);
            // The rows show the settings just applied while the panel slides out.
            highlightSettings(m, run.languages.languageList, SettingsRow::None);
        }
    }

    if (!run.loop.screenReopened) {
        m.settings.choice = 0;
        m.settings.slide = -slideFrames;
        return ScreenState::Settings;
    }

    return reopenScreen(run, m.pendingGameScreen, m.pendingResolution);
}

ScreenState reopenScreen(Run& run, ScreenMode mode, int64_t resolution) {
    const ScreenMode oldMode = settings.GameScreen;
    platform::closeScreen();
    if (hasWindow(oldMode)) platform::closeWindow();
    settings.GameScreen = mode;
    settings.Resolution = resolution;
    chooseScreenSize();
    if ((run.loop.failure = setUpDisplay(run, TitlePicture))) return ScreenState::TitleIntro;
    if (hasWindow(settings.GameScreen)) {
        platform::showWindow();
        platform::activateWindow();
    }
    platform::movePointer(display.ScreenWidth / 2, display.ScreenHeight / 2);
    // The game moved the pointer, not the player: whoever steered before still steers.
    run.loop.lastMouseX = display.ScreenWidth / 2;
    run.loop.lastMouseY = display.ScreenHeight / 2;
    // The new screen holds the pointer again, whatever the right button did to the old one.
    platform::capturePointer();
    run.loop.pointerReleased = false;
    run.loop.frameCounter = 0;
    return ScreenState::TitleIntro;
}
