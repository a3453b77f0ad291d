// A whole game on the real main loop: splash, title, Start, wrong pairs, thirty pairs, a paused
// in-game menu, completion, play again, leaving through the quit confirmations.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <random>

#include "app/loop.h"
#include "app/panels.h"
#include "audio/audio.h"
#include "display/display.h"
#include "display/sprite_slots.h"
#include "game/board.h"
#include "platform/clock.h"
#include "platform/gamepad.h"
#include "platform/input.h"
#include "platform/screen.h"
#include "platform/sound.h"
#include "platform/window.h"
#include "screens/screens.h"
#include "settings/settings.h"
#include "support/harness.h"
#include "support/printing.h"

using enum ScreenState;
using enum CardState;

namespace {

void clickCard(int64_t column, int64_t row) {
    const Card& card = gameRun().board.board[column][row];
    clickAt((card.left + card.right) / 2, (card.top + card.bottom) / 2);
}

// The other card with the same picture.
CardPosition partnerOf(int64_t column, int64_t row) {
    for (int64_t c = 0; c < boardColumns; ++c)
        for (int64_t r = 0; r < boardRows; ++r)
            if ((c != column || r != row) &&
                gameRun().board.board[c][r].face == gameRun().board.board[column][row].face)
                return {c, r};
    return {column, row};
}

bool findFaceDown(CardPosition& position) {
    for (int64_t c = 0; c < boardColumns; ++c)
        for (int64_t r = 0; r < boardRows; ++r)
            if (gameRun().board.board[c][r].state == FaceDown) {
                position = {c, r};
                return true;
            }
    return false;
}

}  // namespace

// The splash is the first picture the player sees: start-up presents it as soon as it is loaded,
// and the main loop's first frames show the very same picture (no second present, no black frame).
TEST(GameFlow, FirstPresentedFrameIsTheSplash) {
    const int64_t presentedBefore = platform::renderedFrameCount();
    HarnessOptions options;
    options.width = 1280;
    options.height = 720;
    ASSERT_TRUE(startHarness(options));
    EXPECT_EQ(platform::renderedFrameCount(), presentedBefore + 1);
    platform::Image splash, screen;
    ASSERT_TRUE(platform::readSpritePixels(StudioPicture, splash));
    const platform::SpriteId shot = platform::grabScreen(platform::NewSprite, 0, 0, 1280, 720);
    ASSERT_NE(shot, 0);
    ASSERT_TRUE(platform::readSpritePixels(shot, screen));
    platform::freeSprite(shot);
    EXPECT_EQ(splash.width, 1280);
    EXPECT_TRUE(screen.pixels == splash.pixels);
    runFrames(3);
    EXPECT_EQ(gameFlow().screenState, StudioLogo);
    EXPECT_EQ(platform::renderedFrameCount(), presentedBefore + 1);
    stopHarness();
}

