// The whole game without the mouse: the arrows, Enter and Space in every panel and on the board,
// and the rules that move the board's focus, on the real main loop.
#include <gtest/gtest.h>

#include <vector>

#include "app/loop.h"
#include "app/navigation.h"
#include "app/panels.h"
#include "display/sprite_slots.h"
#include "game/board.h"
#include "game/game.h"
#include "platform/gamepad.h"
#include "platform/input.h"
#include "screens/screens.h"
#include "settings/settings.h"
#include "support/harness.h"
#include "support/printing.h"

using enum ScreenState;
using platform::Key;
using platform::PadButton;

namespace {

// A key pressed and released in the same instant, then one frame.
void tap(Key key) {
    platform::injectKey(key, true);
    platform::injectKey(key, false);
    harnessFrame();
}

// Several presses of one key that all reach the game within one frame.
void tapTimes(Key key, int64_t times) {
    for (int64_t i = 0; i < times; ++i) {
        platform::injectKey(key, true);
        platform::injectKey(key, false);
    }
    harnessFrame();
}

bool panelAtRest() {
    const PanelView view = panelShownIn(gameFlow(), gameFlow().screenState);
    return view.panel == nullptr || view.panel->slide == 0;
}

// Frames until the current state's panel rests (the next panel has risen after a slide-out).
bool settle() { return runUntil(panelAtRest, 200); }

// The main menu at rest with the pointer in a corner, on no button.
bool startAtMainMenu() {
    HarnessOptions options;
    options.width = 1280;
    options.height = 720;
    options.skipIntro = true;
    if (!startHarness(options)) return false;
    platform::injectMouseMove(2, 2);
    harnessFrame();
    return gameFlow().screenState == MainMenu && settle();
}

const Panel& shownPanel() { return *panelShownIn(gameFlow(), gameFlow().screenState).panel; }

// Whether the frame just drawn shows the keys' ring on the left of a button (the ring's colour in
// the middle of its left side).
bool ringShownAround(const MenuButton& b) {
    const platform::SpriteId shot = platform::grabScreen(platform::NewSprite, b.left - 3, (b.top + b.bottom) / 2, 2, 2);
    platform::Image image;
    const bool read = shot != 0 && platform::readSpritePixels(shot, image);
    platform::freeSprite(shot);
    return read && image.pixels[0] == 219 && image.pixels[1] == 63 && image.pixels[2] == 81;
}

struct Step {
    Key key;
    int64_t choice;  // the hovered button after the key
};

struct Walk {
    const char* name;
    std::vector<Key> reach;  // from the main menu at rest, nothing chosen yet
    ScreenState state;
    int64_t firstLabel;  // the normal label sprite of button 1 when the buttons light up; 0 otherwise
    int64_t firstIcon;   // buttons from this one on are icons that show a ring when chosen; 0: none
    std::vector<Step> steps;
};

void PrintTo(const Walk& walk, std::ostream* os) { *os << walk.name; }

const Walk walks[] = {
    {"main menu",
     {},
     MainMenu,
     MainMenuStartButton,
     0,
     {{Key::Down, 1},
      {Key::Down, 2},
      {Key::Down, 3},
      {Key::Down, 4},
      {Key::Down, 5},
      {Key::Down, 1},
      {Key::Up, 5},
      {Key::Left, 5},
      {Key::Right, 5},
      {Key::Up, 4}}},
    {"settings: rows, then Apply and Back side by side; the resolution row is passed over unless windowed",
     {Key::Down, Key::Down, Key::Enter},
     Settings,
     0,
     6,
     {{Key::Down, 2},
      {Key::Down, 3},
      {Key::Down, 4},
      {Key::Down, 5},
      {Key::Down, 6},
      {Key::Right, 7},
      {Key::Right, 6},
      {Key::Left, 7},
      {Key::Up, 5},
      {Key::Down, 6},
      {Key::Down, 1},
      {Key::Up, 6},
      {Key::Up, 5},
      {Key::Up, 4},
      {Key::Space, 4},  // the screen mode row cycles away from windowed
      {Key::Down, 6},
      {Key::Up, 4},
      {Key::Left, 4}}},
    {"help",
     {Key::Down, Key::Down, Key::Down, Key::Enter},
     Help,
     0,
     1,
     {{Key::Down, 1}, {Key::Up, 1}, {Key::Right, 1}}},
    {"credits",
     {Key::Down, Key::Down, Key::Down, Key::Down, Key::Enter},
     Credits,
     0,
     1,
     {{Key::Up, 1}, {Key::Left, 1}}},
    {"quit confirmation: two icons side by side",
     {Key::Up, Key::Up, Key::Enter},
     QuitConfirm,
     0,
     1,
     {{Key::Right, 2}, {Key::Right, 1}, {Key::Left, 2}, {Key::Down, 2}, {Key::Up, 2}}},
    {"in-game menu",
     {Key::Down, Key::Enter, Key::Escape},
     InGameMenu,
     InGameMenuResumeButton,
     0,
     {{Key::Down, 2}, {Key::Down, 3}, {Key::Down, 1}, {Key::Up, 3}, {Key::Right, 3}}},
    {"in-game quit confirmation",
     {Key::Down, Key::Enter, Key::Escape, Key::Up, Key::Enter},
     InGameQuitConfirm,
     0,
     1,
     {{Key::Left, 2}, {Key::Left, 1}, {Key::Right, 2}}},
};

class PanelWalk : public ::testing::TestWithParam<Walk> {};

// The first key in a panel where nothing is chosen chooses the first button; once the keys steer,
// every panel comes to rest with its first button chosen.
TEST_P(PanelWalk, TheArrowsMoveTheHoveredChoice) {
    const Walk& walk = GetParam();
    ASSERT_TRUE(startAtMainMenu());
    EXPECT_EQ(gameFlow().menus.mainMenu.choice, 0);
    for (Key key : walk.reach) {
        tap(key);
        ASSERT_TRUE(settle());
    }
    ASSERT_EQ(gameFlow().screenState, walk.state);
    if (!walk.reach.empty()) {
        EXPECT_EQ(shownPanel().choice, 1) << "at rest";
    }
    for (size_t i = 0; i < walk.steps.size(); ++i) {
        tap(walk.steps[i].key);
        const Panel& panel = shownPanel();
        ASSERT_EQ(gameFlow().screenState, walk.state) << "step " << i;
        EXPECT_EQ(panel.choice, walk.steps[i].choice) << "step " << i;
        // Lit exactly as under the pointer: the hovered label's sprite is the one after its normal one.
        for (int64_t b = 1; walk.firstLabel != 0 && b <= panel.ridingButtons; ++b) {
            EXPECT_EQ(panel.buttons[b].sprite, walk.firstLabel + 2 * (b - 1) + (b == panel.choice ? 1 : 0))
                << "step " << i << " button " << b;
        }
        // An icon that does not light up shows a ring while the keys choose it, and only it (from the
        // next frame's picture on, as a light under the pointer).
        harnessFrame();
        for (int64_t b = 1; b <= panel.buttonCount; ++b) {
            const bool ringed = walk.firstIcon != 0 && b >= walk.firstIcon && b == panel.choice;
            EXPECT_EQ(ringShownAround(panel.buttons[b]), ringed) << "step " << i << " button " << b;
        }
    }
    EXPECT_TRUE(gameRun().loop.keysSteer);
    // The mouse takes over: no ring any more.
    platform::injectMouseMove(3, 3);
    harnessFrame();
    for (int64_t b = 1; b <= shownPanel().buttonCount; ++b) EXPECT_FALSE(ringShownAround(shownPanel().buttons[b]));
    stopHarness();
}

INSTANTIATE_TEST_SUITE_P(EveryPanel, PanelWalk, ::testing::ValuesIn(walks));

struct FocusCase {
    const char* what;
    std::vector<CardPosition> gone;
    bool allGone;  // every card gone but those listed as staying
    std::vector<CardPosition> staying;
    CardPosition from;
    Direction direction;
    CardPosition to;
};

const FocusCase focusCases[] = {
    {"right", {}, false, {}, {0, 0}, Direction::Right, {1, 0}},
    {"right edge wraps to the next row", {}, false, {}, {9, 0}, Direction::Right, {0, 1}},
    {"last card wraps to the first", {}, false, {}, {9, 5}, Direction::Right, {0, 0}},
    {"left of the first card wraps to the last", {}, false, {}, {0, 0}, Direction::Left, {9, 5}},
    {"left edge wraps to the row above", {}, false, {}, {0, 3}, Direction::Left, {9, 2}},
    {"down", {}, false, {}, {4, 2}, Direction::Down, {4, 3}},
    {"bottom edge wraps to the next column", {}, false, {}, {4, 5}, Direction::Down, {5, 0}},
    {"top edge wraps to the column before", {}, false, {}, {4, 0}, Direction::Up, {3, 5}},
    {"up of the first card wraps to the last", {}, false, {}, {0, 0}, Direction::Up, {9, 5}},
    {"removed cards are skipped", {{1, 0}, {2, 0}}, false, {}, {0, 0}, Direction::Right, {3, 0}},
    {"skipped across the edge", {{9, 1}, {0, 2}}, false, {}, {8, 1}, Direction::Right, {1, 2}},
    {"removed cards skipped upwards", {{3, 2}, {3, 1}}, false, {}, {3, 3}, Direction::Up, {3, 0}},
    {"from a removed card to the next", {{5, 5}}, false, {}, {5, 5}, Direction::Down, {6, 0}},
    {"the only card left", {}, true, {{7, 4}}, {0, 0}, Direction::Left, {7, 4}},
    {"the only card left stays", {}, true, {{7, 4}}, {7, 4}, Direction::Down, {7, 4}},
    {"no card left: the focus stays", {}, true, {}, {2, 2}, Direction::Right, {2, 2}},
};

TEST(BoardFocus, MovesToTheNextCardInItsDirection) {
    for (const FocusCase& c : focusCases) {
        Card cards[boardColumns][boardRows];
        for (auto& columnCards : cards)
            for (Card& card : columnCards) card.state = c.allGone ? CardState::Gone : CardState::FaceDown;
        for (const CardPosition& p : c.gone) cards[p.column][p.row].state = CardState::Gone;
        for (const CardPosition& p : c.staying) cards[p.column][p.row].state = CardState::FaceUp;
        const CardPosition to = moveFocus(cards, c.from, c.direction);
        EXPECT_EQ(to.column, c.to.column) << c.what;
        EXPECT_EQ(to.row, c.to.row) << c.what;
    }
}

// The presses that bring the focus to a card: the shorter way round of right and left.
void focusOn(CardPosition target) {
    int64_t right = 0;
    for (CardPosition p = gameRun().board.focus; p.column != target.column || p.row != target.row; ++right)
        p = moveFocus(gameRun().board.board, p, Direction::Right);
    int64_t left = 0;
    for (CardPosition p = gameRun().board.focus; p.column != target.column || p.row != target.row; ++left)
        p = moveFocus(gameRun().board.board, p, Direction::Left);
    if (right <= left)
        tapTimes(Key::Right, right);
    else
        tapTimes(Key::Left, left);
}

CardPosition partnerOf(CardPosition card) {
    for (int64_t c = 0; c < boardColumns; ++c)
        for (int64_t r = 0; r < boardRows; ++r)
            if ((c != card.column || r != card.row) && gameRun().board.board[c][r].state == CardState::FaceDown &&
                gameRun().board.board[c][r].face == gameRun().board.board[card.column][card.row].face)
                return {c, r};
    return card;
}

// Start, thirty pairs, the finished panel, play again, the in-game menu, both quit confirmations
// and quit, all by the keys (several presses reaching the game in one frame, as a fast typist's do).
TEST(KeyboardGame, AWholeSeededGameWithoutTheMouse) {
    ASSERT_TRUE(startAtMainMenu());
    tap(Key::Down);
    EXPECT_EQ(gameFlow().menus.mainMenu.choice, 1);
    tap(Key::KeypadEnter);
    // Nothing acts during a slide.
    tap(Key::Down);
    EXPECT_EQ(gameFlow().menus.mainMenu.choice, 1);
    ASSERT_TRUE(runUntil([] { return gameFlow().screenState == Playing; }, 60));
    EXPECT_EQ(gameRun().board.focus.column, 0);
    EXPECT_EQ(gameRun().board.focus.row, 0);

    // A wrong pair first: it turns back as after two clicks.
    const CardPosition first{0, 0};
    CardPosition wrong{1, 0};
    if (gameRun().board.board[1][0].face == gameRun().board.board[0][0].face) wrong = {2, 0};
    tap(Key::Enter);
    EXPECT_EQ(gameRun().board.board[0][0].state, CardState::FaceUp);
    focusOn(wrong);
    tap(Key::Space);
    EXPECT_EQ(gameRun().board.turnedCount, 2);
    ASSERT_TRUE(runUntil([] { return gameRun().board.turnedCount == 0; }, 200));
    EXPECT_EQ(gameRun().board.board[first.column][first.row].state, CardState::FaceDown);

    for (int64_t pair = 0; pair < 30; ++pair) {
        CardPosition a{-1, -1};
        for (int64_t c = 0; c < boardColumns && a.column < 0; ++c)
            for (int64_t r = 0; r < boardRows; ++r)
                if (gameRun().board.board[c][r].state == CardState::FaceDown) {
                    a = {c, r};
                    break;
                }
        ASSERT_GE(a.column, 0);
        const CardPosition b = partnerOf(a);
        focusOn(a);
        tap(Key::Enter);
        focusOn(b);
        tap(pair % 2 == 0 ? Key::Space : Key::KeypadEnter);
        ASSERT_EQ(gameRun().board.turnedCount, 2) << "pair " << pair;
        ASSERT_TRUE(
            runUntil([] { return gameRun().board.turnedCount == 0 || gameFlow().screenState == Finished; }, 200));
        ASSERT_EQ(gameRun().board.cardsLeft, 58 - 2 * pair);
    }
    ASSERT_EQ(gameFlow().screenState, Finished);
    ASSERT_TRUE(settle());
    EXPECT_EQ(gameFlow().menus.finished.choice, 1);
    tap(Key::Down);
    EXPECT_EQ(gameFlow().menus.finished.choice, 2);
    tap(Key::Down);
    EXPECT_EQ(gameFlow().menus.finished.choice, 1);

    // Play again: a fresh deal, the focus on the first card.
    tap(Key::Enter);
    ASSERT_TRUE(runUntil([] { return gameFlow().screenState == Playing; }, 60));
    EXPECT_EQ(gameRun().board.cardsLeft, 60);
    tap(Key::Right);
    EXPECT_EQ(gameRun().board.focus.column, 1);

    // The in-game menu: resume, then quit; the confirmation's no, then its yes.
    tap(Key::Escape);
    ASSERT_TRUE(settle());
    ASSERT_EQ(gameFlow().screenState, InGameMenu);
    EXPECT_EQ(gameFlow().menus.inGameMenu.choice, 1);
    tap(Key::Enter);
    ASSERT_TRUE(runUntil([] { return gameFlow().screenState == Playing; }, 60));
    tap(Key::Escape);
    ASSERT_TRUE(settle());
    tap(Key::Up);
    EXPECT_EQ(gameFlow().menus.inGameMenu.choice, 3);
    tap(Key::Space);
    ASSERT_TRUE(runUntil([] { return gameFlow().screenState == InGameQuitConfirm && panelAtRest(); }, 100));
    tap(Key::Right);
    tap(Key::Enter);
    ASSERT_TRUE(runUntil([] { return gameFlow().screenState == InGameMenu && panelAtRest(); }, 100));
    EXPECT_TRUE(gameRun().board.gameActive);
    tap(Key::Up);
    tap(Key::Enter);
    ASSERT_TRUE(runUntil([] { return gameFlow().screenState == InGameQuitConfirm && panelAtRest(); }, 100));
    EXPECT_EQ(gameFlow().menus.inGameQuit.choice, 1);
    tap(Key::Enter);
    ASSERT_TRUE(runUntil([] { return gameFlow().screenState == MainMenu && panelAtRest(); }, 100));
    EXPECT_FALSE(gameRun().board.gameActive);

    // Quit from the main menu through its confirmation.
    EXPECT_EQ(gameFlow().menus.mainMenu.choice, 1);
    tap(Key::Up);
    EXPECT_EQ(gameFlow().menus.mainMenu.choice, 5);
    tap(Key::Enter);
    ASSERT_TRUE(runUntil([] { return gameFlow().screenState == QuitConfirm && panelAtRest(); }, 100));
    tap(Key::Enter);
    EXPECT_TRUE(gameRun().loop.quitRequested);
    stopHarness();
}

// The pointer takes the hover back as soon as the mouse moves; a key hides it again.
TEST(KeyboardGame, MovingTheMouseHandsTheHoverBackToThePointer) {
    ASSERT_TRUE(startAtMainMenu());
    tap(Key::Down);
    tap(Key::Down);
    EXPECT_TRUE(gameRun().loop.keysSteer);
    EXPECT_EQ(gameFlow().menus.mainMenu.choice, 2);
    const MenuButton& fourth = gameFlow().menus.mainMenu.buttons[4];
    platform::injectMouseMove((fourth.left + fourth.right) / 2, (fourth.top + fourth.bottom) / 2);
    harnessFrame();
    EXPECT_FALSE(gameRun().loop.keysSteer);
    EXPECT_EQ(gameFlow().menus.mainMenu.choice, 4);
    tap(Key::Up);
    EXPECT_TRUE(gameRun().loop.keysSteer);
    EXPECT_EQ(gameFlow().menus.mainMenu.choice, 3);
    // The pointer resting where it was does not take the hover back.
    runFrames(5);
    EXPECT_EQ(gameFlow().menus.mainMenu.choice, 3);
    stopHarness();
}

// A panel opens with nothing chosen, however it was closed the last time: Enter pressed while the
// pointer steers then only chooses.
TEST(KeyboardGame, APanelOpensWithNothingChosen) {
    ASSERT_TRUE(startAtMainMenu());
    tapTimes(Key::Down, 3);  // the first arrow chooses the first item: help is the third
    tap(Key::Enter);
    ASSERT_TRUE(settle());
    ASSERT_EQ(gameFlow().screenState, Help);
    EXPECT_EQ(gameFlow().menus.help.choice, 1);  // the keys steer: the close icon is chosen
    tap(Key::Enter);
    ASSERT_TRUE(settle());
    ASSERT_EQ(gameFlow().screenState, MainMenu);

    clickButton(gameFlow().menus.mainMenu.buttons[3]);
    ASSERT_TRUE(settle());
    ASSERT_EQ(gameFlow().screenState, Help);
    EXPECT_FALSE(gameRun().loop.keysSteer);
    EXPECT_EQ(gameFlow().menus.help.choice, 0);
    tap(Key::Enter);
    runFrames(2);
    EXPECT_EQ(gameFlow().screenState, Help);
    EXPECT_EQ(gameFlow().menus.help.slide, 0);
    EXPECT_EQ(gameFlow().menus.help.choice, 1);
    stopHarness();
}

//---- The controller ----------------------------------------------------------------------------

struct StickCase {
    PadDirections pad;
    std::optional<Direction> held;
};

const StickCase stickCases[] = {
    {{}, std::nullopt},
    {{false, false, false, false, 12000, 0}, std::nullopt},  // on the dead zone's edge
    {{false, false, false, false, -9000, 11000}, std::nullopt},
    {{false, false, false, false, 12001, 0}, Direction::Right},
    {{false, false, false, false, -32768, 0}, Direction::Left},
    {{false, false, false, false, 0, 20000}, Direction::Down},     // down is positive
    {{false, false, false, false, 15000, -20000}, Direction::Up},  // the stronger axis wins
    {{false, true, false, false, 0, -30000}, Direction::Down},     // the d-pad before the stick
    {{false, false, true, false, 0, 0}, Direction::Left},
};

TEST(PadSteps, DeadZoneAndTheStrongerAxis) {
    for (const StickCase& c : stickCases) {
        EXPECT_EQ(heldDirection(c.pad), c.held) << c.pad.stickX << "," << c.pad.stickY;
    }
}

// Held from frame 0: a step at once, then after the delay, then every interval; a new direction
// steps at once, and letting go stops the steps.
TEST(PadSteps, RepeatAfterADelay) {
    RepeatState state;
    std::vector<int64_t> steps;
    for (int64_t frame = 0; frame < 50; ++frame)
        if (repeatStep(state, Direction::Down)) steps.push_back(frame);
    EXPECT_EQ(steps, (std::vector<int64_t>{0, 24, 30, 36, 42, 48}));
    EXPECT_EQ(repeatStep(state, Direction::Left), Direction::Left);
    EXPECT_EQ(repeatStep(state, Direction::Left), std::nullopt);
    EXPECT_EQ(repeatStep(state, std::nullopt), std::nullopt);
    EXPECT_EQ(repeatStep(state, Direction::Left), Direction::Left);
}

// A scripted controller: a virtual joystick with a game-controller mapping, plugged in while the
// game runs. Buttons change between frames, as a real controller's reports arrive.
class Pad : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(startAtMainMenu());
        pad = platform::attachScriptedPad();
        ASSERT_GE(pad, 0);
        harnessFrame();
        ASSERT_EQ(platform::padCount(), 1);
    }
    void TearDown() override {
        platform::detachScriptedPad(pad);
        harnessFrame();
        stopHarness();
    }
    void press(PadButton button) {
        platform::setScriptedPadButton(pad, button, true);
        harnessFrame();
        platform::setScriptedPadButton(pad, button, false);
        harnessFrame();
    }
    int64_t pad = -1;
};

