// The menu panels' machinery: every panel rises from below the screen in 25 steps, rests while its
// buttons are used, and sinks in 25 steps before its state is left, so it always comes to rest
// exactly where its draw procedure placed it.
#include "app/panels.h"

#include "app/loop.h"
#include "audio/audio.h"
#include "display/apply.h"
#include "display/display.h"
#include "game/board.h"
#include "game/game.h"
#include "game/pause.h"
#include "screens/screens.h"
#include "settings/languages.h"
#include "settings/settings.h"

namespace {

constexpr int64_t slideFrames = 25;

// One slide step: up while the counter is positive, down while it is negative. Returns true when a
// slide-out has just ended.
bool slideStep(int64_t& counter, int64_t& panelY, int64_t step, MenuButton* buttons, int64_t movedButtons) {
    if (counter > 0) {
        panelY -= step;
        for (int64_t i = 1; i <= movedButtons; ++i) buttons[i].y -= step;
        counter -= 1;
        return false;
    }
    if (counter < 0) {
        panelY += step;
        for (int64_t i = 1; i <= movedButtons; ++i) buttons[i].y += step;
        counter += 1;
        return counter == 0;
    }
    return false;
}

void backToMainMenu() {
    menus.mainMenuSlide = slideFrames;
    menus.mainMenuChoice = 0;
    highlightMainMenu(0);
    loop.screenState = MainMenu;
}

// The first button, in index order, whose hit box holds the point; 0 for none.
int64_t hitButton(const MenuButton* buttons, int64_t count, int64_t px, int64_t py) {
    for (int64_t i = 1; i <= count; ++i) {
        if (hitsButton(buttons[i], px, py)) return i;
    }
    return 0;
}

// Hover over a menu whose buttons light up: the highlight changes only when the button does.
void hoverHighlighted(int64_t& choice, const MenuButton* buttons, int64_t count, int64_t px, int64_t py,
                      void (*highlight)(int64_t)) {
    const int64_t j = hitButton(buttons, count, px, py);
    if (j != 0 && choice != j) {
        choice = j;
        highlight(j);
    } else if (j == 0 && choice != 0) {
        choice = 0;
        highlight(0);
    }
}

void hoverSettings(int64_t px, int64_t py) {
    int64_t& choice = menus.settingsChoice;
    const int64_t j = hitButton(menus.settingsButtons, 7, px, py);
    const bool resolutionLive = menus.pendingGameScreen == 1;
    if ((j >= 1 && j <= 4) || (j == 5 && resolutionLive)) {
        if (choice != j) {
            choice = j;
            highlightSettings(j);
        }
    } else if (j == 5) {
        // The resolution row is inert unless the pending mode is windowed.
        if (choice >= 1 && choice <= 4) highlightSettings(0);
        choice = 0;
    } else if (j == 6 || j == 7) {
        choice = j;
    } else {
        if (choice >= 1 && choice <= 5) highlightSettings(0);
        choice = 0;
    }
}

void clickSettings() {
    Menus& m = menus;
    switch (m.settingsChoice) {
        case 1:
            // With no language installed the row has nothing to switch to.
            if (languageCount() == 0) return;
            if (!nextLanguage()) firstLanguage();
            m.pendingLanguage = currentLanguageCode();
            break;
        case 2: m.pendingMusic = m.pendingMusic == 1 ? 0 : 1; break;
        case 3: m.pendingSounds = m.pendingSounds == 1 ? 0 : 1; break;
        case 4: m.pendingGameScreen = m.pendingGameScreen >= 2 ? 0 : m.pendingGameScreen + 1; break;
        case 5:
            m.pendingResolution = m.pendingResolution >= display.lastResolution ? 0 : m.pendingResolution + 1;
            break;
        case 6: applySettings(); return;
        case 7:
            m.settingsChoice = 0;
            m.settingsSlide = -slideFrames;
            return;
        default: return;
    }
    highlightSettings(m.settingsChoice);
}

//---- Exit actions: what happens when a panel has slid out ---------------------------------------

void exitMainMenu() {
    Menus& m = menus;
    switch (m.mainMenuChoice) {
        case 1: dealBoard(); break;
        case 2: enterSettings(); break;
        case 3:
            m.helpSlide = slideFrames;
            loop.screenState = Help;
            break;
        case 4:
            m.creditsSlide = slideFrames;
            loop.screenState = Credits;
            break;
        case 5:
            m.quitChoice = 0;
            m.quitSlide = slideFrames;
            loop.screenState = QuitConfirm;
            break;
        default: break;
    }
    m.mainMenuChoice = 0;
}

void exitInGameMenu() {
    Menus& m = menus;
    switch (m.inGameMenuChoice) {
        case 1:
            m.inGameMenuChoice = 0;
            endGamePause(PauseForMenu);
            loop.screenState = Playing;
            break;
        case 2:
            m.inGameMenuChoice = 0;
            dealBoard();
            break;
        case 3:
            m.inGameQuitSlide = slideFrames;
            loop.screenState = InGameQuitConfirm;
            break;
        default: break;
    }
}

void exitInGameQuitConfirm() {
    Menus& m = menus;
    if (m.leaveGame == 0) {
        m.inGameMenuSlide = slideFrames;
        m.inGameMenuChoice = 0;
        highlightInGameMenu(0);
        loop.screenState = InGameMenu;
    } else {
        backToMainMenu();
    }
}

void exitFinished() {
    switch (menus.finishedChoice) {
        case 1:
            dealBoard();
            if (settings.Music == 1) startMusic();
            break;
        case 2:
            if (settings.Music == 1) startMusic();
            backToMainMenu();
            break;
        default: break;
    }
}

}  // namespace

