// The menu panels' machinery: slides and exit actions, hover, clicks and Escape in every state.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/loop.h"
#include "app/panels.h"
#include "display/display.h"
#include "game/board.h"
#include "game/pause.h"
#include "platform/clock.h"
#include "screens/screens.h"
#include "settings/languages.h"
#include "settings/settings.h"
#include "support/printing.h"

using enum ScreenState;

namespace {

constexpr int64_t screenHeight = 1080;

// Button i of a panel: a 100 x 40 box at x 100..200, y 100 * i .. 100 * i + 40.
void placeButtons(MenuButton* buttons, int64_t count, int64_t firstSprite) {
    for (int64_t i = 1; i <= count; ++i) {
        buttons[i] = MenuButton{firstSprite + 2 * (i - 1), 0, 2000, 100, 100 * i, 200, 100 * i + 40};
    }
}

class Panels : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("TAVIMO_TEST_SEED", "4242", 0);
        platform::useFastClock(true);
        board = Board{};
        loop = Loop{};
        menus = Menus{};
        clearGamePauses();
        display.ScreenHeight = screenHeight;
        display.TileSize = 100;
        settings.Music = 0;
        settings.Sounds = 0;
        settings.GameScreen = ScreenMode::Windowed;
        settings.Resolution = 3;
        settings.Language = "en_GB";
        languageList = LanguageList{};
        Menus& m = menus;
        m.mainMenuSlideStep = 27;
        m.settingsSlideStep = 27;
        m.helpSlideStep = 31;
        m.creditsSlideStep = 31;
        m.quitSlideStep = 23;
        m.inGameQuitSlideStep = 32;
        m.inGameMenuSlideStep = 33;
        m.finishedSlideStep = 33;
        m.mainMenuSlide = m.finishedSlide = 0;
        placeButtons(m.mainMenuButtons, 5, 24);
        placeButtons(m.settingsButtons, 7, 0);
        placeButtons(m.helpButtons, 1, 0);
        placeButtons(m.creditsButtons, 1, 0);
        placeButtons(m.quitButtons, 2, 0);
        placeButtons(m.inGameQuitButtons, 2, 0);
        placeButtons(m.inGameMenuButtons, 3, 34);
        placeButtons(m.finishedButtons, 2, 40);
    }
    void TearDown() override { platform::useFastClock(false); }

    static void hoverButton(int64_t i) { updateHover(150, 100 * i + 20); }
    static void clickButton(int64_t i) {
        updateHover(150, 100 * i + 20);
        dispatchClick(150, 100 * i + 20);
    }
    static void runSlides(int frames) {
        for (int i = 0; i < frames; ++i) advancePanels();
    }
};

// The slide counter and panel y of each panel state.
struct PanelRef {
    ScreenState state;
    int64_t Menus::*slide;
    int64_t Menus::*panelY;
    int64_t Menus::*step;
};

const PanelRef panelRefs[] = {
    {MainMenu, &Menus::mainMenuSlide, &Menus::mainMenuPanelY, &Menus::mainMenuSlideStep},
    {Settings, &Menus::settingsSlide, &Menus::settingsPanelY, &Menus::settingsSlideStep},
    {Help, &Menus::helpSlide, &Menus::helpPanelY, &Menus::helpSlideStep},
    {Credits, &Menus::creditsSlide, &Menus::creditsPanelY, &Menus::creditsSlideStep},
    {QuitConfirm, &Menus::quitSlide, &Menus::quitPanelY, &Menus::quitSlideStep},
    {InGameQuitConfirm, &Menus::inGameQuitSlide, &Menus::inGameQuitPanelY, &Menus::inGameQuitSlideStep},
    {InGameMenu, &Menus::inGameMenuSlide, &Menus::inGameMenuPanelY, &Menus::inGameMenuSlideStep},
    {Finished, &Menus::finishedSlide, &Menus::finishedPanelY, &Menus::finishedSlideStep},
};

TEST_F(Panels, EveryPanelRisesIn25StepsAndRestsExactlyWhereItWasPlaced) {
    for (const PanelRef& p : panelRefs) {
        loop.screenState = p.state;
        menus.*p.panelY = screenHeight + 1;
        menus.*p.slide = 25;
        runSlides(24);
        EXPECT_EQ(menus.*p.slide, 1) << p.state;
        runSlides(1);
        EXPECT_EQ(menus.*p.slide, 0) << p.state;
        EXPECT_EQ(menus.*p.panelY, screenHeight + 1 - 25 * (menus.*p.step)) << p.state;
        runSlides(10);  // at rest nothing moves
        EXPECT_EQ(menus.*p.panelY, screenHeight + 1 - 25 * (menus.*p.step)) << p.state;
        EXPECT_EQ(loop.screenState, p.state);
    }
}