TEST_F(Pad, DpadAndStickStepWithARepeatAndADeadZone) {
    press(PadButton::Down);
    EXPECT_EQ(gameFlow().menus.mainMenu.choice, 1);
    EXPECT_TRUE(gameRun().loop.keysSteer);
    // Held: a step at once, the next after 24 frames, then one every 6.
    platform::setScriptedPadButton(pad, PadButton::Down, true);
    harnessFrame();
    EXPECT_EQ(gameFlow().menus.mainMenu.choice, 2);
    runFrames(23);
    EXPECT_EQ(gameFlow().menus.mainMenu.choice, 2);
    harnessFrame();
    EXPECT_EQ(gameFlow().menus.mainMenu.choice, 3);
    runFrames(6);
    EXPECT_EQ(gameFlow().menus.mainMenu.choice, 4);
    platform::setScriptedPadButton(pad, PadButton::Down, false);
    runFrames(30);
    EXPECT_EQ(gameFlow().menus.mainMenu.choice, 4);
    // The stick inside its dead zone does nothing; pushed further it steps like the d-pad.
    platform::setScriptedPadStick(pad, 0, -11000);
    runFrames(30);
    EXPECT_EQ(gameFlow().menus.mainMenu.choice, 4);
    platform::setScriptedPadStick(pad, 0, -25000);
    harnessFrame();
    EXPECT_EQ(gameFlow().menus.mainMenu.choice, 3);
    platform::setScriptedPadStick(pad, 0, 0);
    runFrames(30);
    EXPECT_EQ(gameFlow().menus.mainMenu.choice, 3);
    // A presses: the help panel; its close button is chosen once it rests, and A closes it.
    press(PadButton::A);
    ASSERT_TRUE(runUntil([] { return gameFlow().screenState == Help && panelAtRest(); }, 100));
    press(PadButton::A);
    ASSERT_TRUE(runUntil([] { return gameFlow().screenState == MainMenu && panelAtRest(); }, 100));
}