void enterSettings() {
    Menus& m = menus;
    m.settingsChoice = 0;
    findLanguageIndex(settings.Language);
    m.pendingLanguage = settings.Language;
    m.pendingMusic = settings.Music;
    m.pendingSounds = settings.Sounds;
    m.pendingGameScreen = settings.GameScreen;
    m.pendingResolution = settings.Resolution;
    highlightSettings(0);
    m.settingsSlide = slideFrames;
    loop.screenState = Settings;
}

void advancePanels() {
    Menus& m = menus;
    if (loop.screenState == MainMenu &&
        slideStep(m.mainMenuSlide, m.mainMenuPanelY, m.mainMenuSlideStep, m.mainMenuButtons, 5)) {
        exitMainMenu();
    }
    if (loop.screenState == Settings &&
        slideStep(m.settingsSlide, m.settingsPanelY, m.settingsSlideStep, m.settingsButtons, 5)) {
        backToMainMenu();
    }
    if (loop.screenState == Help && slideStep(m.helpSlide, m.helpPanelY, m.helpSlideStep, m.helpButtons, 0)) {
        backToMainMenu();
    }
    if (loop.screenState == Credits &&
        slideStep(m.creditsSlide, m.creditsPanelY, m.creditsSlideStep, m.creditsButtons, 0)) {
        backToMainMenu();
    }
    if (loop.screenState == QuitConfirm && slideStep(m.quitSlide, m.quitPanelY, m.quitSlideStep, m.quitButtons, 0)) {
        backToMainMenu();
    }
    if (loop.screenState == InGameQuitConfirm &&
        slideStep(m.inGameQuitSlide, m.inGameQuitPanelY, m.inGameQuitSlideStep, m.inGameQuitButtons, 0)) {
        exitInGameQuitConfirm();
    }
    if (loop.screenState == InGameMenu &&
        slideStep(m.inGameMenuSlide, m.inGameMenuPanelY, m.inGameMenuSlideStep, m.inGameMenuButtons, 3)) {
        exitInGameMenu();
    }
    if (loop.screenState == Finished &&
        slideStep(m.finishedSlide, m.finishedPanelY, m.finishedSlideStep, m.finishedButtons, 2)) {
        exitFinished();
    }
}