TEST(GameFlow, WholeGameWithPausesAndBothQuitConfirmations) {
    HarnessOptions options;
    ASSERT_TRUE(startHarness(options));

    // The studio splash stands for 101 frames.
    runFrames(100);
    EXPECT_EQ(gameFlow().screenState, StudioLogo);
    harnessFrame();
    EXPECT_EQ(gameFlow().screenState, TitleIntro);
    // The title stands still for 100 frames, then the logo shrinks for 25 while the menu rises.
    runFrames(99);
    EXPECT_EQ(display.logoPercent, 50);
    runFrames(25);
    EXPECT_EQ(display.logoPercent, 25);
    EXPECT_EQ(gameFlow().screenState, TitleIntro);
    harnessFrame();
    ASSERT_EQ(gameFlow().screenState, MainMenu);
    EXPECT_EQ(gameFlow().menus.mainMenu.y, display.ScreenHeight + 1 - 25 * gameFlow().menus.mainMenu.slideStep);

    // Start: the panel slides out for 25 frames, then the board is dealt.
    clickButton(gameFlow().menus.mainMenu.buttons[1]);
    EXPECT_EQ(gameFlow().screenState, MainMenu);
    ASSERT_TRUE(runUntil([] { return gameFlow().screenState == Playing; }, 30));
    EXPECT_EQ(gameRun().board.cardsLeft, 60);

    // A wrong pair stays face up for 82 frames after the second card.
    CardPosition first;
    ASSERT_TRUE(findFaceDown(first));
    CardPosition partner = partnerOf(first.column, first.row);
    CardPosition other{-1, -1};
    for (int64_t c = 0; c < boardColumns && other.column < 0; ++c)
        for (int64_t r = 0; r < boardRows; ++r)
            if ((c != first.column || r != first.row) && (c != partner.column || r != partner.row)) {
                other = {c, r};
                break;
            }
    clickCard(first.column, first.row);
    const Card& second = gameRun().board.board[other.column][other.row];
    platform::injectMouseMove((second.left + second.right) / 2, (second.top + second.bottom) / 2);
    platform::injectMouseButton(platform::MouseButton::Left, true);
    harnessFrame();  // the press turns the second card
    platform::injectMouseButton(platform::MouseButton::Left, false);
    EXPECT_EQ(gameRun().board.turnedCount, 2);
    runFrames(81);
    EXPECT_EQ(gameRun().board.board[other.column][other.row].state, FaceUp);
    harnessFrame();
    EXPECT_EQ(gameRun().board.board[other.column][other.row].state, FaceDown);
    EXPECT_EQ(gameRun().board.turnedCount, 0);

    // The in-game menu holds the clock: 600 frames of menu are about ten seconds of pause.
    pressKey(static_cast<int64_t>(platform::Key::Escape));
    ASSERT_EQ(gameFlow().screenState, InGameMenu);
    const int64_t startBefore = gameRun().board.gameStartMs;
    const int64_t pauseStart = platform::elapsedMs();
    runFrames(600);
    pressKey(static_cast<int64_t>(platform::Key::Escape));
    ASSERT_TRUE(runUntil([] { return gameFlow().screenState == Playing; }, 30));
    const int64_t paused = platform::elapsedMs() - pauseStart;
    EXPECT_NEAR(static_cast<double>(gameRun().board.gameStartMs - startBefore), static_cast<double>(paused), 200.0);

    // Every pair: found by the next check, faded for 32 frames, then gone.
    const int64_t playStart = gameRun().board.gameStartMs;
    int64_t pairs = 0;
    CardPosition card;
    while (findFaceDown(card)) {
        const CardPosition mate = partnerOf(card.column, card.row);
        const int64_t left = gameRun().board.cardsLeft;
        clickCard(card.column, card.row);
        clickCard(mate.column, mate.row);
        ASSERT_TRUE(runUntil([&] { return gameRun().board.cardsLeft == left - 2; }, 40)) << "pair " << pairs;
        ++pairs;
    }
    EXPECT_EQ(pairs, 30);
    EXPECT_EQ(gameRun().board.cardsLeft, 0);
    EXPECT_EQ(gameFlow().screenState, Finished);
    EXPECT_EQ(gameRun().board.gameActive, 0);
    EXPECT_NEAR(static_cast<double>(gameRun().board.gameTimeMs), static_cast<double>(platform::elapsedMs() - playStart),
                100.0);

    // Play again: the panel slides out and a new board is dealt with the music on again.
    runFrames(25);
    clickButton(gameFlow().menus.finished.buttons[1]);
    ASSERT_TRUE(runUntil([] { return gameFlow().screenState == Playing; }, 30));
    EXPECT_EQ(gameRun().board.cardsLeft, 60);
    EXPECT_EQ(platform::soundStatus(MusicSound, gameRun().audio.musicChannel), platform::SoundPlaying);

    // Leave the game through the in-game menu and its quit confirmation.
    pressKey(static_cast<int64_t>(platform::Key::Escape));
    runFrames(25);
    clickButton(gameFlow().menus.inGameMenu.buttons[3]);
    ASSERT_TRUE(runUntil([] { return gameFlow().screenState == InGameQuitConfirm; }, 30));
    runFrames(25);
    clickButton(gameFlow().menus.inGameQuit.buttons[1]);
    EXPECT_EQ(gameRun().board.gameActive, 0);
    ASSERT_TRUE(runUntil([] { return gameFlow().screenState == MainMenu; }, 30));
    runFrames(25);

    // Quit through the confirmation over the title.
    clickButton(gameFlow().menus.mainMenu.buttons[5]);
    ASSERT_TRUE(runUntil([] { return gameFlow().screenState == QuitConfirm; }, 30));
    runFrames(25);
    clickButton(gameFlow().menus.quit.buttons[1]);
    EXPECT_EQ(gameRun().loop.quitRequested, 1);

    const std::string dir = harnessDir();
    stopHarness();
    (void)dir;
}

