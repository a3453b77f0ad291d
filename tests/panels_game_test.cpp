// The panels as the running game renders them from the real data pack, and how they answer the
// pointer and the keys through the real main loop.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "app/loop.h"
#include "audio/audio.h"
#include "display/display.h"
#include "display/sprite_slots.h"
#include "game/board.h"
#include "platform/input.h"
#include "platform/screen.h"
#include "platform/text.h"
#include "screens/screens.h"
#include "settings/strings.h"
#include "support/harness.h"

using enum ScreenState;
using enum CardState;

namespace {

// Puts the four hit edges into one vector in the order left, top, right, bottom, so a single
// EXPECT_EQ checks them together and prints them together on failure.
std::vector<int64_t> box(const MenuButton& b) { return {b.left, b.top, b.right, b.bottom}; }

// textWidth takes no font argument, so the font must be selected first; it stays selected
// afterwards. The width is that of the looked-up text, so expected edges follow the language in
// use and not a fixed number.
int64_t labelWidth(int64_t font, const char* key) {
    platform::drawingFont(font);
    return platform::textWidth(lookupText(key));
}

// Tests start the harness themselves, because screen size and intro differ between them, while
// TearDown stops it even after a failed assertion.
class RunningPanels : public ::testing::Test {
  protected:
    void TearDown() override { stopHarness(); }
    static void start(int64_t width, int64_t height, bool skipIntro) {
        HarnessOptions options;
        options.width = width;
        options.height = height;
        options.log = false;
        options.skipIntro = skipIntro;
        ASSERT_TRUE(startHarness(options));
    }
};

TEST_F(RunningPanels, WorkedExamplesAt1920x1080) {
    start(1920, 1080, false);
    // A reference to the live menus, not a copy: the checks after runFrames at the end read the
    // moved positions through it.
    const Menus& m = gameFlow().menus;

    // Main menu: 515 x 650, rising from 1081 by 27 a frame to rest at 406, where its hit edges lie.
    EXPECT_EQ(platform::spriteWidth(MainMenuPanel), 515);
    EXPECT_EQ(platform::spriteHeight(MainMenuPanel), 650);
    // At this point nothing has slid yet, so y is still 1081, one below the last screen row. A
    // slide has 25 steps: 1081 - 25 * 27 = 406.
    EXPECT_EQ((std::vector<int64_t>{m.mainMenu.x, m.mainMenu.y, m.mainMenu.slideStep}),
              (std::vector<int64_t>{703, 1081, 27}));
    const char* mainKeys[6] = {"", "tMenuSTART", "tMenuSETTINGS", "tMenuHELP", "tMenuCREDITS", "tMenuQUIT"};
    // Offsets from the panel's top. Slot 0 is a filler because buttons are numbered from 1.
    const int64_t mainTops[6] = {0, 120, 212, 305, 398, 490};
    for (int64_t i = 1; i <= 5; ++i) {
        // The label is centred on 515 in a layout 1030 wide, then scaled to the 515 pixel panel.
        // For tw = 200 the edges are 703 + 515 * 415 / 1030 = 910 and 703 + 515 * 615 / 1030 =
        // 1010. Using tw - tw / 2 on the right gives the spare pixel of an odd width to that side.
        const int64_t tw = labelWidth(0, mainKeys[i]);
        EXPECT_GT(tw, 0) << mainKeys[i];
        EXPECT_EQ(box(m.mainMenu.buttons[i]),
                  (std::vector<int64_t>{703 + 515 * (515 - tw / 2) / 1030, 406 + mainTops[i],
                                        703 + 515 * (tw - tw / 2 + 515) / 1030, 406 + mainTops[i] + 45}))
            << i;
        // The drawn y counts from the panel's starting place at 1081, whereas the hit edges above
        // count from its resting place at 406.
        EXPECT_EQ(m.mainMenu.buttons[i].y, 1081 + mainTops[i]);
    }

    // Settings: 732 x 650 at 594; rows 646..1273; the two icons.
    EXPECT_EQ(platform::spriteWidth(SettingsPanel), 732);
    EXPECT_EQ(platform::spriteHeight(SettingsPanel), 650);
    EXPECT_EQ((std::vector<int64_t>{m.settings.x, m.settings.y, m.settings.slideStep}),
              (std::vector<int64_t>{594, 1081, 27}));
    const int64_t rowTops[6] = {0, 567, 625, 683, 741, 799};
    for (int64_t i = 1; i <= 5; ++i) {
        EXPECT_EQ(box(m.settings.buttons[i]), (std::vector<int64_t>{646, rowTops[i], 1273, rowTops[i] + 37})) << i;
        // Drawn position and hit edge have separate expected numbers: 1243 - 25 * 27 = 568, one
        // pixel away from the first row's hit top of 567.
        EXPECT_EQ(m.settings.buttons[i].y, 1243 + 58 * (i - 1)) << i;
    }
    EXPECT_EQ(box(m.settings.buttons[6]), (std::vector<int64_t>{648, 886, 705, 943}));
    EXPECT_EQ(box(m.settings.buttons[7]), (std::vector<int64_t>{1212, 886, 1267, 943}));

    // Help and credits: 595 x 750 at 663, step 31, the close icon.
    for (int64_t panel : {HelpPanel, CreditsPanel}) {
        EXPECT_EQ(platform::spriteWidth(panel), 595);
        EXPECT_EQ(platform::spriteHeight(panel), 750);
    }
    EXPECT_EQ((std::vector<int64_t>{m.help.x, m.help.y, m.help.slideStep}), (std::vector<int64_t>{663, 1081, 31}));
    // The panel rests at 1081 - 25 * 31 = 306, so the icon's hit box begins 45 pixels below its
    // top.
    EXPECT_EQ(box(m.help.buttons[1]), (std::vector<int64_t>{1195, 351, 1249, 408}));
    EXPECT_EQ(box(m.credits.buttons[1]), (std::vector<int64_t>{1195, 351, 1249, 408}));

    // In-game menu and the two quit placements: 515 x 559 at 703.
    EXPECT_EQ(platform::spriteHeight(InGameMenuPanel), 559);
    EXPECT_EQ(platform::spriteHeight(QuitPanel), 559);
    EXPECT_EQ((std::vector<int64_t>{m.inGameMenu.x, m.inGameMenu.slideStep}), (std::vector<int64_t>{703, 33}));
    const char* inGameKeys[4] = {"", "tInGameRESUME", "tInGameRESTART", "tInGameQUIT"};
    const int64_t inGameTops[4] = {0, 435, 515, 595};
    for (int64_t i = 1; i <= 3; ++i) {
        const int64_t tw = labelWidth(10, inGameKeys[i]);
        EXPECT_EQ(box(m.inGameMenu.buttons[i]),
                  (std::vector<int64_t>{703 + 515 * (515 - tw / 2) / 1030, inGameTops[i],
                                        703 + 515 * (tw - tw / 2 + 515) / 1030, inGameTops[i] + 49}))
            << i;
    }
    EXPECT_EQ(m.inGameMenu.buttons[1].y, 1261);
    EXPECT_EQ(m.quit.slideStep, 23);
    EXPECT_EQ(box(m.quit.buttons[1]), (std::vector<int64_t>{769, 918, 819, 967}));
    EXPECT_EQ(box(m.quit.buttons[2]), (std::vector<int64_t>{1100, 918, 1148, 967}));
    // Both placements share the icon columns and differ only in travel: 25 * (32 - 23) = 225
    // pixels, which is also the gap between the hit tops, 918 - 693.
    EXPECT_EQ(m.inGameQuit.slideStep, 32);
    EXPECT_EQ(box(m.inGameQuit.buttons[1]), (std::vector<int64_t>{769, 693, 819, 742}));
    EXPECT_EQ(box(m.inGameQuit.buttons[2]), (std::vector<int64_t>{1100, 693, 1148, 742}));

    // After the title sequence the main menu rests at 406 and its hit edges are on the screen.
    runFrames(101 + 126);
    ASSERT_EQ(gameFlow().screenState, MainMenu);
    EXPECT_EQ(m.mainMenu.y, 406);
    EXPECT_EQ(m.mainMenu.buttons[1].top, 406 + 120);
}

// A screen size followed by the main menu panel and button sprite sizes expected for it.
struct EdgeSize {
    int64_t width, height, panelWidth, panelHeight, labelHeight;
};

// Adding WithParamInterface to the existing fixture keeps its start and TearDown for the
// parameterized test.
class RunningPanelSizes : public RunningPanels, public ::testing::WithParamInterface<EdgeSize> {};

TEST_P(RunningPanelSizes, MainMenuFollowsTheScreenHeight) {
    const EdgeSize& c = GetParam();
    start(c.width, c.height, false);
    EXPECT_EQ(display.ScreenHeight, c.height);
    EXPECT_EQ(platform::spriteWidth(MainMenuPanel), c.panelWidth);
    EXPECT_EQ(platform::spriteHeight(MainMenuPanel), c.panelHeight);
    // A button's highlighted sprite directly follows its normal one, hence the + 1 to take in the
    // quit button's second sprite. The sprites are as wide as the panel, so a button's hit edges
    // cannot be read from its sprite width.
    for (int64_t sprite = MainMenuStartButton; sprite <= MainMenuQuitButton + 1; ++sprite) {
        EXPECT_EQ(platform::spriteWidth(sprite), c.panelWidth) << sprite;
        EXPECT_EQ(platform::spriteHeight(sprite), c.labelHeight) << sprite;
    }
}

// The sizes are written out because scaling the 1080 case does not give them: 650 * 720 / 1080 is
// 433, while 455 is expected.
INSTANTIATE_TEST_SUITE_P(Edges, RunningPanelSizes,
                         ::testing::Values(EdgeSize{1280, 720, 343, 455, 30}, EdgeSize{3840, 2160, 1030, 1365, 90},
                                           EdgeSize{1024, 576, 275, 325, 24}));

// Centre of a record's hit box.
void clickRecord(const MenuButton& b) { clickAt((b.left + b.right) / 2, (b.top + b.bottom) / 2); }

TEST_F(RunningPanels, StartingAGameAndFindingAPairPlaysTheMatchEffectOnce) {
    start(1920, 1080, true);
    ASSERT_EQ(gameFlow().screenState, MainMenu);
    clickRecord(gameFlow().menus.mainMenu.buttons[1]);
    EXPECT_EQ(gameFlow().menus.mainMenu.slide, -24);    // the press frame already slid one step
    // If this click were taken, the choice would become 3 and the slide would end in Help, so the
    // wait for Playing would run out.
    clickRecord(gameFlow().menus.mainMenu.buttons[3]);  // during the slide: nothing
    ASSERT_TRUE(runUntil([] { return gameFlow().screenState == Playing; }, 30));

    // Points into the running board, so first->state further down is the card's state after the
    // clicks.
    const Card* first = &gameRun().board.board[0][0];
    const Card* second = nullptr;
    // The break leaves only the row loop; the test on second ends the column loop. Position 0, 0
    // is skipped because the first card would match itself.
    for (int64_t c = 0; c < boardColumns && second == nullptr; ++c)
        for (int64_t r = 0; r < boardRows; ++r)
            if ((c != 0 || r != 0) && gameRun().board.board[c][r].face == first->face) {
                second = &gameRun().board.board[c][r];
                break;
            }
    ASSERT_NE(second, nullptr);
    // The channel in use before the clicks is removed from the set later, so what remains are the
    // channels taken since. A second start of the effect on yet another channel would leave two
    // entries.
    const int64_t before = gameRun().audio.effectChannel;
    std::set<int64_t> channels;
    clickAt((first->left + first->right) / 2, (first->top + first->bottom) / 2);
    clickAt((second->left + second->right) / 2, (second->top + second->bottom) / 2);
    for (int i = 0; i < 40; ++i) {
        harnessFrame();
        channels.insert(gameRun().audio.effectChannel);
    }
    EXPECT_EQ(first->state, Gone);
    EXPECT_EQ(gameRun().board.cardsLeft, 58);
    channels.erase(before);
    EXPECT_EQ(channels.size(), 1u);
}

TEST_F(RunningPanels, HelpClosesOnItsIconAndTheMainMenuComesBackToItsPlace) {
    start(1920, 1080, true);
    clickRecord(gameFlow().menus.mainMenu.buttons[3]);
    // Leaving the main menu and raising the help panel take 25 steps each, so 60 frames are
    // enough. Waiting for slide 0 matters because clicks are ignored while a panel slides.
    ASSERT_TRUE(runUntil([] { return gameFlow().screenState == Help && gameFlow().menus.help.slide == 0; }, 60));
    EXPECT_EQ(gameFlow().menus.help.y, 306);
    // This point lies inside the resting panel, which spans 663 to 1258 and 306 to 1056, but
    // outside the icon's box.
    clickAt(1100, 600);  // not the icon
    EXPECT_EQ(gameFlow().menus.help.slide, 0);
    clickRecord(gameFlow().menus.help.buttons[1]);
    ASSERT_TRUE(
        runUntil([] { return gameFlow().screenState == MainMenu && gameFlow().menus.mainMenu.slide == 0; }, 60));
    EXPECT_EQ(gameFlow().menus.mainMenu.y, 406);
    // Sliding out retraces the rise, 306 + 25 * 31 = 1081, so the panel can be opened again from
    // the same place.
    EXPECT_EQ(gameFlow().menus.help.y, 1081);
}

}  // namespace
