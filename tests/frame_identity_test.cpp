// The screen kept from frame to frame, with only what changed drawn again, shows exactly what a
// whole redraw of the same frame shows: the real game on the software renderer at three screen
// sizes, checked in every kind of state (pointer at several places, hover changes, panels in the
// middle of a slide, cards turning, a pair half faded, the dimmed board under a panel, the last
// pair fading with the finished panel coming).
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "app/loop.h"
#include "game/board.h"
#include "platform/image.h"
#include "platform/input.h"
#include "platform/screen.h"
#include "screens/screens.h"
#include "support/harness.h"

using enum ScreenState;
using enum CardState;

namespace {

constexpr platform::SpriteId grabbed = 990;

// The frame about to be shown, read back from the screen: as the frames before left it, or drawn
// whole again.
platform::Image screenNow(bool whole) {
    if (whole) platform::requestRepaint();
    platform::Image image;
    if (platform::grabScreen(grabbed, 0, 0, platform::openScreenWidth(), platform::openScreenHeight()) != 0)
        platform::readSpritePixels(grabbed, image);
    platform::freeSprite(grabbed);
    return image;
}

// The first pixel that differs, as text ("" when the two are the same).
std::string firstDifference(const platform::Image& kept, const platform::Image& whole) {
    if (kept.width != whole.width || kept.height != whole.height || kept.pixels.size() != whole.pixels.size())
        return "sizes differ";
    for (size_t i = 0; i < kept.pixels.size(); i += 4)
        for (size_t c = 0; c < 4; ++c)
            if (kept.pixels[i + c] != whole.pixels[i + c]) {
                const int64_t at = static_cast<int64_t>(i / 4);
                return "pixel (" + std::to_string(at % kept.width) + ", " + std::to_string(at / kept.width) +
                       ") channel " + std::to_string(c) + ": " + std::to_string(kept.pixels[i + c]) + " kept, " +
                       std::to_string(whole.pixels[i + c]) + " redrawn";
            }
    return "";
}

struct ScreenSize {
    int64_t width, height;
};

class KeptScreen : public ::testing::TestWithParam<ScreenSize> {
  protected:
    void SetUp() override {
        HarnessOptions options;
        options.width = GetParam().width;
        options.height = GetParam().height;
        options.music = 0;
        options.sounds = 0;
        options.log = false;
        options.skipIntro = true;
        ASSERT_TRUE(startHarness(options));
        ASSERT_EQ(platform::rendererName(), "software");
    }
    void TearDown() override { stopHarness(); }