TEST_F(Panels, TheSlideMovesTheDrawnButtonsWithThePanel) {
    loop.screenState = InGameMenu;
    menus.inGameMenuSlide = 25;
    runSlides(25);
    for (int64_t i = 1; i <= 3; ++i) EXPECT_EQ(menus.inGameMenuButtons[i].y, 2000 - 25 * 33);
    EXPECT_EQ(menus.inGameMenuButtons[1].top, 100);  // hit boxes are already where the panel rests
}

struct ExitCase {
    const char* what;
    ScreenState from;
    int64_t Menus::*choice;  // nullptr when the state has none
    int64_t choiceValue;
    int64_t leaveGame;
    ScreenState to;
    int64_t Menus::*enteredSlide;
    int64_t enteredSlideAfterFrame;  // 24 when the entered state is stepped in the same frame
};

class ExitActions : public Panels, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(ExitActions, ASlideOutEndsInTheNextState) {
    const ExitCase& c = GetParam();
    const PanelRef* from = nullptr;
    for (const PanelRef& p : panelRefs)
        if (p.state == c.from) from = &p;
    ASSERT_NE(from, nullptr);
    loop.screenState = c.from;
    if (c.choice != nullptr) menus.*c.choice = c.choiceValue;
    menus.leaveGame = c.leaveGame;
    const int64_t restingY = 500;
    menus.*from->panelY = restingY;
    menus.*from->slide = -25;
    runSlides(24);
    EXPECT_EQ(loop.screenState, c.from) << c.what;
    runSlides(1);
    EXPECT_EQ(loop.screenState, c.to) << c.what;
    EXPECT_EQ(menus.*from->panelY, restingY + 25 * (menus.*from->step)) << c.what;
    if (c.enteredSlide != nullptr) {
        EXPECT_EQ(menus.*c.enteredSlide, c.enteredSlideAfterFrame) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(
    States, ExitActions,
    ::testing::Values(
        ExitCase{"start", MainMenu, &Menus::mainMenuChoice, 1, 0, Playing, nullptr, 0},
        ExitCase{"settings", MainMenu, &Menus::mainMenuChoice, 2, 0, Settings, &Menus::settingsSlide, 24},
        ExitCase{"help", MainMenu, &Menus::mainMenuChoice, 3, 0, Help, &Menus::helpSlide, 24},
        ExitCase{"credits", MainMenu, &Menus::mainMenuChoice, 4, 0, Credits, &Menus::creditsSlide, 24},
        ExitCase{"quit", MainMenu, &Menus::mainMenuChoice, 5, 0, QuitConfirm, &Menus::quitSlide, 24},
        ExitCase{"settings back", Settings, nullptr, 0, 0, MainMenu, &Menus::mainMenuSlide, 25},
        ExitCase{"help closed", Help, nullptr, 0, 0, MainMenu, &Menus::mainMenuSlide, 25},
        ExitCase{"credits closed", Credits, nullptr, 0, 0, MainMenu, &Menus::mainMenuSlide, 25},
        ExitCase{"quit cancelled", QuitConfirm, nullptr, 0, 0, MainMenu, &Menus::mainMenuSlide, 25},
        ExitCase{"leave cancelled", InGameQuitConfirm, nullptr, 0, 0, InGameMenu, &Menus::inGameMenuSlide, 24},
        ExitCase{"game left", InGameQuitConfirm, nullptr, 0, 1, MainMenu, &Menus::mainMenuSlide, 25},
        ExitCase{"continue", InGameMenu, &Menus::inGameMenuChoice, 1, 0, Playing, nullptr, 0},
        ExitCase{"restart", InGameMenu, &Menus::inGameMenuChoice, 2, 0, Playing, nullptr, 0},
        ExitCase{"leave?", InGameMenu, &Menus::inGameMenuChoice, 3, 0, InGameQuitConfirm, &Menus::inGameQuitSlide, 25},
        ExitCase{"play again", Finished, &Menus::finishedChoice, 1, 0, Playing, nullptr, 0},
        ExitCase{"to the menu", Finished, &Menus::finishedChoice, 2, 0, MainMenu, &Menus::mainMenuSlide, 25}));

TEST_F(Panels, MainMenuHoverFollowsThePointerOnlyWhileThePanelRests) {
    loop.screenState = MainMenu;
    hoverButton(2);
    EXPECT_EQ(menus.mainMenuChoice, 2);
    EXPECT_EQ(menus.mainMenuButtons[2].sprite, 27);
    hoverButton(4);
    EXPECT_EQ(menus.mainMenuChoice, 4);
    EXPECT_EQ(menus.mainMenuButtons[2].sprite, 26);
    EXPECT_EQ(menus.mainMenuButtons[4].sprite, 31);
    updateHover(100, 420);  // on the left edge: strictly outside
    EXPECT_EQ(menus.mainMenuChoice, 0);
    EXPECT_EQ(menus.mainMenuButtons[4].sprite, 30);
    hoverButton(3);
    menus.mainMenuSlide = -10;
    hoverButton(1);
    updateHover(0, 0);
    EXPECT_EQ(menus.mainMenuChoice, 3);  // kept while the panel slides
}

TEST_F(Panels, ConfirmationsTakeTheHoveredIconWithoutHighlight) {
    loop.screenState = QuitConfirm;
    hoverButton(2);
    EXPECT_EQ(menus.quitChoice, 2);
    updateHover(0, 0);
    EXPECT_EQ(menus.quitChoice, 0);
    loop.screenState = InGameQuitConfirm;
    hoverButton(1);
    EXPECT_EQ(menus.inGameQuitChoice, 1);
}

struct SettingsHoverCase {
    int64_t pendingGameScreen;
    int64_t before;
    int64_t hovered;  // 0: nothing
    int64_t after;
};

class SettingsHover : public Panels, public ::testing::WithParamInterface<SettingsHoverCase> {};

TEST_P(SettingsHover, RowsLightUpIconsOnlyChooseAndTheResolutionNeedsAWindow) {
    const SettingsHoverCase& c = GetParam();
    loop.screenState = Settings;
    menus.pendingGameScreen = static_cast<ScreenMode>(c.pendingGameScreen);
    menus.settingsChoice = c.before;
    if (c.hovered == 0)
        updateHover(0, 0);
    else
        hoverButton(c.hovered);
    EXPECT_EQ(menus.settingsChoice, c.after);
}

INSTANTIATE_TEST_SUITE_P(Rules, SettingsHover,
                         ::testing::Values(SettingsHoverCase{1, 0, 3, 3}, SettingsHoverCase{0, 0, 4, 4},
                                           SettingsHoverCase{1, 0, 5, 5}, SettingsHoverCase{0, 0, 5, 0},
                                           SettingsHoverCase{2, 3, 5, 0}, SettingsHoverCase{0, 0, 6, 6},
                                           SettingsHoverCase{1, 2, 7, 7}, SettingsHoverCase{1, 5, 0, 0},
                                           SettingsHoverCase{1, 7, 0, 0}));

TEST_F(Panels, SettingsClicksChangeOnlyThePendingValues) {
    languageList.entries = {{"en_GB", "English"}, {"hu_HU", "Magyar"}, {"de_DE", "Deutsch"}};
    loop.screenState = MainMenu;
    menus.mainMenuChoice = 2;
    menus.mainMenuSlide = -1;
    runSlides(1);
    ASSERT_EQ(loop.screenState, Settings);
    EXPECT_EQ(languageList.current, 0);
    runSlides(24);
    settings.GameScreen = ScreenMode::Fullscreen;
    menus.pendingGameScreen = ScreenMode::Fullscreen;

    clickButton(1);
    EXPECT_EQ(menus.pendingLanguage, "hu_HU");
    clickButton(1);
    clickButton(1);
    EXPECT_EQ(menus.pendingLanguage, "en_GB");  // after the last comes the first
    clickButton(2);
    EXPECT_EQ(menus.pendingMusic, 1);  // settings.Music was 0
    clickButton(3);
    EXPECT_EQ(menus.pendingSounds, 1);
    for (ScreenMode expected : {ScreenMode::Windowed, ScreenMode::Borderless, ScreenMode::Fullscreen}) {
        clickButton(4);
        EXPECT_EQ(menus.pendingGameScreen, expected);
    }
    menus.pendingGameScreen = ScreenMode::Windowed;
    menus.pendingResolution = display.lastResolution;
    clickButton(5);
    EXPECT_EQ(menus.pendingResolution, 0);
    EXPECT_EQ(settings.Music, 0);
    EXPECT_EQ(settings.Language, "en_GB");

    clickButton(7);
    EXPECT_EQ(menus.settingsSlide, -25);
    EXPECT_EQ(menus.settingsChoice, 0);
}

TEST_F(Panels, TheLanguageRowDoesNothingWithoutLanguages) {
    loop.screenState = Settings;
    menus.pendingLanguage = "en_GB";
    clickButton(1);
    EXPECT_EQ(menus.pendingLanguage, "en_GB");
}

TEST_F(Panels, ClicksChooseWhatTheHoveredButtonDoes) {
    loop.screenState = MainMenu;
    dispatchClick(150, 20);  // nothing hovered
    EXPECT_EQ(menus.mainMenuSlide, 0);
    clickButton(3);
    EXPECT_EQ(menus.mainMenuSlide, -25);

    loop.screenState = Help;
    dispatchClick(150, 300);  // not the close icon
    EXPECT_EQ(menus.helpSlide, 0);
    dispatchClick(150, 120);
    EXPECT_EQ(menus.helpSlide, -25);

    loop.screenState = QuitConfirm;
    clickButton(2);
    EXPECT_EQ(menus.quitSlide, -25);
    menus.quitSlide = 0;
    clickButton(1);
    EXPECT_EQ(loop.quitRequested, 1);

    board.gameActive = 1;
    loop.screenState = InGameQuitConfirm;
    clickButton(1);
    EXPECT_EQ(board.gameActive, 0);
    EXPECT_EQ(menus.leaveGame, 1);
    EXPECT_EQ(menus.inGameQuitSlide, -25);
}

TEST_F(Panels, NothingHappensWhileAPanelSlides) {
    for (const PanelRef& p : panelRefs) {
        for (int64_t counter : {25, 7, -1, -24}) {
            Panels::SetUp();
            loop.screenState = p.state;
            // Choices from before the slide, with the pointer on a button.
            menus.mainMenuChoice = menus.inGameMenuChoice = menus.finishedChoice = 1;
            menus.quitChoice = menus.inGameQuitChoice = 1;
            menus.settingsChoice = 6;
            menus.*p.slide = counter;
            const int64_t slideBefore = menus.*p.slide;
            updateHover(150, 220);
            dispatchClick(150, 120);
            // Escape quits the main menu and leaves the finished screen at once, sliding or not.
            if (p.state != MainMenu && p.state != Finished) dispatchEscape();
            EXPECT_EQ(loop.screenState, p.state) << p.state << " " << counter;
            EXPECT_EQ(loop.quitRequested, 0) << p.state;
            EXPECT_EQ(menus.*p.slide, slideBefore) << p.state << " " << counter;
            EXPECT_EQ(menus.leaveGame, 0);
            EXPECT_EQ(board.gameActive, 0);
            EXPECT_EQ(menus.mainMenuChoice + menus.inGameMenuChoice + menus.finishedChoice + menus.quitChoice +
                          menus.inGameQuitChoice,
                      5)
                << p.state;
            EXPECT_EQ(menus.settingsChoice, 6);
        }
    }
}

TEST_F(Panels, EscapeByState) {
    loop.screenState = MainMenu;
    dispatchEscape();
    EXPECT_EQ(loop.quitRequested, 1);

    loop.quitRequested = 0;
    loop.screenState = Finished;
    menus.finishedSlide = 0;
    dispatchEscape();
    EXPECT_EQ(loop.screenState, MainMenu);  // at once, without sliding out
    EXPECT_EQ(menus.mainMenuSlide, 25);
    EXPECT_EQ(menus.finishedSlide, 0);

    loop.screenState = InGameMenu;
    menus.inGameMenuSlide = 0;
    dispatchEscape();
    EXPECT_EQ(menus.inGameMenuChoice, 1);  // continue the game
    EXPECT_EQ(menus.inGameMenuSlide, -25);

    for (const PanelRef& p : panelRefs) {
        if (p.state == MainMenu || p.state == Finished || p.state == InGameMenu) continue;
        loop.screenState = p.state;
        menus.*p.slide = 0;
        menus.leaveGame = 1;
        dispatchEscape();
        EXPECT_EQ(menus.*p.slide, -25) << p.state;
        EXPECT_EQ(menus.leaveGame, p.state == InGameQuitConfirm ? 0 : 1);
    }
    EXPECT_EQ(menus.settingsChoice, 0);

    for (ScreenState state : {StudioLogo, TitleIntro}) {
        loop = Loop{};
        loop.screenState = state;
        dispatchEscape();
        dispatchClick(150, 120);
        EXPECT_EQ(loop.screenState, state);
        EXPECT_EQ(loop.quitRequested, 0);
    }
}

TEST_F(Panels, TheInGameMenuHoldsTheClock) {
    board.tileSprites[0] = 1;
    loop.screenState = Playing;
    board.gameStartMs = platform::elapsedMs();
    const int64_t start = board.gameStartMs;
    dispatchEscape();
    EXPECT_EQ(loop.screenState, InGameMenu);
    EXPECT_EQ(menus.inGameMenuSlide, 25);
    runSlides(25);
    platform::advanceFastClock(10000);
    dispatchEscape();
    runSlides(25);
    EXPECT_EQ(loop.screenState, Playing);
    EXPECT_EQ(board.gameStartMs, start + 10000);
}

}  // namespace
