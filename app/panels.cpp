// The menu panels' machinery: every panel rises from below the screen in 25 steps, rests while its
// buttons are used, and sinks in 25 steps before its state is left, so it always comes to rest
// exactly where its draw procedure placed it.
#include "app/panels.h"

#include "app/apply.h"
#include "app/loop.h"
#include "audio/audio.h"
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
    loop.screenState = ScreenState::MainMenu;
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

// Rows light up under the pointer, the resolution row only while the pending mode is windowed
// (it is inert otherwise); the two icons are chosen without lighting up.
void hoverSettings(int64_t px, int64_t py) {
    using enum SettingsRow;
    int64_t& choice = menus.settingsChoice;
    const auto hit = static_cast<SettingsRow>(hitButton(menus.settingsButtons, 7, px, py));
    const auto chosen = static_cast<SettingsRow>(choice);
    const bool resolutionLive = menus.pendingGameScreen == ScreenMode::Windowed;
    if ((hit >= Language && hit <= GameScreen) || (hit == Resolution && resolutionLive)) {
        if (chosen != hit) {
            choice = static_cast<int64_t>(hit);
            highlightSettings(hit);
        }
    } else if (hit == Resolution) {
        if (chosen >= Language && chosen <= GameScreen) highlightSettings(None);
        choice = 0;
    } else if (hit == Apply || hit == Back) {
        choice = static_cast<int64_t>(hit);
    } else {
        if (chosen >= Language && chosen <= Resolution) highlightSettings(None);
        choice = 0;
    }
}

void clickSettings() {
    Menus& m = menus;
    const auto row = static_cast<SettingsRow>(m.settingsChoice);
    switch (row) {
        case SettingsRow::Language:
            // With no language installed the row has nothing to switch to.
            if (languageCount() == 0) return;
            if (!nextLanguage()) firstLanguage();
            m.pendingLanguage = currentLanguageCode();
            break;
        case SettingsRow::Music: m.pendingMusic = isOn(m.pendingMusic) ? 0 : 1; break;
        case SettingsRow::Sounds: m.pendingSounds = isOn(m.pendingSounds) ? 0 : 1; break;
        case SettingsRow::GameScreen: m.pendingGameScreen = nextScreenMode(m.pendingGameScreen); break;
        case SettingsRow::Resolution:
            m.pendingResolution = m.pendingResolution >= display.lastResolution ? 0 : m.pendingResolution + 1;
            break;
        case SettingsRow::Apply: applySettings(); return;
        case SettingsRow::Back:
            m.settingsChoice = 0;
            m.settingsSlide = -slideFrames;
            return;
        default: return;
    }
    highlightSettings(row);
}

//---- Exit actions: what happens when a panel has slid out ---------------------------------------

void exitMainMenu() {
    Menus& m = menus;
    switch (m.mainMenuChoice) {
        case 1: dealBoard(); break;
        case 2: enterSettings(); break;
        case 3:
            m.helpSlide = slideFrames;
            loop.screenState = ScreenState::Help;
            break;
        case 4:
            m.creditsSlide = slideFrames;
            loop.screenState = ScreenState::Credits;
            break;
        case 5:
            m.quitChoice = 0;
            m.quitSlide = slideFrames;
            loop.screenState = ScreenState::QuitConfirm;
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
            endGamePause(PauseReason::Menu);
            loop.screenState = ScreenState::Playing;
            break;
        case 2:
            m.inGameMenuChoice = 0;
            dealBoard();
            break;
        case 3:
            m.inGameQuitSlide = slideFrames;
            loop.screenState = ScreenState::InGameQuitConfirm;
            break;
        default: break;
    }
}

void exitInGameQuitConfirm() {
    Menus& m = menus;
    if (!m.leaveGame) {
        m.inGameMenuSlide = slideFrames;
        m.inGameMenuChoice = 0;
        highlightInGameMenu(0);
        loop.screenState = ScreenState::InGameMenu;
    } else {
        backToMainMenu();
    }
}