// Plugged out and in again in the middle of a game: nothing else changes.
TEST_F(Pad, UnpluggedAndPluggedMidGame) {
    // With nothing chosen, A chooses the first button; the next A presses it.
    press(PadButton::A);
    EXPECT_EQ(gameFlow().menus.mainMenu.choice, 1);
    EXPECT_EQ(gameFlow().screenState, MainMenu);
    press(PadButton::A);
    ASSERT_TRUE(runUntil([] { return gameFlow().screenState == Playing; }, 100));
    press(PadButton::Right);
    press(PadButton::A);
    EXPECT_EQ(gameRun().board.board[1][0].state, CardState::FaceUp);
    const int64_t left = gameRun().board.cardsLeft, turned = gameRun().board.turnedCount;
    platform::detachScriptedPad(pad);
    runFrames(3);
    EXPECT_EQ(platform::padCount(), 0);
    pad = platform::attachScriptedPad();
    runFrames(3);
    EXPECT_EQ(platform::padCount(), 1);
    EXPECT_EQ(gameFlow().screenState, Playing);
    EXPECT_TRUE(gameRun().board.gameActive);
    EXPECT_EQ(gameRun().board.cardsLeft, left);
    EXPECT_EQ(gameRun().board.turnedCount, turned);
    EXPECT_EQ(gameRun().board.focus.column, 1);
    press(PadButton::Down);
    EXPECT_EQ(gameRun().board.focus.row, 1);
}