void updateHover(int64_t px, int64_t py) {
    Menus& m = menus;
    switch (loop.screenState) {
        case MainMenu:
            if (m.mainMenuSlide == 0)
                hoverHighlighted(m.mainMenuChoice, m.mainMenuButtons, 5, px, py, highlightMainMenu);
            break;
        case InGameMenu:
            if (m.inGameMenuSlide == 0)
                hoverHighlighted(m.inGameMenuChoice, m.inGameMenuButtons, 3, px, py, highlightInGameMenu);
            break;
        case Finished:
            if (m.finishedSlide == 0)
                hoverHighlighted(m.finishedChoice, m.finishedButtons, 2, px, py, highlightFinished);
            break;
        case QuitConfirm:
            if (m.quitSlide == 0) m.quitChoice = hitButton(m.quitButtons, 2, px, py);
            break;
        case InGameQuitConfirm:
            if (m.inGameQuitSlide == 0) m.inGameQuitChoice = hitButton(m.inGameQuitButtons, 2, px, py);
            break;
        case Settings:
            if (m.settingsSlide == 0) hoverSettings(px, py);
            break;
        default: break;
    }
}

void dispatchClick(int64_t px, int64_t py) {
    Menus& m = menus;
    switch (loop.screenState) {
        case MainMenu:
            if (m.mainMenuSlide == 0 && m.mainMenuChoice > 0) m.mainMenuSlide = -slideFrames;
            break;
        case Settings:
            // The choice keeps its value while the panel slides; a click then does nothing.
            if (m.settingsSlide == 0) clickSettings();
            break;
        case Help:
            if (m.helpSlide == 0 && hitsButton(m.helpButtons[1], px, py)) m.helpSlide = -slideFrames;
            break;
        case Credits:
            if (m.creditsSlide == 0 && hitsButton(m.creditsButtons[1], px, py)) m.creditsSlide = -slideFrames;
            break;
        case QuitConfirm:
            if (m.quitSlide != 0) break;
            if (m.quitChoice == 1) loop.quitRequested = 1;
            if (m.quitChoice == 2) m.quitSlide = -slideFrames;
            break;
        case InGameMenu:
            if (m.inGameMenuSlide == 0 && m.inGameMenuChoice > 0) m.inGameMenuSlide = -slideFrames;
            break;
        case InGameQuitConfirm:
            if (m.inGameQuitSlide != 0) break;
            if (m.inGameQuitChoice == 1) {
                board.gameActive = 0;
                m.leaveGame = 1;
                m.inGameQuitSlide = -slideFrames;
            } else if (m.inGameQuitChoice == 2) {
                m.leaveGame = 0;
                m.inGameQuitSlide = -slideFrames;
            }
            break;
        case Finished:
            if (m.finishedSlide == 0 && m.finishedChoice > 0) m.finishedSlide = -slideFrames;
            break;
        case Playing: clickBoard(px, py); break;
        default: break;
    }
}

void dispatchEscape() {
    Menus& m = menus;
    switch (loop.screenState) {
        case Playing:
            startGamePause(PauseForMenu);
            m.inGameMenuSlide = slideFrames;
            m.inGameMenuChoice = 0;
            highlightInGameMenu(0);
            loop.screenState = InGameMenu;
            break;
        case MainMenu: loop.quitRequested = 1; break;
        case Finished:
            // Straight back to the main menu, without sliding the finished panel out.
            if (settings.Music == 1) startMusic();
            backToMainMenu();
            break;
        case InGameMenu:
            if (m.inGameMenuSlide == 0) {
                m.inGameMenuChoice = 1;
                m.inGameMenuSlide = -slideFrames;
            }
            break;
        case Settings:
            if (m.settingsSlide == 0) {
                m.settingsChoice = 0;
                m.settingsSlide = -slideFrames;
            }
            break;
        case InGameQuitConfirm:
            if (m.inGameQuitSlide == 0) {
                m.leaveGame = 0;
                m.inGameQuitSlide = -slideFrames;
            }
            break;
        case QuitConfirm:
            if (m.quitSlide == 0) m.quitSlide = -slideFrames;
            break;
        case Help:
            if (m.helpSlide == 0) m.helpSlide = -slideFrames;
            break;
        case Credits:
            if (m.creditsSlide == 0) m.creditsSlide = -slideFrames;
            break;
        default: break;
    }
}
