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
#include "support/harness.h"
#include "support/printing.h"
#include "support/quiet_game.h"

using enum ScreenState;

namespace {

// Panels start one pixel below the screen, at 1081.
constexpr int64_t screenHeight = 1080;

// Button i of a panel: a 100 x 40 box at x 100..200, y 100 * i .. 100 * i + 40.
void placeButtons(MenuButton* buttons, int64_t count, int64_t firstSprite) {
    // Buttons are numbered from 1, which leaves choice 0 free to mean that nothing is chosen.
    // Sprites advance by two because a button has a normal and a highlighted one: with firstSprite
    // 24, button 2 gets 26 and lights up as 27.
    for (int64_t i = 1; i <= count; ++i) {
        // The initializer depends on the member order of MenuButton. The drawn y of 2000 is far
        // from the hit box, so a mix-up of the two shows in the tests.
        buttons[i] = MenuButton{firstSprite + 2 * (i - 1), 0, 2000, 100, 100 * i, 200, 100 * i + 40};
    }
}

// Drives the panel code without the main loop: a test calls updateHover, dispatchClick,
// dispatchEscape and advancePanels itself. Since a click here runs no frame, the slide counter can
// be read as exactly -25 right after it.
class Panels : public ::testing::Test {
  protected:
    void SetUp() override {
        // The state is global and shared by the tests, so the reset comes first and the values
        // below are laid over it.
        resetToQuietGame();
        display.ScreenHeight = screenHeight;
        display.TileSize = 100;
        settings.GameScreen = ScreenMode::Windowed;
        settings.Resolution = 3;
        settings.Language = "en_GB";
        // An empty list is the default here; a test that needs languages fills in its own.
        gameRun().languages.languageList = LanguageList{};
        Menus& m = gameFlow().menus;
        // The total travel is 25 times the step, so panels with different steps rest at different
        // heights: step 27 ends at 1081 - 675 = 406, step 23 at 506.
        m.mainMenu.slideStep = 27;
        m.settings.slideStep = 27;
        m.help.slideStep = 31;
        m.credits.slideStep = 31;
        m.quit.slideStep = 23;
        m.inGameQuit.slideStep = 32;
        m.inGameMenu.slideStep = 33;
        m.finished.slideStep = 33;
        // Hover and clicks count only at slide 0, so tests that use these panels directly need
        // them at rest.
        m.mainMenu.slide = m.finished.slide = 0;
        // The sprite ranges of the panels with highlighted buttons do not overlap: five buttons
        // fill 24 to 33, three fill 34 to 39 and two fill 40 to 43.
        placeButtons(m.mainMenu.buttons, 5, 24);
        placeButtons(m.settings.buttons, 7, 0);
        placeButtons(m.help.buttons, 1, 0);
        placeButtons(m.credits.buttons, 1, 0);
        placeButtons(m.quit.buttons, 2, 0);
        placeButtons(m.inGameQuit.buttons, 2, 0);
        placeButtons(m.inGameMenu.buttons, 3, 34);
        placeButtons(m.finished.buttons, 2, 40);
    }
    void TearDown() override { leaveQuietGame(); }

