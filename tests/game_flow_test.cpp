// A whole game on the real main loop: splash, title, Start, wrong pairs, thirty pairs, a paused
// in-game menu, completion, play again, leaving through the quit confirmations.
#include <gtest/gtest.h>

#include <random>

#include "app/loop.h"
#include "audio/audio.h"
#include "display/display.h"
#include "game/board.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/sound.h"
#include "screens/screens.h"
#include "settings/settings.h"
#include "support/harness.h"
#include "support/printing.h"

using enum ScreenState;
using enum CardState;

namespace {

void clickCard(int64_t column, int64_t row) {
    const Card& card = board.board[column][row];
    clickAt((card.left + card.right) / 2, (card.top + card.bottom) / 2);
}

// The other card with the same picture.
CardPosition partnerOf(int64_t column, int64_t row) {
    for (int64_t c = 0; c < boardColumns; ++c)
        for (int64_t r = 0; r < boardRows; ++r)
            if ((c != column || r != row) && board.board[c][r].face == board.board[column][row].face) return {c, r};
    return {column, row};
}

bool findFaceDown(CardPosition& position) {
    for (int64_t c = 0; c < boardColumns; ++c)
        for (int64_t r = 0; r < boardRows; ++r)
            if (board.board[c][r].state == FaceDown) {
                position = {c, r};
                return true;
            }
    return false;
}

}  // namespace

TEST(GameFlow, WholeGameWithPausesAndBothQuitConfirmations) {
    HarnessOptions options;
    ASSERT_TRUE(startHarness(options));

    // The studio splash stands for 101 frames.
    runFrames(100);
    EXPECT_EQ(loop.screenState, StudioLogo);
    harnessFrame();
    EXPECT_EQ(loop.screenState, TitleIntro);
    // The title stands still for 100 frames, then the logo shrinks for 25 while the menu rises.
    runFrames(99);
    EXPECT_EQ(display.logoPercent, 50);
    runFrames(25);
    EXPECT_EQ(display.logoPercent, 25);
    EXPECT_EQ(loop.screenState, TitleIntro);
    harnessFrame();
    ASSERT_EQ(loop.screenState, MainMenu);
    EXPECT_EQ(menus.mainMenu.y, display.ScreenHeight + 1 - 25 * menus.mainMenu.slideStep);

    // Start: the panel slides out for 25 frames, then the board is dealt.
    clickButton(menus.mainMenu.buttons[1]);
    EXPECT_EQ(loop.screenState, MainMenu);
    ASSERT_TRUE(runUntil([] { return loop.screenState == Playing; }, 30));
    EXPECT_EQ(board.cardsLeft, 60);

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
    const Card& second = board.board[other.column][other.row];
    platform::injectMouseMove((second.left + second.right) / 2, (second.top + second.bottom) / 2);
    platform::injectMouseButton(platform::MouseButton::Left, true);
    harnessFrame();  // the press turns the second card
    platform::injectMouseButton(platform::MouseButton::Left, false);
    EXPECT_EQ(board.turnedCount, 2);
    runFrames(81);
    EXPECT_EQ(board.board[other.column][other.row].state, FaceUp);
    harnessFrame();
    EXPECT_EQ(board.board[other.column][other.row].state, FaceDown);
    EXPECT_EQ(board.turnedCount, 0);

    // The in-game menu holds the clock: 600 frames of menu are about ten seconds of pause.
    pressKey(static_cast<int64_t>(platform::Key::Escape));
    ASSERT_EQ(loop.screenState, InGameMenu);
    const int64_t startBefore = board.gameStartMs;
    const int64_t pauseStart = platform::elapsedMs();
    runFrames(600);
    pressKey(static_cast<int64_t>(platform::Key::Escape));
    ASSERT_TRUE(runUntil([] { return loop.screenState == Playing; }, 30));
    const int64_t paused = platform::elapsedMs() - pauseStart;
    EXPECT_NEAR(static_cast<double>(board.gameStartMs - startBefore), static_cast<double>(paused), 200.0);

    // Every pair: found by the next check, faded for 32 frames, then gone.
    const int64_t playStart = board.gameStartMs;
    int64_t pairs = 0;
    CardPosition card;
    while (findFaceDown(card)) {
        const CardPosition mate = partnerOf(card.column, card.row);
        const int64_t left = board.cardsLeft;
        clickCard(card.column, card.row);
        clickCard(mate.column, mate.row);
        ASSERT_TRUE(runUntil([&] { return board.cardsLeft == left - 2; }, 40)) << "pair " << pairs;
        ++pairs;
    }
    EXPECT_EQ(pairs, 30);
    EXPECT_EQ(board.cardsLeft, 0);
    EXPECT_EQ(loop.screenState, Finished);
    EXPECT_EQ(board.gameActive, 0);
    EXPECT_NEAR(static_cast<double>(board.gameTimeMs), static_cast<double>(platform::elapsedMs() - playStart), 100.0);

    // Play again: the panel slides out and a new board is dealt with the music on again.
    runFrames(25);
    clickButton(menus.finished.buttons[1]);
    ASSERT_TRUE(runUntil([] { return loop.screenState == Playing; }, 30));
    EXPECT_EQ(board.cardsLeft, 60);
    EXPECT_EQ(platform::soundStatus(MusicSound, audio.musicChannel), platform::SoundPlaying);

    // Leave the game through the in-game menu and its quit confirmation.
    pressKey(static_cast<int64_t>(platform::Key::Escape));
    runFrames(25);
    clickButton(menus.inGameMenu.buttons[3]);
    ASSERT_TRUE(runUntil([] { return loop.screenState == InGameQuitConfirm; }, 30));
    runFrames(25);
    clickButton(menus.inGameQuit.buttons[1]);
    EXPECT_EQ(board.gameActive, 0);
    ASSERT_TRUE(runUntil([] { return loop.screenState == MainMenu; }, 30));
    runFrames(25);

    // Quit through the confirmation over the title.
    clickButton(menus.mainMenu.buttons[5]);
    ASSERT_TRUE(runUntil([] { return loop.screenState == QuitConfirm; }, 30));
    runFrames(25);
    clickButton(menus.quit.buttons[1]);
    EXPECT_EQ(loop.quitRequested, 1);

    const std::string dir = harnessDir();
    stopHarness();
    (void)dir;
}