namespace {

// Whether pressing the chosen button now would end the game or re-open a big screen: the monkey
// keeps playing, and keeps a million frames affordable.
bool pressWouldLeave() {
    if (gameFlow().screenState == QuitConfirm && gameFlow().menus.quit.choice == 1) return true;
    if (gameFlow().screenState == Settings && gameFlow().menus.settings.choice == 6)
        return gameFlow().menus.pendingGameScreen != ScreenMode::Windowed || gameFlow().menus.pendingResolution > 2;
    return false;
}

// Random input in every state, as a window system delivers it: moves, clicks (also several events
// in one frame), keys tapped and held (Escape, M, N, the volume keys, the arrows, Enter, Space),
// a controller's d-pad, stick and buttons, the controller plugged out and in, focus lost and
// gained, minimised and restored, and clicks aimed at the buttons of the panel on screen, so the
// settings screen is changed, applied and re-opened. After every frame the board, the panels and
// the settings must still make sense.
void runMonkey(uint32_t seed, int64_t frames) {
    HarnessOptions options;
    options.width = 1024;
    options.height = 576;
    options.log = false;
    ASSERT_TRUE(startHarness(options));
    std::mt19937 random(seed);
    const platform::Key keys[] = {platform::Key::Escape, platform::Key::M, platform::Key::N, platform::Key::KeypadPlus,
                                  platform::Key::KeypadMinus};
    const platform::WindowEvent windowEvents[] = {platform::WindowEvent::FocusLost, platform::WindowEvent::FocusGained,
                                                  platform::WindowEvent::Minimised, platform::WindowEvent::Restored};
    const platform::Key steeringKeys[] = {platform::Key::Up,         platform::Key::Down,  platform::Key::Left,
                                          platform::Key::Right,      platform::Key::Enter, platform::Key::Space,
                                          platform::Key::KeypadEnter};
    const platform::PadButton padButtons[] = {
        platform::PadButton::Up, platform::PadButton::Down, platform::PadButton::Left, platform::PadButton::Right,
        platform::PadButton::A,  platform::PadButton::B,    platform::PadButton::Start};
    int64_t pad = platform::attachScriptedPad();
    ASSERT_GE(pad, 0);
    bool padDown[7] = {};
    int64_t steered = 0;
    bool down = false;
    platform::Key heldKey = platform::Key::KeypadPlus;
    int64_t heldFrames = 0;  // frames left while a volume key is held
    int64_t restarts = 0, applies = 0, windowChanges = 0;
    for (int64_t frame = 0; frame < frames; ++frame) {
        const int action = static_cast<int>(random() % 100);
        if (action < 30) {
            platform::injectMouseMove(random() % 1024, random() % 576);
        } else if (action < 55) {
            down = !down;
            platform::injectMouseButton(platform::MouseButton::Left, down);
        } else if (action < 58) {
            const platform::Key key = keys[random() % 5];
            // Escape in the main menu ends the game at once; keep the monkey playing.
            if (key == platform::Key::Escape && gameFlow().screenState == MainMenu) continue;
            platform::injectKey(key, true);
            harnessFrame();
            platform::injectKey(key, false);
        } else if (action < 59 && heldFrames == 0) {
            // A volume key held down for up to two seconds of frames.
            heldKey = random() % 2 ? platform::Key::KeypadPlus : platform::Key::KeypadMinus;
            heldFrames = 1 + random() % 120;
            platform::injectKey(heldKey, true);
        } else if (action < 61) {
            // One to three window events in one frame, in any order.
            for (uint32_t n = 1 + random() % 3; n > 0; --n) platform::injectWindowEvent(windowEvents[random() % 4]);
            ++windowChanges;
        } else if (action < 64) {
            // A press and release in the same instant on a button of the panel on screen.
            const Panel* panel =
                gameFlow().screenState == TitleIntro ? nullptr : panelShownIn(gameFlow(), gameFlow().screenState).panel;
            if (panel != nullptr) {
                const MenuButton* buttons = panel->buttons;
                const size_t count = panel->buttonCount + 1;
                const size_t index = 1 + random() % (count - 1);
                const MenuButton& b = buttons[index];
                // Quitting from the main menu's confirmation ends the game; keep playing instead.
                if (gameFlow().screenState == QuitConfirm && index == 1) continue;
                // Apply re-opens the screen; big windows would make a million frames unaffordable.
                if (gameFlow().screenState == Settings && index == 6) {
                    if (gameFlow().menus.pendingGameScreen != ScreenMode::Windowed ||
                        gameFlow().menus.pendingResolution > 2)
                        continue;
                    ++applies;
                }
                const int64_t x = (b.left + b.right) / 2, y = (b.top + b.bottom) / 2;
                platform::injectMouseMove(x, y);
                platform::injectMouseButton(platform::MouseButton::Left, true);
                platform::injectMouseButton(platform::MouseButton::Left, false);
                down = false;
            }
        } else if (action < 70) {
            // One to three steering keys in one frame, each pressed and released in the same instant.
            for (uint32_t n = 1 + random() % 3; n > 0; --n) {
                const platform::Key key = steeringKeys[random() % 7];
                const bool press =
                    key == platform::Key::Enter || key == platform::Key::Space || key == platform::Key::KeypadEnter;
                if (press && pressWouldLeave()) break;
                platform::injectKey(key, true);
                platform::injectKey(key, false);
                ++steered;
            }
        } else if (action < 74) {
            // A controller button goes down or up (held ones repeat); B and Start in the main menu end
            // the game like Escape, so the monkey leaves them there.
            const int b = static_cast<int>(random() % 7);
            const platform::PadButton button = padButtons[b];
            const bool escape = button == platform::PadButton::B || button == platform::PadButton::Start;
            if (!padDown[b] && escape && gameFlow().screenState == MainMenu) continue;
            if (!padDown[b] && button == platform::PadButton::A && pressWouldLeave()) continue;
            padDown[b] = !padDown[b];
            platform::setScriptedPadButton(pad, button, padDown[b]);
            ++steered;
        } else if (action < 76) {
            // The left stick anywhere, inside its dead zone as often as outside.
            const int64_t reach = random() % 2 ? 12000 : 32767;
            platform::setScriptedPadStick(pad, static_cast<int64_t>(random() % (2 * reach + 1)) - reach,
                                          static_cast<int64_t>(random() % (2 * reach + 1)) - reach);
        } else if (action < 77 && random() % 10 == 0) {
            // Plugged out, and in again a frame later.
            platform::detachScriptedPad(pad);
            harnessFrame();
            pad = platform::attachScriptedPad();
            ASSERT_GE(pad, 0);
            for (bool& held : padDown) held = false;
        }
        if (heldFrames > 0 && --heldFrames == 0) platform::injectKey(heldKey, false);
        if (frame % 50000 == 0 && frame > 0) {
            std::printf("monkey: %lld frames\n", static_cast<long long>(frame));
            std::fflush(stdout);
        }
        if (!harnessFrame()) {
            // Escape in the main menu ends the game: start it again and go on.
            stopHarness();
            ASSERT_TRUE(startHarness(options));
            ++restarts;
            heldFrames = 0;
            continue;
        }

        int64_t faceUp = 0, onBoard = 0, turned = 0;
        for (int64_t c = 0; c < boardColumns; ++c)
            for (int64_t r = 0; r < boardRows; ++r) {
                const CardState state = gameRun().board.board[c][r].state;
                if (state == FaceUp) ++faceUp;
                if (state == FaceUp || state == Fading) ++turned;
                if (state != Gone) ++onBoard;
            }
        ASSERT_TRUE(gameFlow().screenState >= StudioLogo && gameFlow().screenState <= Finished) << "frame " << frame;
        // The keys' focus stays on the board and their choice among the panel's buttons.
        ASSERT_TRUE(gameRun().board.focus.column >= 0 && gameRun().board.focus.column < boardColumns)
            << "frame " << frame;
        ASSERT_TRUE(gameRun().board.focus.row >= 0 && gameRun().board.focus.row < boardRows) << "frame " << frame;
        if (const Panel* shown = panelShownIn(gameFlow(), gameFlow().screenState).panel) {
            ASSERT_TRUE(shown->choice >= 0 && shown->choice <= shown->buttonCount) << "frame " << frame;
        }
        if (gameFlow().screenState >= Playing) {
            ASSERT_EQ(gameRun().board.cardsLeft % 2, 0);
            ASSERT_EQ(gameRun().board.cardsLeft, onBoard) << "frame " << frame;
            ASSERT_LE(faceUp, 2);
            ASSERT_LE(turned, 2) << "frame " << frame;
            ASSERT_TRUE(gameRun().board.turnedCount >= 0 && gameRun().board.turnedCount <= 2) << "frame " << frame;
        }
        // The settings stay within their ranges whatever is clicked and held.
        ASSERT_TRUE(settings.MusicVolume >= 0 && settings.MusicVolume <= 100) << "frame " << frame;
        ASSERT_TRUE(settings.Music == 0 || settings.Music == 1);
        ASSERT_TRUE(settings.Sounds == 0 || settings.Sounds == 1);
        ASSERT_TRUE(settings.GameScreen >= ScreenMode::Fullscreen && settings.GameScreen <= ScreenMode::Borderless);
        // Music that is switched off is never heard.
        if (settings.Music == 0) {
            ASSERT_NE(platform::soundStatus(MusicSound, gameRun().audio.musicChannel), platform::SoundPlaying)
                << "frame " << frame;
        }
        // A panel at rest stands exactly where its draw procedure placed it.
        const int64_t h = display.ScreenHeight;
        struct Resting {
            ScreenState state;
            int64_t slide, y, step;
        };
        const Resting panels[] = {
            {MainMenu, gameFlow().menus.mainMenu.slide, gameFlow().menus.mainMenu.y,
             gameFlow().menus.mainMenu.slideStep},
            {InGameMenu, gameFlow().menus.inGameMenu.slide, gameFlow().menus.inGameMenu.y,
             gameFlow().menus.inGameMenu.slideStep},
            {Finished, gameFlow().menus.finished.slide, gameFlow().menus.finished.y,
             gameFlow().menus.finished.slideStep},
            {Help, gameFlow().menus.help.slide, gameFlow().menus.help.y, gameFlow().menus.help.slideStep},
            {Credits, gameFlow().menus.credits.slide, gameFlow().menus.credits.y, gameFlow().menus.credits.slideStep},
            {Settings, gameFlow().menus.settings.slide, gameFlow().menus.settings.y,
             gameFlow().menus.settings.slideStep},
            {QuitConfirm, gameFlow().menus.quit.slide, gameFlow().menus.quit.y, gameFlow().menus.quit.slideStep},
            {InGameQuitConfirm, gameFlow().menus.inGameQuit.slide, gameFlow().menus.inGameQuit.y,
             gameFlow().menus.inGameQuit.slideStep}};
        for (const Resting& p : panels) {
            if (gameFlow().screenState == p.state && p.slide == 0) {
                ASSERT_EQ(p.y, h + 1 - 25 * p.step) << "state " << p.state << " frame " << frame;
            }
        }
    }
    if (heldFrames > 0) platform::injectKey(heldKey, false);
    platform::detachScriptedPad(pad);
    harnessFrame();
    stopHarness();
    std::printf(
        "monkey: %lld frames, seed %u, %lld restarts, %lld applies, %lld window event bursts, %lld keys and pad "
        "presses\n",
        static_cast<long long>(frames), seed, static_cast<long long>(restarts), static_cast<long long>(applies),
        static_cast<long long>(windowChanges), static_cast<long long>(steered));
}

}  // namespace

TEST(GameFlow, MonkeyKeepsEveryInvariant) { runMonkey(7, 30000); }

// The long run: TAVIMO_MONKEY_FRAMES (a million, say) selects it, TAVIMO_MONKEY_SEED varies it.
TEST(GameFlow, LongMonkey) {
    const char* frames = std::getenv("TAVIMO_MONKEY_FRAMES");
    if (frames == nullptr) GTEST_SKIP() << "set TAVIMO_MONKEY_FRAMES to run";
    const char* seed = std::getenv("TAVIMO_MONKEY_SEED");
    runMonkey(seed ? static_cast<uint32_t>(std::strtoul(seed, nullptr, 10)) : 1, std::strtoll(frames, nullptr, 10));
}