    static void hoverButton(int64_t i) { updateHover(gameRun(), 150, 100 * i + 20); }
    // The pointer is moved first because in most states a click acts on the choice that hovering
    // left behind, not on its own coordinates.
    static void clickButton(int64_t i) {
        updateHover(gameRun(), 150, 100 * i + 20);
        dispatchClick(gameRun(), 150, 100 * i + 20);
    }
    // One call of advancePanels stands for one frame, so the argument is also the number of slide
    // steps.
    static void runSlides(int frames) {
        for (int i = 0; i < frames; ++i) advancePanels(gameRun());
    }
};

// The slide counter and panel y of each panel state.
struct PanelRef {
    ScreenState state;
    // A pointer to member names the panel without holding an address, so the expression
    // menus.*panel reads whatever the current gameFlow() holds, also after a reset.
    Panel Menus::*panel;
};

// The rise, sliding and Escape tests walk this table, and ExitActions finds its starting panel in
// it. A new panel state added here is picked up by the three loops, and needs its own exit cases
// below.
const PanelRef panelRefs[] = {
    {MainMenu, &Menus::mainMenu},     {Settings, &Menus::settings}, {Help, &Menus::help},
    {Credits, &Menus::credits},       {QuitConfirm, &Menus::quit},  {InGameQuitConfirm, &Menus::inGameQuit},
    {InGameMenu, &Menus::inGameMenu}, {Finished, &Menus::finished},
};

TEST_F(Panels, EveryPanelRisesIn25StepsAndRestsExactlyWhereItWasPlaced) {
    for (const PanelRef& p : panelRefs) {
        // y and slide are set after entering, so anything that entering does to them is
        // overwritten.
        enterState(gameFlow(), p.state);
        (gameFlow().menus.*p.panel).y = screenHeight + 1;
        (gameFlow().menus.*p.panel).slide = 25;
        // Stopping one step short shows that the counter reaches 0 on the 25th step and not
        // earlier.
        runSlides(24);
        EXPECT_EQ((gameFlow().menus.*p.panel).slide, 1) << p.state;
        runSlides(1);
        EXPECT_EQ((gameFlow().menus.*p.panel).slide, 0) << p.state;
        EXPECT_EQ((gameFlow().menus.*p.panel).y, screenHeight + 1 - 25 * ((gameFlow().menus.*p.panel).slideStep))
            << p.state;
        runSlides(10);  // at rest nothing moves
        EXPECT_EQ((gameFlow().menus.*p.panel).y, screenHeight + 1 - 25 * ((gameFlow().menus.*p.panel).slideStep))
            << p.state;
        // The end of a rise changes no state; only a slide out, with a negative counter, leads to
        // another one.
        EXPECT_EQ(gameFlow().screenState, p.state);
    }
}

TEST_F(Panels, TheSlideMovesTheDrawnButtonsWithThePanel) {
    enterState(gameFlow(), InGameMenu);
    gameFlow().menus.inGameMenu.slide = 25;
    runSlides(25);
    // The buttons cover the same distance as the panel: 2000 - 825 = 1175.
    for (int64_t i = 1; i <= 3; ++i) EXPECT_EQ(gameFlow().menus.inGameMenu.buttons[i].y, 2000 - 25 * 33);
    EXPECT_EQ(gameFlow().menus.inGameMenu.buttons[1].top, 100);  // hit boxes are already where the panel rests
}

// One way out of a panel: the state and choice before the slide, and where the last step must
// lead.
struct ExitCase {
    const char* what;
    ScreenState from;
    Panel Menus::*choice;  // the panel whose choice is set; nullptr when the state has none
    int64_t choiceValue;
    // Matters for InGameQuitConfirm: 1 ends the slide in MainMenu, 0 goes back to InGameMenu.
    int64_t leaveGame;
    ScreenState to;
    Panel Menus::*enteredSlide;      // the panel whose slide counter is checked
    int64_t enteredSlideAfterFrame;  // 24 when the entered state is stepped in the same frame
};

class ExitActions : public Panels, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(ExitActions, ASlideOutEndsInTheNextState) {
    const ExitCase& c = GetParam();
    const PanelRef* from = nullptr;
    for (const PanelRef& p : panelRefs)
        if (p.state == c.from) from = &p;
    // Fatal, because from is dereferenced below; a case whose state is not in panelRefs stops
    // here.
    ASSERT_NE(from, nullptr);
    enterState(gameFlow(), c.from);
    if (c.choice != nullptr) (gameFlow().menus.*c.choice).choice = c.choiceValue;
    gameFlow().menus.leaveGame = c.leaveGame;
    // An arbitrary height, as the slide adds steps to wherever the panel is: with step 27 it ends
    // at 500 + 675 = 1175.
    const int64_t restingY = 500;
    (gameFlow().menus.*from->panel).y = restingY;
    (gameFlow().menus.*from->panel).slide = -25;
    // After 24 steps the counter is at -1 and the old state must still hold; the exit action
    // belongs to the last step alone.
    runSlides(24);
    EXPECT_EQ(gameFlow().screenState, c.from) << c.what;
    runSlides(1);
    EXPECT_EQ(gameFlow().screenState, c.to) << c.what;
    // The last step still moves the panel before it is left, so the distance is a full 25 steps.
    EXPECT_EQ((gameFlow().menus.*from->panel).y, restingY + 25 * ((gameFlow().menus.*from->panel).slideStep)) << c.what;
    if (c.enteredSlide != nullptr) {
        EXPECT_EQ((gameFlow().menus.*c.enteredSlide).slide, c.enteredSlideAfterFrame) << c.what;
    }
}

// The last column follows the order in which a frame steps the panels. Settings comes after
// MainMenu, so entering it there gives 24, while the way back finds MainMenu already passed and
// leaves 25. The in-game pair runs the other way round: 24 for InGameMenu, 25 for
// InGameQuitConfirm. Reordering those steps changes these numbers.
INSTANTIATE_TEST_SUITE_P(
    States, ExitActions,
    ::testing::Values(ExitCase{"start", MainMenu, &Menus::mainMenu, 1, 0, Playing, nullptr, 0},
                      ExitCase{"settings", MainMenu, &Menus::mainMenu, 2, 0, Settings, &Menus::settings, 24},
                      ExitCase{"help", MainMenu, &Menus::mainMenu, 3, 0, Help, &Menus::help, 24},
                      ExitCase{"credits", MainMenu, &Menus::mainMenu, 4, 0, Credits, &Menus::credits, 24},
                      ExitCase{"quit", MainMenu, &Menus::mainMenu, 5, 0, QuitConfirm, &Menus::quit, 24},
                      ExitCase{"settings back", Settings, nullptr, 0, 0, MainMenu, &Menus::mainMenu, 25},
                      ExitCase{"help closed", Help, nullptr, 0, 0, MainMenu, &Menus::mainMenu, 25},
                      ExitCase{"credits closed", Credits, nullptr, 0, 0, MainMenu, &Menus::mainMenu, 25},
                      ExitCase{"quit cancelled", QuitConfirm, nullptr, 0, 0, MainMenu, &Menus::mainMenu, 25},
                      ExitCase{"leave cancelled", InGameQuitConfirm, nullptr, 0, 0, InGameMenu, &Menus::inGameMenu, 24},
                      ExitCase{"game left", InGameQuitConfirm, nullptr, 0, 1, MainMenu, &Menus::mainMenu, 25},
                      ExitCase{"continue", InGameMenu, &Menus::inGameMenu, 1, 0, Playing, nullptr, 0},
                      ExitCase{"restart", InGameMenu, &Menus::inGameMenu, 2, 0, Playing, nullptr, 0},
                      ExitCase{"leave?", InGameMenu, &Menus::inGameMenu, 3, 0, InGameQuitConfirm, &Menus::inGameQuit,
                               25},
                      ExitCase{"play again", Finished, &Menus::finished, 1, 0, Playing, nullptr, 0},
                      ExitCase{"to the menu", Finished, &Menus::finished, 2, 0, MainMenu, &Menus::mainMenu, 25}));

TEST_F(Panels, MainMenuHoverFollowsThePointerOnlyWhileThePanelRests) {
    enterState(gameFlow(), MainMenu);
    hoverButton(2);
    EXPECT_EQ(gameFlow().menus.mainMenu.choice, 2);
    EXPECT_EQ(gameFlow().menus.mainMenu.buttons[2].sprite, 27);
    hoverButton(4);
    EXPECT_EQ(gameFlow().menus.mainMenu.choice, 4);
    // Moving to another button must also restore the old one's normal sprite, or two would stay
    // lit.
    EXPECT_EQ(gameFlow().menus.mainMenu.buttons[2].sprite, 26);
    EXPECT_EQ(gameFlow().menus.mainMenu.buttons[4].sprite, 31);
    updateHover(gameRun(), 100, 420);  // on the left edge: strictly outside
    EXPECT_EQ(gameFlow().menus.mainMenu.choice, 0);
    EXPECT_EQ(gameFlow().menus.mainMenu.buttons[4].sprite, 30);
    hoverButton(3);
    // The exit action reads the choice when the slide ends, so a pointer moving meanwhile must not
    // change it. Otherwise the 3 would become 1 at the first call and 0 at the second.
    gameFlow().menus.mainMenu.slide = -10;
    hoverButton(1);
    updateHover(gameRun(), 0, 0);
    EXPECT_EQ(gameFlow().menus.mainMenu.choice, 3);  // kept while the panel slides
}

TEST_F(Panels, ConfirmationsTakeTheHoveredIconWithoutHighlight) {
    enterState(gameFlow(), QuitConfirm);
    hoverButton(2);
    EXPECT_EQ(gameFlow().menus.quit.choice, 2);
    // Moving off the icons clears the choice, so a confirmation does not remember the last icon
    // touched.
    updateHover(gameRun(), 0, 0);
    EXPECT_EQ(gameFlow().menus.quit.choice, 0);
    enterState(gameFlow(), InGameQuitConfirm);
    hoverButton(1);
    EXPECT_EQ(gameFlow().menus.inGameQuit.choice, 1);
}

struct SettingsHoverCase {
    // A ScreenMode as a number. With 1 the resolution row, button 5, can be chosen; with 0 and 2
    // it cannot.
    int64_t pendingGameScreen;
    // The choice left from an earlier hover, set to show whether it is replaced or cleared.
    int64_t before;
    int64_t hovered;  // 0: nothing
    int64_t after;
};

class SettingsHover : public Panels, public ::testing::WithParamInterface<SettingsHoverCase> {};

TEST_P(SettingsHover, RowsLightUpIconsOnlyChooseAndTheResolutionNeedsAWindow) {
    const SettingsHoverCase& c = GetParam();
    enterState(gameFlow(), Settings);
    gameFlow().menus.pendingGameScreen = static_cast<ScreenMode>(c.pendingGameScreen);
    gameFlow().menus.settings.choice = c.before;
    if (c.hovered == 0)
        updateHover(gameRun(), 0, 0);
    else
        hoverButton(c.hovered);
    EXPECT_EQ(gameFlow().menus.settings.choice, c.after);
}

// In the case 2, 3, 5, 0 the pointer goes from row 3 to the blocked row 5: the result must be 0,
// not a leftover 3, or a click there would change the wrong setting. The last two cases clear a
// row and an icon when the pointer is on nothing.
INSTANTIATE_TEST_SUITE_P(Rules, SettingsHover,
                         ::testing::Values(SettingsHoverCase{1, 0, 3, 3}, SettingsHoverCase{0, 0, 4, 4},
                                           SettingsHoverCase{1, 0, 5, 5}, SettingsHoverCase{0, 0, 5, 0},
                                           SettingsHoverCase{2, 3, 5, 0}, SettingsHoverCase{0, 0, 6, 6},
                                           SettingsHoverCase{1, 2, 7, 7}, SettingsHoverCase{1, 5, 0, 0},
                                           SettingsHoverCase{1, 7, 0, 0}));

TEST_F(Panels, SettingsClicksChangeOnlyThePendingValues) {
    gameRun().languages.languageList.entries = {{"en_GB", "English"}, {"hu_HU", "Magyar"}, {"de_DE", "Deutsch"}};
    enterState(gameFlow(), MainMenu);
    gameFlow().menus.mainMenu.choice = 2;
    // One step before the end of the slide, so a single frame runs the main menu's exit action and
    // Settings is entered as in the game.
    gameFlow().menus.mainMenu.slide = -1;
    runSlides(1);
    ASSERT_EQ(gameFlow().screenState, Settings);
    EXPECT_EQ(gameRun().languages.languageList.current, 0);
    // Settings was already stepped once in the frame that entered it, so 24 more steps bring it to
    // rest, and only then do clicks count.
    runSlides(24);
    settings.GameScreen = ScreenMode::Fullscreen;
    gameFlow().menus.pendingGameScreen = ScreenMode::Fullscreen;

    clickButton(1);
    EXPECT_EQ(gameFlow().menus.pendingLanguage, "hu_HU");
    // Two more clicks go from hu_HU to de_DE and past the end of the list.
    clickButton(1);
    clickButton(1);
    EXPECT_EQ(gameFlow().menus.pendingLanguage, "en_GB");  // after the last comes the first
    clickButton(2);
    EXPECT_EQ(gameFlow().menus.pendingMusic, 1);  // settings.Music was 0
    clickButton(3);
    EXPECT_EQ(gameFlow().menus.pendingSounds, 1);
    // Starting from Fullscreen, three clicks go once round the modes and end where they began.
    for (ScreenMode expected : {ScreenMode::Windowed, ScreenMode::Borderless, ScreenMode::Fullscreen}) {
        clickButton(4);
        EXPECT_EQ(gameFlow().menus.pendingGameScreen, expected);
    }
    // The loop above ended in Fullscreen, where the resolution row cannot be chosen, so the mode
    // has to be Windowed before the click.
    gameFlow().menus.pendingGameScreen = ScreenMode::Windowed;
    // Starting from the last resolution makes the next click wrap round to 0.
    gameFlow().menus.pendingResolution = display.lastResolution;
    clickButton(5);
    EXPECT_EQ(gameFlow().menus.pendingResolution, 0);
    // The clicks above set pendingMusic to 1 and moved the pending language, yet the settings in
    // force keep their values.
    EXPECT_EQ(settings.Music, 0);
    EXPECT_EQ(settings.Language, "en_GB");

    clickButton(7);
    EXPECT_EQ(gameFlow().menus.settings.slide, -25);
    EXPECT_EQ(gameFlow().menus.settings.choice, 0);
}

TEST_F(Panels, TheLanguageRowDoesNothingWithoutLanguages) {
    enterState(gameFlow(), Settings);
    gameFlow().menus.pendingLanguage = "en_GB";
    // The list is the empty one from SetUp, so there is no next language to step to and the
    // pending one must stay.
    clickButton(1);
    EXPECT_EQ(gameFlow().menus.pendingLanguage, "en_GB");
}

TEST_F(Panels, ClicksChooseWhatTheHoveredButtonDoes) {
    enterState(gameFlow(), MainMenu);
    dispatchClick(gameRun(), 150, 20);  // nothing hovered
    EXPECT_EQ(gameFlow().menus.mainMenu.slide, 0);
    clickButton(3);
    EXPECT_EQ(gameFlow().menus.mainMenu.slide, -25);

    enterState(gameFlow(), Help);
    // Help checks the click's own coordinates, so no hover comes first: y 300 is below the icon's
    // box, which ends at 140, and y 120 is inside it.
    dispatchClick(gameRun(), 150, 300);  // not the close icon
    EXPECT_EQ(gameFlow().menus.help.slide, 0);
    dispatchClick(gameRun(), 150, 120);
    EXPECT_EQ(gameFlow().menus.help.slide, -25);

    enterState(gameFlow(), QuitConfirm);
    clickButton(2);
    EXPECT_EQ(gameFlow().menus.quit.slide, -25);
    // The first click started a slide, and the next one would be ignored unless the panel is put
    // back at rest.
    gameFlow().menus.quit.slide = 0;
    clickButton(1);
    EXPECT_EQ(gameRun().loop.quitRequested, 1);

    // Set to 1 so that the drop to 0 below can only come from the confirmation.
    gameRun().board.gameActive = 1;
    enterState(gameFlow(), InGameQuitConfirm);
    clickButton(1);
    EXPECT_EQ(gameRun().board.gameActive, 0);
    // This is what makes the slide out end in MainMenu instead of back in InGameMenu.
    EXPECT_EQ(gameFlow().menus.leaveGame, 1);
    EXPECT_EQ(gameFlow().menus.inGameQuit.slide, -25);
}

TEST_F(Panels, NothingHappensWhileAPanelSlides) {
    for (const PanelRef& p : panelRefs) {
        // The counters cover the start and middle of a rise and both ends of a slide out. 0 is
        // left out because a resting panel does react.
        for (int64_t counter : {25, 7, -1, -24}) {
            // Runs the fixture's setup again for each pair of state and counter, so nothing
            // carries over from the previous round.
            Panels::SetUp();
            enterState(gameFlow(), p.state);
            // Choices from before the slide, with the pointer on a button.
            gameFlow().menus.mainMenu.choice = gameFlow().menus.inGameMenu.choice = gameFlow().menus.finished.choice =
                1;
            gameFlow().menus.quit.choice = gameFlow().menus.inGameQuit.choice = 1;
            gameFlow().menus.settings.choice = 6;
            (gameFlow().menus.*p.panel).slide = counter;
            const int64_t slideBefore = (gameFlow().menus.*p.panel).slide;
            // y 220 is on button 2 while the stored choices are 1, so a hover that got through
            // would change a choice. The click below is on button 1, where it would act if it were
            // not held back.
            updateHover(gameRun(), 150, 220);
            dispatchClick(gameRun(), 150, 120);
            // Escape quits the main menu and leaves the finished screen at once, sliding or not.
            if (p.state != MainMenu && p.state != Finished) dispatchEscape(gameRun());
            EXPECT_EQ(gameFlow().screenState, p.state) << p.state << " " << counter;
            EXPECT_EQ(gameRun().loop.quitRequested, 0) << p.state;
            EXPECT_EQ((gameFlow().menus.*p.panel).slide, slideBefore) << p.state << " " << counter;
            EXPECT_EQ(gameFlow().menus.leaveGame, 0);
            EXPECT_EQ(gameRun().board.gameActive, 0);
            // Five choices of 1 add up to 5; one hover accepted on button 2 would make it 6, and
            // one cleared choice would make it 4. The settings choice is checked apart because it
            // starts at 6.
            EXPECT_EQ(gameFlow().menus.mainMenu.choice + gameFlow().menus.inGameMenu.choice +
                          gameFlow().menus.finished.choice + gameFlow().menus.quit.choice +
                          gameFlow().menus.inGameQuit.choice,
                      5)
                << p.state;
            EXPECT_EQ(gameFlow().menus.settings.choice, 6);
        }
    }
}

TEST_F(Panels, EscapeByState) {
    enterState(gameFlow(), MainMenu);
    dispatchEscape(gameRun());
    // Escape asks to quit at once, while the menu's quit button goes through QuitConfirm first.
    EXPECT_EQ(gameRun().loop.quitRequested, 1);

    gameRun().loop.quitRequested = 0;
    enterState(gameFlow(), Finished);
    gameFlow().menus.finished.slide = 0;
    dispatchEscape(gameRun());
    EXPECT_EQ(gameFlow().screenState, MainMenu);  // at once, without sliding out
    // No frame runs after the key, so the main menu is still at the very start of its rise.
    EXPECT_EQ(gameFlow().menus.mainMenu.slide, 25);
    EXPECT_EQ(gameFlow().menus.finished.slide, 0);

    enterState(gameFlow(), InGameMenu);
    gameFlow().menus.inGameMenu.slide = 0;
    dispatchEscape(gameRun());
    // Escape sets the same choice as the first button, so the usual exit action takes the game
    // back to Playing when the slide ends.
    EXPECT_EQ(gameFlow().menus.inGameMenu.choice, 1);  // continue the game
    EXPECT_EQ(gameFlow().menus.inGameMenu.slide, -25);

    for (const PanelRef& p : panelRefs) {
        if (p.state == MainMenu || p.state == Finished || p.state == InGameMenu) continue;
        enterState(gameFlow(), p.state);
        (gameFlow().menus.*p.panel).slide = 0;
        // Set beforehand so that clearing it is visible. Escape in InGameQuitConfirm must cancel
        // the leaving, or the slide would end in MainMenu; the other panels do not touch the flag.
        gameFlow().menus.leaveGame = 1;
        dispatchEscape(gameRun());
        EXPECT_EQ((gameFlow().menus.*p.panel).slide, -25) << p.state;
        EXPECT_EQ(gameFlow().menus.leaveGame, p.state == InGameQuitConfirm ? 0 : 1);
    }
    EXPECT_EQ(gameFlow().menus.settings.choice, 0);

    // These states have no panel, so neither the key nor the click may change the state or request
    // a quit.
    for (ScreenState state : {StudioLogo, TitleIntro}) {
        // A fresh Loop keeps a quit request from an earlier step out of the check below.
        gameRun().loop = Loop{};
        enterState(gameFlow(), state);
        dispatchEscape(gameRun());
        dispatchClick(gameRun(), 150, 120);
        EXPECT_EQ(gameFlow().screenState, state);
        EXPECT_EQ(gameRun().loop.quitRequested, 0);
    }
}

TEST_F(Panels, TheInGameMenuHoldsTheClock) {
    gameRun().board.tileSprites[0] = 1;
    enterState(gameFlow(), Playing);
    gameRun().board.gameStartMs = platform::elapsedMs();
    const int64_t start = gameRun().board.gameStartMs;
    dispatchEscape(gameRun());
    EXPECT_EQ(gameFlow().screenState, InGameMenu);
    EXPECT_EQ(gameFlow().menus.inGameMenu.slide, 25);
    // The menu must come to rest first, as Escape is ignored while it slides.
    runSlides(25);
    platform::advanceFastClock(10000);
    dispatchEscape(gameRun());
    runSlides(25);
    EXPECT_EQ(gameFlow().screenState, Playing);
    // The start time moves on by the 10000 ms spent in the menu, so the time since the start is
    // the same as before the pause. The exact comparison needs a clock that stands still except
    // when advanced by the test.
    EXPECT_EQ(gameRun().board.gameStartMs, start + 10000);
}

}  // namespace