// Random clicks, moves and keys in every state; after every frame the board and the panels must
// still make sense.
TEST(GameFlow, MonkeyKeepsEveryInvariant) {
    HarnessOptions options;
    options.width = 1024;
    options.height = 576;
    options.log = false;
    ASSERT_TRUE(startHarness(options));
    std::mt19937 random(7);
    const platform::Key keys[] = {platform::Key::Escape, platform::Key::M, platform::Key::N, platform::Key::KeypadPlus,
                                  platform::Key::KeypadMinus};
    bool down = false;
    for (int64_t frame = 0; frame < 30000; ++frame) {
        const int action = static_cast<int>(random() % 100);
        if (action < 30) {
            platform::injectMouseMove(random() % 1024, random() % 576);
        } else if (action < 55) {
            down = !down;
            platform::injectMouseButton(platform::MouseButton::Left, down);
        } else if (action < 58) {
            const platform::Key key = keys[random() % 5];
            // Escape in the main menu ends the game at once; keep the monkey playing.
            if (key == platform::Key::Escape && loop.screenState == MainMenu) continue;
            platform::injectKey(key, true);
            harnessFrame();
            platform::injectKey(key, false);
        }
        if (!harnessFrame()) {
            // Escape in the main menu ends the game: start it again and go on.
            stopHarness();
            ASSERT_TRUE(startHarness(options));
            continue;
        }

        int64_t faceUp = 0, onBoard = 0;
        for (int64_t c = 0; c < boardColumns; ++c)
            for (int64_t r = 0; r < boardRows; ++r) {
                const CardState state = board.board[c][r].state;
                if (state == FaceUp) ++faceUp;
                if (state != Gone) ++onBoard;
            }
        if (loop.screenState >= Playing) {
            ASSERT_EQ(board.cardsLeft % 2, 0);
            ASSERT_EQ(board.cardsLeft, onBoard) << "frame " << frame;
            ASSERT_LE(faceUp, 2);
        }
        // A panel at rest stands exactly where its draw procedure placed it.
        const int64_t h = display.ScreenHeight;
        struct Resting {
            ScreenState state;
            int64_t slide, y, step;
        };
        const Resting panels[] = {
            {MainMenu, menus.mainMenu.slide, menus.mainMenu.y, menus.mainMenu.slideStep},
            {InGameMenu, menus.inGameMenu.slide, menus.inGameMenu.y, menus.inGameMenu.slideStep},
            {Finished, menus.finished.slide, menus.finished.y, menus.finished.slideStep},
            {Help, menus.help.slide, menus.help.y, menus.help.slideStep},
            {Credits, menus.credits.slide, menus.credits.y, menus.credits.slideStep},
            {Settings, menus.settings.slide, menus.settings.y, menus.settings.slideStep},
            {QuitConfirm, menus.quit.slide, menus.quit.y, menus.quit.slideStep},
            {InGameQuitConfirm, menus.inGameQuit.slide, menus.inGameQuit.y, menus.inGameQuit.slideStep}};
        for (const Resting& p : panels) {
            if (loop.screenState == p.state && p.slide == 0) {
                ASSERT_EQ(p.y, h + 1 - 25 * p.step) << "state " << p.state << " frame " << frame;
            }
        }
    }
    stopHarness();
}