struct PadButtonCase {
    const char* what;
    std::vector<Key> reach;  // as in the walks
    PadButton button;
    ScreenState then;  // after the panels have come to rest
    bool quits;
};

void PrintTo(const PadButtonCase& c, std::ostream* os) { *os << c.what; }

const PadButtonCase padButtonCases[] = {
    {"B in the main menu quits, as Escape does", {}, PadButton::B, MainMenu, true},
    {"Start in the main menu is Escape", {}, PadButton::Start, MainMenu, true},
    {"B leaves the settings", {Key::Down, Key::Down, Key::Enter}, PadButton::B, MainMenu, false},
    {"Start leaves the help", {Key::Down, Key::Down, Key::Down, Key::Enter}, PadButton::Start, MainMenu, false},
    {"B leaves the credits", {Key::Down, Key::Down, Key::Down, Key::Down, Key::Enter}, PadButton::B, MainMenu, false},
    {"B says no to quitting", {Key::Up, Key::Up, Key::Enter}, PadButton::B, MainMenu, false},
    {"Start opens the in-game menu", {Key::Down, Key::Enter}, PadButton::Start, InGameMenu, false},
    {"B opens the in-game menu", {Key::Down, Key::Enter}, PadButton::B, InGameMenu, false},
    {"Start in the in-game menu goes back to the game",
     {Key::Down, Key::Enter, Key::Escape},
     PadButton::Start,
     Playing,
     false},
    {"B in the in-game menu goes back to the game", {Key::Down, Key::Enter, Key::Escape}, PadButton::B, Playing, false},
    {"B says no to leaving the game",
     {Key::Down, Key::Enter, Key::Escape, Key::Up, Key::Enter},
     PadButton::B,
     InGameMenu,
     false},
    {"A in the in-game quit confirmation leaves the game",
     {Key::Down, Key::Enter, Key::Escape, Key::Up, Key::Enter},
     PadButton::A,
     MainMenu,
     false},
};

class PadButtons : public Pad, public ::testing::WithParamInterface<PadButtonCase> {};

TEST_P(PadButtons, ActAsTheirKeys) {
    const PadButtonCase& c = GetParam();
    for (Key key : c.reach) {
        tap(key);
        ASSERT_TRUE(settle());
    }
    press(c.button);
    EXPECT_EQ(gameRun().loop.quitRequested, c.quits);
    if (c.quits) return;
    ASSERT_TRUE(runUntil([&] { return gameFlow().screenState == c.then && panelAtRest(); }, 200));
}

INSTANTIATE_TEST_SUITE_P(EveryState, PadButtons, ::testing::ValuesIn(padButtonCases));

}  // namespace
