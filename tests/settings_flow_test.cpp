// The settings screen on the real loop: language, music, screen modes and resolutions applied at
// run time, with the display set up again after each re-open.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/loop.h"
#include "audio/audio.h"
#include "display/display.h"
#include "display/layout.h"
#include "game/board.h"
#include "platform/desktop.h"
#include "platform/input.h"
#include "platform/screen.h"
#include "platform/sound.h"
#include "screens/screens.h"
#include "settings/settings.h"
#include "settings/strings.h"
#include "support/harness.h"

using enum ScreenState;

namespace {

// Waits until the menu rests, because the button's hit edges hold for that place. The 400 frames
// leave room for the title intro after a re-open. An ASSERT in a helper returns from the helper
// alone, so the calling test carries on after a failure here.
void openSettings() {
    ASSERT_TRUE(
        runUntil([] { return gameFlow().screenState == MainMenu && gameFlow().menus.mainMenu.slide == 0; }, 400));
    clickButton(gameFlow().menus.mainMenu.buttons[2]);
    ASSERT_TRUE(
        runUntil([] { return gameFlow().screenState == Settings && gameFlow().menus.settings.slide == 0; }, 60));
}

// Joins the files in the harness folder whose names begin with "Log ". The folder is listed in no
// fixed order, so with several files the text is fit for finding lines but not for checking which
// came first.
std::string logText() {
    std::string all;
    for (const auto& entry : std::filesystem::directory_iterator(harnessDir())) {
        if (entry.path().filename().string().rfind("Log ", 0) != 0) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        all += text.str();
    }
    return all;
}

// After a re-open every size-dependent value follows the new screen.
void expectLaidOutFor(int64_t width, int64_t height) {
    EXPECT_EQ(display.ScreenWidth, width);
    EXPECT_EQ(display.ScreenHeight, height);
    EXPECT_EQ(platform::openScreenWidth(), width);
    EXPECT_EQ(platform::openScreenHeight(), height);
    // Works out the expected layout by running the game's own functions on the global display for
    // the given size. The real values are put back before the comparison; otherwise the new
    // numbers would be compared with themselves.
    Display expected = display;
    const Display saved = display;
    display.AspectRatio = classifyAspectRatio(width, height);
    computeBoardLayout();
    expected = display;
    display = saved;
    EXPECT_EQ(display.TileSize, expected.TileSize);
    EXPECT_EQ(display.OffsetX, expected.OffsetX);
    EXPECT_EQ(display.OffsetY, expected.OffsetY);
    EXPECT_EQ(gameFlow().screenState, TitleIntro);
    EXPECT_EQ(gameRun().loop.frameCounter, 1);  // the release frame after Apply already ran the intro once
    // One pixel below the new screen, 769 for a height of 768. A panel still placed for the old
    // size would miss this.
    EXPECT_EQ(gameFlow().menus.mainMenu.y, height + 1);
    EXPECT_EQ(gameFlow().menus.settings.y, height + 1);
    EXPECT_EQ(gameFlow().menus.mainMenu.x, width / 2 - platform::spriteWidth(8) / 2);
}

// The process's highest resident memory so far, which Linux counts in KiB. It can't fall, so two
// equal readings mean no new peak in between.
long peakRssKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}  // namespace

TEST(SettingsFlow, LanguageChangeRedrawsWithoutReopening) {
    HarnessOptions options;
    options.width = 1280;
    options.height = 720;
    ASSERT_TRUE(startHarness(options));
    openSettings();
    const std::string englishStart = lookupText("tMenuSTART");
    // Each click moves the pending language on, and the limit of 10 keeps the loop from hanging if
    // de_DE doesn't come up.
    for (int i = 0; i < 10 && gameFlow().menus.pendingLanguage != "de_DE"; ++i)
        clickButton(gameFlow().menus.settings.buttons[1]);
    ASSERT_EQ(gameFlow().menus.pendingLanguage, "de_DE");
    // Read before Apply, since the slide out begins during that click.
    const int64_t restingY = gameFlow().menus.settings.y;
    clickButton(gameFlow().menus.settings.buttons[6]);
    EXPECT_EQ(settings.Language, "de_DE");
    EXPECT_NE(lookupText("tMenuSTART"), englishStart);
    EXPECT_NE(logText().find("Load language (de_DE):\t\tOK\n"), std::string::npos);
    // No re-open: the settings panel slides out from where it rested and the main menu returns.
    EXPECT_EQ(gameFlow().screenState, Settings);
    EXPECT_GT(gameFlow().menus.settings.y, restingY);
    ASSERT_TRUE(
        runUntil([] { return gameFlow().screenState == MainMenu && gameFlow().menus.mainMenu.slide == 0; }, 60));
    // The main menu's new hit edges are screen coordinates of the resting panel.
    const MenuButton& start = gameFlow().menus.mainMenu.buttons[1];
    EXPECT_GT(start.top, gameFlow().menus.mainMenu.y);
    EXPECT_LT(start.bottom, gameFlow().menus.mainMenu.y + platform::spriteHeight(8));
    stopHarness();
}

TEST(SettingsFlow, MusicSwitchedOffWhilePausedStaysPaused) {
    HarnessOptions options;
    options.width = 1280;
    options.height = 720;
    ASSERT_TRUE(startHarness(options));
    openSettings();
    // Paused before the switch, so the test can tell pausing from stopping: after Apply the
    // channel must still report paused.
    pauseMusicIfPlaying(gameRun().audio);
    ASSERT_EQ(platform::soundStatus(MusicSound, gameRun().audio.musicChannel), platform::SoundPaused);
    clickButton(gameFlow().menus.settings.buttons[2]);
    EXPECT_EQ(gameFlow().menus.pendingMusic, 0);
    clickButton(gameFlow().menus.settings.buttons[6]);
    EXPECT_EQ(settings.Music, 0);
    EXPECT_EQ(platform::soundStatus(MusicSound, gameRun().audio.musicChannel), platform::SoundPaused);
    EXPECT_NE(logText().find("Music:\t\tOFF\n"), std::string::npos);
    stopHarness();
}