    // The frame just drawn, compared as kept and as drawn whole.
    void expectSame(const std::string& what) {
        const platform::Image kept = screenNow(false);
        const platform::Image whole = screenNow(true);
        ASSERT_GT(kept.width, 0) << what;
        EXPECT_EQ(firstDifference(kept, whole), "") << what;
        ++checked;
    }
    // Pointer at a place, one frame, then the check.
    void pointerAt(int64_t x, int64_t y, const std::string& what) {
        platform::injectMouseMove(x, y);
        harnessFrame();
        expectSame(what + " (pointer at " + std::to_string(x) + ", " + std::to_string(y) + ")");
    }
    static void waitFor(ScreenState state) {
        ASSERT_TRUE(runUntil([state] { return gameFlow().screenState == state; }, 2000)) << static_cast<int>(state);
    }
    static void clickCard(int64_t c, int64_t r) {
        const Card& card = gameRun().board.board[c][r];
        clickAt((card.left + card.right) / 2, (card.top + card.bottom) / 2);
    }
    static void park() {
        platform::injectMouseMove(2, 2);
        harnessFrame();
    }
    int checked = 0;
};

TEST_P(KeptScreen, ShowsWhatAWholeRedrawShows) {
    const int64_t w = GetParam().width, h = GetParam().height;
    waitFor(MainMenu);
    runFrames(30);
    // The pointer over the menu: in a corner, over two labels (hover changes), half off the screen.
    const MenuButton& start = gameFlow().menus.mainMenu.buttons[1];
    const MenuButton& help = gameFlow().menus.mainMenu.buttons[3];
    pointerAt(2, 2, "menu");
    pointerAt((start.left + start.right) / 2, (start.top + start.bottom) / 2, "menu, start hovered");
    pointerAt((help.left + help.right) / 2, (help.top + help.bottom) / 2, "menu, help hovered");
    pointerAt(help.right + 3, help.bottom + 2, "menu, hover gone");
    pointerAt(w - 4, h - 3, "menu, pointer half off the screen");
    pointerAt(w / 3, h / 2, "menu, far away");

    // Help slides in over the title (the menu sinking first), then out again.
    clickButton(help);
    for (int i = 0; i < 3; ++i) {
        runFrames(9);
        expectSame("help panel sliding in, step " + std::to_string(i));
    }
    waitFor(Help);
    runFrames(30);
    pressKey(static_cast<int64_t>(platform::Key::Escape));
    runFrames(12);
    expectSame("help panel sliding out");
    waitFor(MainMenu);
    runFrames(30);

    // The board: the pointer wandering over the cards, cards turning, a wrong pair turning back.
    clickButton(gameFlow().menus.mainMenu.buttons[1]);
    waitFor(Playing);
    runFrames(5);
    const Card& first = gameRun().board.board[0][0];
    pointerAt(first.left + 3, first.top + 3, "board");
    pointerAt(first.right + 4, first.bottom + 4, "board, pointer in the gap");
    pointerAt(w / 2, h / 2, "board, middle");
    pointerAt(w - 1, 0, "board, corner");
    int64_t other = 1;
    while (gameRun().board.board[other / boardRows][other % boardRows].face == first.face) ++other;
    clickCard(0, 0);
    expectSame("board, a card turned");
    clickCard(other / boardRows, other % boardRows);
    expectSame("board, a wrong pair");
    park();
    ASSERT_TRUE(runUntil([] { return gameRun().board.turnedCount == 0; }, 400));
    expectSame("board, the wrong pair turned back");

    // A pair fading: half way, and the pointer moving over it meanwhile.
    int64_t mate = 1;
    while (gameRun().board.board[mate / boardRows][mate % boardRows].face != first.face) ++mate;
    clickCard(0, 0);
    clickCard(mate / boardRows, mate % boardRows);
    park();
    runFrames(14);
    expectSame("board, a pair half faded");
    pointerAt(first.left + 10, first.top + 10, "board, pointer over the fading card");
    ASSERT_TRUE(
        runUntil([] { return gameRun().board.turnedCount == 0 && gameRun().board.board[0][0].state == Gone; }, 400));
    expectSame("board, the pair gone");

    // The in-game menu sliding in over the dimmed board, a hover on it, and out again.
    pressKey(static_cast<int64_t>(platform::Key::Escape));
    runFrames(10);
    expectSame("in-game menu sliding in");
    waitFor(InGameMenu);
    runFrames(30);
    const MenuButton& resume = gameFlow().menus.inGameMenu.buttons[1];
    pointerAt((resume.left + resume.right) / 2, (resume.top + resume.bottom) / 2, "in-game menu, hovered");
    pointerAt(2, h / 2, "in-game menu, over the dimmed board");
    pressKey(static_cast<int64_t>(platform::Key::Escape));
    runFrames(12);
    expectSame("in-game menu sliding out");
    waitFor(Playing);
    park();
    runFrames(3);
    expectSame("board again");

    // Every pair but the last found, then the last one fading with the finished panel coming over
    // the dimmed board: its first frame, its slide and its rest.
    const auto mateOf = [](int64_t c, int64_t r) -> CardPosition {
        const Board& board = gameRun().board;
        for (int64_t c2 = 0; c2 < boardColumns; ++c2)
            for (int64_t r2 = 0; r2 < boardRows; ++r2)
                if ((c2 != c || r2 != r) && board.board[c2][r2].state == FaceDown &&
                    board.board[c2][r2].face == board.board[c][r].face)
                    return {c2, r2};
        return {c, r};
    };
    CardPosition last{}, lastMate{};
    for (int64_t c = 0; c < boardColumns; ++c)
        for (int64_t r = 0; r < boardRows; ++r) {
            if (gameRun().board.board[c][r].state != FaceDown) continue;
            const CardPosition m = mateOf(c, r);
            if (gameRun().board.cardsLeft == 2) {
                last = {c, r};
                lastMate = m;
                continue;
            }
            clickCard(c, r);
            clickCard(m.column, m.row);
            ASSERT_TRUE(runUntil([] { return gameRun().board.turnedCount == 0; }, 400));
        }
    ASSERT_EQ(gameRun().board.cardsLeft, 2);
    park();
    runFrames(3);
    expectSame("board, the last pair left");
    clickCard(last.column, last.row);
    clickCard(lastMate.column, lastMate.row);
    park();
    runFrames(14);
    expectSame("board, the last pair half faded");
    ASSERT_TRUE(runUntil([] { return gameFlow().screenState == Finished; }, 400));
    expectSame("finished panel coming, its first frame over the dimmed board");
    runFrames(1);
    expectSame("finished panel coming, its second frame");
    runFrames(10);
    expectSame("finished panel sliding in");
    runFrames(30);
    expectSame("finished panel at rest");
    EXPECT_EQ(checked, 31);
}

INSTANTIATE_TEST_SUITE_P(Sizes, KeptScreen,
                         ::testing::Values(ScreenSize{1280, 720}, ScreenSize{1920, 1080}, ScreenSize{3840, 2160}),
                         [](const ::testing::TestParamInfo<ScreenSize>& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