void exitFinished() {
    switch (menus.finishedChoice) {
        case 1:
            dealBoard();
            if (isOn(settings.Music)) startMusic();
            break;
        case 2:
            if (isOn(settings.Music)) startMusic();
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
    highlightSettings(SettingsRow::None);
    m.settingsSlide = slideFrames;
    loop.screenState = ScreenState::Settings;
}

void advancePanels() {
    Menus& m = menus;
    if (loop.screenState == ScreenState::MainMenu &&
        slideStep(m.mainMenuSlide, m.mainMenuPanelY, m.mainMenuSlideStep, m.mainMenuButtons, 5)) {
        exitMainMenu();
    }
    if (loop.screenState == ScreenState::Settings &&
        slideStep(m.settingsSlide, m.settingsPanelY, m.settingsSlideStep, m.settingsButtons, 5)) {
        backToMainMenu();
    }
    if (loop.screenState == ScreenState::Help &&
        slideStep(m.helpSlide, m.helpPanelY, m.helpSlideStep, m.helpButtons, 0)) {
        backToMainMenu();
    }
    if (loop.screenState == ScreenState::Credits &&
        slideStep(m.creditsSlide, m.creditsPanelY, m.creditsSlideStep, m.creditsButtons, 0)) {
        backToMainMenu();
    }
    if (loop.screenState == ScreenState::QuitConfirm &&
        slideStep(m.quitSlide, m.quitPanelY, m.quitSlideStep, m.quitButtons, 0)) {
        backToMainMenu();
    }
    if (loop.screenState == ScreenState::InGameQuitConfirm &&
        slideStep(m.inGameQuitSlide, m.inGameQuitPanelY, m.inGameQuitSlideStep, m.inGameQuitButtons, 0)) {
        exitInGameQuitConfirm();
    }
    if (loop.screenState == ScreenState::InGameMenu &&
        slideStep(m.inGameMenuSlide, m.inGameMenuPanelY, m.inGameMenuSlideStep, m.inGameMenuButtons, 3)) {
        exitInGameMenu();
    }
    if (loop.screenState == ScreenState::Finished &&
        slideStep(m.finishedSlide, m.finishedPanelY, m.finishedSlideStep, m.finishedButtons, 2)) {
        exitFinished();
    }
}

void updateHover(int64_t px, int64_t py) {
    Menus& m = menus;
    switch (loop.screenState) {
        case ScreenState::MainMenu:
            if (m.mainMenuSlide == 0)
                hoverHighlighted(m.mainMenuChoice, m.mainMenuButtons, 5, px, py, highlightMainMenu);
            break;
        case ScreenState::InGameMenu:
            if (m.inGameMenuSlide == 0)
                hoverHighlighted(m.inGameMenuChoice, m.inGameMenuButtons, 3, px, py, highlightInGameMenu);
            break;
        case ScreenState::Finished:
            if (m.finishedSlide == 0)
                hoverHighlighted(m.finishedChoice, m.finishedButtons, 2, px, py, highlightFinished);
            break;
        case ScreenState::QuitConfirm:
            if (m.quitSlide == 0) m.quitChoice = hitButton(m.quitButtons, 2, px, py);
            break;
        case ScreenState::InGameQuitConfirm:
            if (m.inGameQuitSlide == 0) m.inGameQuitChoice = hitButton(m.inGameQuitButtons, 2, px, py);
            break;
        case ScreenState::Settings:
            if (m.settingsSlide == 0) hoverSettings(px, py);
            break;
        default: break;
    }
}

void dispatchClick(int64_t px, int64_t py) {
    Menus& m = menus;
    switch (loop.screenState) {
        case ScreenState::MainMenu:
            if (m.mainMenuSlide == 0 && m.mainMenuChoice > 0) m.mainMenuSlide = -slideFrames;
            break;
        case ScreenState::Settings:
            // The choice keeps its value while the panel slides; a click then does nothing.
            if (m.settingsSlide == 0) clickSettings();
            break;
        case ScreenState::Help:
            if (m.helpSlide == 0 && hitsButton(m.helpButtons[1], px, py)) m.helpSlide = -slideFrames;
            break;
        case ScreenState::Credits:
            if (m.creditsSlide == 0 && hitsButton(m.creditsButtons[1], px, py)) m.creditsSlide = -slideFrames;
            break;
        case ScreenState::QuitConfirm:
            if (m.quitSlide != 0) break;
            if (m.quitChoice == 1) loop.quitRequested = true;
            if (m.quitChoice == 2) m.quitSlide = -slideFrames;
            break;
        case ScreenState::InGameMenu:
            if (m.inGameMenuSlide == 0 && m.inGameMenuChoice > 0) m.inGameMenuSlide = -slideFrames;
            break;
        case ScreenState::InGameQuitConfirm:
            if (m.inGameQuitSlide != 0) break;
            if (m.inGameQuitChoice == 1) {
                board.gameActive = false;
                m.leaveGame = true;
                m.inGameQuitSlide = -slideFrames;
            } else if (m.inGameQuitChoice == 2) {
                m.leaveGame = false;
                m.inGameQuitSlide = -slideFrames;
            }
            break;
        case ScreenState::Finished:
            if (m.finishedSlide == 0 && m.finishedChoice > 0) m.finishedSlide = -slideFrames;
            break;
        case ScreenState::Playing: clickBoard(px, py); break;
        default: break;
    }
}

void dispatchEscape() {
    Menus& m = menus;
    switch (loop.screenState) {
        case ScreenState::Playing:
            startGamePause(PauseReason::Menu);
            m.inGameMenuSlide = slideFrames;
            m.inGameMenuChoice = 0;
            highlightInGameMenu(0);
            loop.screenState = ScreenState::InGameMenu;
            break;
        case ScreenState::MainMenu: loop.quitRequested = true; break;
        case ScreenState::Finished:
            // Straight back to the main menu, without sliding the finished panel out.
            if (isOn(settings.Music)) startMusic();
            backToMainMenu();
            break;
        case ScreenState::InGameMenu:
            if (m.inGameMenuSlide == 0) {
                m.inGameMenuChoice = 1;
                m.inGameMenuSlide = -slideFrames;
            }
            break;
        case ScreenState::Settings:
            if (m.settingsSlide == 0) {
                m.settingsChoice = 0;
                m.settingsSlide = -slideFrames;
            }
            break;
        case ScreenState::InGameQuitConfirm:
            if (m.inGameQuitSlide == 0) {
                m.leaveGame = false;
                m.inGameQuitSlide = -slideFrames;
            }
            break;
        case ScreenState::QuitConfirm:
            if (m.quitSlide == 0) m.quitSlide = -slideFrames;
            break;
        case ScreenState::Help:
            if (m.helpSlide == 0) m.helpSlide = -slideFrames;
            break;
        case ScreenState::Credits:
            if (m.creditsSlide == 0) m.creditsSlide = -slideFrames;
            break;
        default: break;
    }
}
