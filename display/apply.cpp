// Apply in the settings screen: music, effects and language switch over at once; a new screen
// mode or window size closes the screen and sets the display up again as start-up did.
#include "display/apply.h"

#include "app/game.h"
#include "app/log.h"
#include "app/loop.h"
#include "app/paths.h"
#include "app/shutdown.h"
#include "audio/audio.h"
#include "display/display.h"
#include "display/screen_modes.h"
#include "display/sprite_slots.h"
#include "platform/input.h"
#include "platform/screen.h"
#include "screens/screens.h"
#include "settings/languages.h"
#include "settings/settings.h"

// Compares the pending values in menus with the stored settings and acts on the differences. The
// language is handled before the screen, because the function then either returns with the screen
// kept or closes and rebuilds it.
void applySettings() {
    Menus& m = menus;
    if (settings.Music == 1 && m.pendingMusic == 0) {
        if (musicIsPlaying()) stopMusic();
        settings.Music = m.pendingMusic;
        logValue("Music:", "OFF");
    }
    if (settings.Music == 0 && m.pendingMusic == 1) {
        startMusic();
        settings.Music = m.pendingMusic;
        logValue("Music:", "ON");
    }
    // A plain copy is enough, since playEffect reads this switch each time.
    settings.Sounds = m.pendingSounds;

    // A new resolution counts only while mode 1 stays selected. With mode 2 kept and another
    // resolution pending, the flag stays 0 and settings.Resolution keeps its old value.
    display.screenReopened = 0;
    if (m.pendingGameScreen != settings.GameScreen)
        display.screenReopened = 1;
    else if (m.pendingGameScreen == 1 && m.pendingResolution != settings.Resolution)
        display.screenReopened = 1;

    if (m.pendingLanguage != settings.Language) {
        // Stored before loading; nothing here puts the old language back when the load fails.
        settings.Language = m.pendingLanguage;
        const bool loaded = loadLanguage(paths.GameDir + "Tavimo.languages", settings.Language);
        logValue("Load language (" + settings.Language + "):", loaded ? "OK" : "FAILED");
        if (display.screenReopened == 0) {
            drawMainMenu();
            // The main menu rests under the settings, so its new hit edges are made absolute
            // at once.
            const int64_t restingY = m.mainMenuPanelY - 25 * m.mainMenuSlideStep;
            // With mainMenuPanelY 300 and mainMenuSlideStep 40, restingY is 300 - 1000 = -700, so
            // a top of 120 becomes -580. The shift is added to the edges, so run it just once
            // after each drawMainMenu.
            for (int64_t i = 1; i <= 5; ++i) {
                m.mainMenuButtons[i].top += restingY;
                m.mainMenuButtons[i].bottom += restingY;
            }
            drawInGameMenu();
            drawCredits();
            drawHelp();
            drawQuitConfirm();
            drawFinished(1);
            drawSettings(0);
        }
    }

    if (display.screenReopened == 0) {
        m.settingsChoice = 0;
        m.settingsSlide = -25;
        return;
    }

    const int64_t oldMode = settings.GameScreen;
    platform::closeScreen();
    // Goes by the mode being left, so the new mode is stored only after closing.
    if (oldMode == 1 || oldMode == 2) platform::closeWindow();
    settings.GameScreen = m.pendingGameScreen;
    settings.Resolution = m.pendingResolution;
    chooseScreenSize();
    setUpDisplay(TitlePicture);
    if (settings.GameScreen == 1 || settings.GameScreen == 2) {
        platform::showWindow();
        platform::activateWindow();
    }
    platform::movePointer(display.ScreenWidth / 2, display.ScreenHeight / 2);
    // The game goes on from the title intro at frame 0, not from the settings.
    loop.frameCounter = 0;
    loop.screenState = TitleIntro;
}