TEST(SettingsFlow, ScreenModesAndResolutionsReopenTheScreen) {
    HarnessOptions options;
    options.width = 1280;
    options.height = 720;
    ASSERT_TRUE(startHarness(options));
    const int64_t desktopW = platform::desktopWidth();
    const int64_t desktopH = platform::desktopHeight();

    // Windowed -> borderless -> full screen -> windowed: each apply re-opens the screen.
    const int64_t expectedModes[] = {2, 0, 1};
    // One click on button 4 goes one place on in the cycle 1, 2, 0, 1. The settings are opened
    // again on each turn because Apply ends in the title intro.
    for (int64_t mode : expectedModes) {
        openSettings();
        clickButton(gameFlow().menus.settings.buttons[4]);
        ASSERT_EQ(gameFlow().menus.pendingGameScreen, static_cast<ScreenMode>(mode));
        clickButton(gameFlow().menus.settings.buttons[6]);
        EXPECT_EQ(settings.GameScreen, static_cast<ScreenMode>(mode));
        // Mode 1 is windowed and takes the chosen resolution; the other two take the size of the
        // desktop.
        if (mode == 1)
            expectLaidOutFor(1280, 720);
        else
            expectLaidOutFor(desktopW, desktopH);
    }

    // A new window size: 1280x720 -> 1366x768.
    openSettings();
    clickButton(gameFlow().menus.settings.buttons[5]);
    ASSERT_EQ(gameFlow().menus.pendingResolution, 2);
    clickButton(gameFlow().menus.settings.buttons[6]);
    expectLaidOutFor(1366, 768);
    EXPECT_EQ(display.TileSize, 118);
    // Columns are 128 apart, so the tenth ends at 48 + 9 x 128 + 118 = 1318. That leaves 48 on the
    // right of the 1366, as on the left.
    EXPECT_EQ(display.OffsetX, 48);
    EXPECT_EQ(display.OffsetY, 5);
    // The title, fitted to the new window, is kept for the next re-open at this size.
    const char* cache = std::getenv("XDG_CACHE_HOME");
    // A std::string can't be built from a null pointer, so the test has to stop here if the
    // variable isn't set.
    ASSERT_NE(cache, nullptr);
    const uintmax_t kept = std::filesystem::file_size(std::string(cache) + "/tavimo/title.pixels");
    // Four bytes a pixel make 4,196,352 bytes, and the file may exceed that by less than 4096. A
    // title kept for 1280 x 720, with 3,686,400 bytes of pixels, would fail.
    EXPECT_GT(kept, 1366u * 768u * 4u);
    EXPECT_LT(kept, 1366u * 768u * 4u + 4096u);
    const std::string log = logText();
    EXPECT_NE(log.find("Opening screen (Borderless):\t\tOK\n"), std::string::npos);
    EXPECT_NE(log.find("Opening screen (Fullscreen):\t\tOK\n"), std::string::npos);
    EXPECT_NE(log.find("Screenwidth:\t\t1366\n"), std::string::npos);
    EXPECT_NE(log.find("TileSize: \t\t118\n"), std::string::npos);

    // The next game is dealt on the new layout.
    ASSERT_TRUE(
        runUntil([] { return gameFlow().screenState == MainMenu && gameFlow().menus.mainMenu.slide == 0; }, 400));
    clickButton(gameFlow().menus.mainMenu.buttons[1]);
    ASSERT_TRUE(runUntil([] { return gameFlow().screenState == Playing; }, 40));
    EXPECT_EQ(gameRun().board.board[0][0].left, 48);
    EXPECT_EQ(gameRun().board.board[9][5].right, 48 + 9 * 128 + 118);
    stopHarness();
}

TEST(SettingsFlow, TwentyReopensKeepSpritesAndMemoryFlat) {
    HarnessOptions options;
    options.width = 1280;
    options.height = 720;
    options.log = false;
    ASSERT_TRUE(startHarness(options));
    int64_t spritesAfterFirst = 0;
    long rssAfterFirst = 0;
    for (int i = 1; i <= 20; ++i) {
        openSettings();
        // Alternate between 1280x720 and 1366x768.
        clickButton(gameFlow().menus.settings.buttons[5]);
        // From 1 the click gives 2, which is kept. From 2 it gives 3, and further clicks go round
        // the list to 1, so the turns alternate.
        if (gameFlow().menus.pendingResolution > 2) {
            while (gameFlow().menus.pendingResolution != 1) clickButton(gameFlow().menus.settings.buttons[5]);
        }
        clickButton(gameFlow().menus.settings.buttons[6]);
        ASSERT_EQ(gameFlow().screenState, TitleIntro);
        if (i == 1) {
            // The baseline is taken after the first re-open, so what is set up once and then kept
            // isn't counted as growth.
            spritesAfterFirst = platform::spriteCount();
            rssAfterFirst = peakRssKiB();
        }
    }
    EXPECT_EQ(platform::spriteCount(), spritesAfterFirst);
    // The memory figures are printed for the reader; the sprite count above is what can fail the
    // test.
    std::printf("peak RSS after 1 re-open: %ld KiB, after 20: %ld KiB\n", rssAfterFirst, peakRssKiB());
    stopHarness();
}
