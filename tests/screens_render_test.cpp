// Panel rendering on the real screen and text service: placements, sizes, hit boxes and label
// sprites at several screen sizes, with pictures of the panels' reference sizes made here and the
// game's Baloo 2 font.
#include <gtest/gtest.h>

#include "pack/pack.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "display/assets.h"
#include "display/display.h"
#include "display/sprite_slots.h"
#include "platform/screen.h"
#include "platform/text.h"
#include "screens/finished.h"
#include "screens/help_credits.h"
#include "screens/in_game_menu.h"
#include "screens/main_menu.h"
#include "screens/panel_drawing.h"
#include "screens/quit_confirm.h"
#include "screens/screens.h"
#include "screens/settings_screen.h"
#include "settings/languages.h"
#include "settings/strings.h"

namespace {

struct Picture {
    int64_t slot, width, height;
};
// The expected numbers rest on these sizes. The quit picture, 1030 x 1118, is drawn 515 wide at
// 1920 x 1080 and so 515 x 1118 / 1030 = 559 high.
const Picture pictures[] = {
    {MainMenuPicture, 1030, 1404}, {SettingsPicture, 1262, 1120}, {CreditsPicture, 1272, 1601},
    {HelpPicture, 1272, 1601},     {QuitPicture, 1030, 1118},     {InGameMenuPicture, 1030, 1118},
    {FinishedPicture, 1030, 1118}, {ButtonPicture, 1030, 90},     {RowPicture, 1262, 65},
};

// The pictures come from the data pack in the game; here blank pictures of the reference sizes
// stand in for them, since the layout depends only on their sizes.
void makePictures() {
    for (const Picture& p : pictures) platform::createSprite(p.slot, p.width, p.height);
}

// Screen, sprites and fonts are opened once for a whole suite, while gtest builds a new fixture
// object for each case. So menus and languageList start fresh, and no placement carries over from
// one case to the next.
class PanelRendering : public ::testing::Test {
  protected:
    // Set at the very end of the suite's setup, so true means that all its steps worked. While it
    // is false, SetUp skips the case instead of failing it.
    static inline bool ready = false;
    Menus menus;                // the panels each case draws into
    LanguageList languageList;  // the languages its settings screen lists

    static void SetUpTestSuite() {
        // The 0 keeps a driver already chosen in the environment. SDL reads the variable when
        // video starts, so it must be set before initVideo.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        // The game's own faces, from the data pack the build made.
        std::vector<uint8_t> regular, bold;
        PackHandle pack = openPack(std::string(TAVIMO_BUILD_DIR) + "/Tavimo.data");
        if (pack == nullptr) return;
        const bool found = extractEntryToMemory(pack, "Baloo-Regular.ttf", regular) &&
                           extractEntryToMemory(pack, "Baloo-Bold.ttf", bold);
        if (!found) return;
        if (!platform::initSprites() || !platform::initVideo() || !platform::initText()) return;
        if (!platform::openWindow(1920, 1080, false, "Tavimo panels") || !platform::openDrawingSurface()) return;
        // The byte vectors are given away here and must not be used afterwards. Both faces share
        // one family name, differ by the bold flag, and are registered before loadFonts runs.
        platform::registerFont("Baloo", false, std::move(regular));
        platform::registerFont("Baloo", true, std::move(bold));
        loadFonts();
        ready = true;
    }

    static void TearDownTestSuite() {
        if (!ready) return;
        platform::closeScreen();
        platform::closeWindow();
        platform::freeAllFonts();
        // MainMenuSizes is a suite of its own on this fixture and runs the setup again. The setup
        // writes no false itself, so a flag left true would let cases draw on a closed screen if
        // that second setup returned early.
        ready = false;
    }

    void SetUp() override {
        if (!ready) GTEST_SKIP() << "no screen or no Baloo 2 font files";
        makePictures();
        fillResolutionTable();
        setScreen(1920, 1080);
        languageList.entries = {{"en_GB", "English"}, {"hu_HU", "Magyar"}};
        languageList.current = 0;
        const std::pair<const char*, const char*> texts[] = {
            {"tMenuTITLE", "Tavimo"},          {"tMenuSTART", "Start"},
            {"tMenuSETTINGS", "Settings"},     {"tMenuHELP", "Help"},
            {"tMenuCREDITS", "Credits"},       {"tMenuQUIT", "Quit"},
            {"tInGameRESUME", "Continue"},     {"tInGameRESTART", "Restart"},
            {"tInGameQUIT", "Quit"},           {"tFinishedNEWGAME", "Play again"},
            {"tFinishedMENU", "Main menu"},    {"tFinishedTIME", "Time:"},
            {"tSettingsLANGUAGE", "Language"}, {"tQuitQUESTION", "Do you really want to quit?"},
        };
        for (const auto& [key, text] : texts) storeText(key, text);
    }

    // Changes just the two display fields; the window opened for the suite stays 1920 x 1080. Call
    // it before the draw call whose sizes should follow it.
    static void setScreen(int64_t width, int64_t height) {
        display.ScreenWidth = width;
        display.ScreenHeight = height;
    }

    // Makes font the current drawing font and leaves it so. The result is in pixels of the 1030
    // wide label picture, before scaling to the panel.
    static int64_t labelWidth(int64_t font, const char* key) {
        platform::drawingFont(font);
        return platform::textWidth(lookupText(key));
    }
};

TEST_F(PanelRendering, LabelEdgesCoverTheDrawnLabelScaledToThePanel) {
    // A label 300 pixels wide on the main menu at 1920 x 1080.
    EXPECT_EQ(screens::labelLeft(703, 515, 300), 885);
    // 515 x (150 + 515) / 1030 is 332 once the division drops its half, and 703 + 332 = 1035.
    EXPECT_EQ(screens::labelRight(703, 515, 300), 1035);
    // An odd width puts the extra pixel on the right.
    EXPECT_EQ(screens::labelLeft(0, 1030, 301), 515 - 150);
    // 301 / 2 gives 150 for the left half, and the right half takes the rest, 301 - 150 = 151. The
    // panel is 1030 wide here, so nothing is scaled.
    EXPECT_EQ(screens::labelRight(0, 1030, 301), 515 + 151);
}

TEST_F(PanelRendering, MainMenuAt1920x1080) {
    drawMainMenu(menus);
    const Menus& m = menus;
    EXPECT_EQ(platform::spriteWidth(MainMenuPanel), 515);
    EXPECT_EQ(platform::spriteHeight(MainMenuPanel), 650);
    EXPECT_EQ(m.mainMenu.x, 703);
    // One pixel below the 1080 high screen, so the panel is out of sight until it slides in.
    EXPECT_EQ(m.mainMenu.y, 1081);
    // 650 / 25 + 1 = 27, and 25 such steps lift the panel by 675, from 1081 to 406.
    EXPECT_EQ(m.mainMenu.slideStep, 27);
    // Offsets from the panel's top edge. Entry 0 is a filler, because buttons are counted from 1.
    const int64_t tops[6] = {0, 120, 212, 305, 398, 490};
    const char* keys[6] = {"", "tMenuSTART", "tMenuSETTINGS", "tMenuHELP", "tMenuCREDITS", "tMenuQUIT"};
    for (int64_t i = 1; i <= 5; ++i) {
        const MenuButton& b = m.mainMenu.buttons[i];
        const int64_t tw = labelWidth(0, keys[i]);
        // An empty label would measure 0 and could still pass the edge checks below, so the case
        // stops here.
        ASSERT_GT(tw, 0);
        // Sprites come in pairs, normal then hovered: Start has 24 and 25, Quit 32 and 33.
        EXPECT_EQ(b.sprite, 22 + 2 * i);
        EXPECT_EQ(b.x, 703);
        // Hit edges where the panel rests (y 1081 - 25 x 27 = 406); the label rides on the panel.
        EXPECT_EQ(b.top, 406 + tops[i]) << i;
        EXPECT_EQ(b.y, 1081 + tops[i]);
        EXPECT_EQ(b.bottom, 406 + tops[i] + 45);
        EXPECT_EQ(b.left, 703 + 515 * (515 - tw / 2) / 1030);
        EXPECT_EQ(b.right, 703 + 515 * (tw - tw / 2 + 515) / 1030);
        // Both sprites of a pair must have the same size, or a label would jump when the pointer
        // enters it.
        for (int64_t sprite : {22 + 2 * i, 23 + 2 * i}) {
            EXPECT_EQ(platform::spriteWidth(sprite), 515);
            EXPECT_EQ(platform::spriteHeight(sprite), 45);
        }
    }
}

struct SizeCase {
    int64_t width, height;
    int64_t panelWidth, panelHeight, labelHeight;
};

class MainMenuSizes : public PanelRendering, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(MainMenuSizes, PanelAndLabelsFollowTheScreenHeight) {
    const SizeCase& c = GetParam();
    setScreen(c.width, c.height);
    drawMainMenu(menus);
    EXPECT_EQ(platform::spriteWidth(MainMenuPanel), c.panelWidth);
    EXPECT_EQ(platform::spriteHeight(MainMenuPanel), c.panelHeight);
    EXPECT_EQ(platform::spriteWidth(MainMenuStartButton), c.panelWidth);
    EXPECT_EQ(platform::spriteHeight(MainMenuStartButton + 1), c.labelHeight);
    // The halves are cut separately: 343 / 2 is 171, so the 1280 screen gives 640 - 171 = 469,
    // where (1280 - 343) / 2 would give 468.
    EXPECT_EQ(menus.mainMenu.x, c.width / 2 - c.panelWidth / 2);
    EXPECT_EQ(menus.mainMenu.slideStep, c.panelHeight / 25 + 1);
}

// Panel heights aren't one fixed share of the screen height: 455 of 720 and 1365 of 2160 are about
// 63 percent, 325 of 576 about 56, and 650 of 1080 about 60. Scaling the 1080 numbers wouldn't
// give these.
INSTANTIATE_TEST_SUITE_P(Edges, MainMenuSizes,
                         ::testing::Values(SizeCase{1280, 720, 343, 455, 30}, SizeCase{3840, 2160, 1030, 1365, 90},
                                           SizeCase{1024, 576, 275, 325, 24}));

// The main menu is drawn first, and the other two panels come out at its 343 pixels. Their height
// keeps the picture's shape: 343 x 1118 / 1030 = 372.
TEST_F(PanelRendering, InGameAndQuitPanelsTakeTheMainMenuWidthAt720) {
    setScreen(1280, 720);
    drawMainMenu(menus);
    drawInGameMenu(menus);
    drawQuitConfirm(menus);
    EXPECT_EQ(platform::spriteWidth(InGameMenuPanel), 343);
    EXPECT_EQ(platform::spriteHeight(InGameMenuPanel), 372);
    EXPECT_EQ(platform::spriteHeight(QuitPanel), 372);
    // 372 / 25 + 1 is 15, the step of the plain quit panel. The two in-game panels are as high but
    // have larger steps, so they come to rest higher on the screen.
    EXPECT_EQ(menus.inGameMenu.slideStep, 22);
    EXPECT_EQ(menus.inGameQuit.slideStep, 21);
    EXPECT_EQ(menus.quit.slideStep, 15);
}

TEST_F(PanelRendering, SettingsAt1920x1080) {
    drawSettings(menus, languageList, true);
    const Menus& m = menus;
    EXPECT_EQ(platform::spriteWidth(SettingsPanel), 732);
    EXPECT_EQ(platform::spriteHeight(SettingsPanel), 650);
    EXPECT_EQ(m.settings.x, 594);
    EXPECT_EQ(m.settings.y, 1081);
    EXPECT_EQ(m.settings.slideStep, 27);
    // Rows are 58 pixels apart in both lists. The lists differ by 676, one more than the slide of
    // 25 x 27 = 675, so neither follows from the other by the slide alone.
    const int64_t tops[6] = {0, 567, 625, 683, 741, 799};
    const int64_t ys[6] = {0, 1243, 1301, 1359, 1417, 1475};
    for (int64_t i = 1; i <= 5; ++i) {
        const MenuButton& row = m.settings.buttons[i];
        EXPECT_EQ(row.x, 594);
        EXPECT_EQ(row.left, 646);
        EXPECT_EQ(row.right, 1273);
        EXPECT_EQ(row.top, tops[i]) << i;
        EXPECT_EQ(row.y, ys[i]) << i;
        EXPECT_EQ(row.bottom, tops[i] + 37) << i;
        EXPECT_EQ(platform::spriteWidth(row.sprite), 732);
        EXPECT_EQ(platform::spriteHeight(row.sprite), 37);
    }
    EXPECT_EQ(m.settings.buttons[1].sprite, m.languageRowSprites[0].normalSprite);
    EXPECT_EQ(m.settings.buttons[4].sprite, WindowedRow);
    EXPECT_EQ(m.settings.buttons[5].sprite, menus.resolutionRowSprites[0].hoverSprite);
    const MenuButton& apply = m.settings.buttons[6];
    const MenuButton& back = m.settings.buttons[7];
    EXPECT_EQ((std::vector<int64_t>{apply.left, apply.top, apply.right, apply.bottom}),
              (std::vector<int64_t>{648, 886, 705, 943}));
    EXPECT_EQ((std::vector<int64_t>{back.left, back.top, back.right, back.bottom}),
              (std::vector<int64_t>{1212, 886, 1267, 943}));
}

// Pending values are written straight into menus in place of clicks, and highlightSettings alone
// turns them into sprites; nothing is drawn again.
TEST_F(PanelRendering, SettingsRowsFollowThePendingValues) {
    drawSettings(menus, languageList, true);
    Menus& m = menus;
    ASSERT_EQ(m.languageRowSprites.size(), 2u);
    m.pendingMusic = 0;
    m.pendingSounds = 1;
    m.pendingGameScreen = ScreenMode::Borderless;
    m.pendingResolution = 3;
    languageList.current = 1;
    // This reference holds as long as drawSettings isn't called again, because a redraw rebuilds
    // the rows.
    const ResolutionRowSprites& entry = m.resolutionRowSprites[3];

    highlightSettings(menus, languageList, SettingsRow::None);
    EXPECT_EQ(m.settings.buttons[1].sprite, m.languageRowSprites[1].normalSprite);
    EXPECT_EQ(m.settings.buttons[2].sprite, MusicOffRow);
    EXPECT_EQ(m.settings.buttons[3].sprite, SoundsOnRow);
    EXPECT_EQ(m.settings.buttons[4].sprite, BorderlessRow);
    EXPECT_EQ(m.settings.buttons[5].sprite, entry.disabledSprite);
    highlightSettings(menus, languageList,
                      SettingsRow::Resolution);  // grey even when hovered: the resolution needs a window
    EXPECT_EQ(m.settings.buttons[5].sprite, entry.disabledSprite);
    highlightSettings(menus, languageList, SettingsRow::Language);
    EXPECT_EQ(m.settings.buttons[1].sprite, m.languageRowSprites[1].hoverSprite);
    highlightSettings(menus, languageList, SettingsRow::Music);
    // Moving the highlight also puts the row left behind back to its normal sprite.
    EXPECT_EQ(m.settings.buttons[1].sprite, m.languageRowSprites[1].normalSprite);
    EXPECT_EQ(m.settings.buttons[2].sprite, MusicOffRow + 1);
    highlightSettings(menus, languageList, SettingsRow::GameScreen);
    EXPECT_EQ(m.settings.buttons[4].sprite, BorderlessRow + 1);

    m.pendingGameScreen = ScreenMode::Windowed;
    highlightSettings(menus, languageList, SettingsRow::Resolution);
    EXPECT_EQ(m.settings.buttons[5].sprite, entry.hoverSprite);
    EXPECT_EQ(m.settings.buttons[4].sprite, WindowedRow);
    m.pendingGameScreen = static_cast<ScreenMode>(7);  // not a mode: the row keeps what it showed
    highlightSettings(menus, languageList, SettingsRow::None);
    EXPECT_EQ(m.settings.buttons[4].sprite, WindowedRow);
}

TEST_F(PanelRendering, RenderingTheSettingsAgainReleasesTheEarlierRows) {
    drawSettings(menus, languageList, true);
    const int64_t sprites = platform::spriteCount();
    const int64_t oldRow = menus.resolutionRowSprites[0].normalSprite;
    for (int i = 0; i < 5; ++i) drawSettings(menus, languageList, false);
    EXPECT_EQ(platform::spriteCount(), sprites);
    // A redraw makes new sprites and frees the old ones, so a row's sprite number must be fetched
    // again after drawSettings.
    EXPECT_FALSE(platform::spriteExists(oldRow));
    EXPECT_EQ(menus.settings.x, 594);  // placePanel 0 keeps the placement
}

TEST_F(PanelRendering, WithoutLanguagesTheLanguageRowShowsItsLabelAlone) {
    // An empty list is a valid state: no sprites per language are made, and the row falls back to
    // a pair of its own, normal and hovered.
    languageList = LanguageList{};
    drawSettings(menus, languageList, true);
    EXPECT_TRUE(menus.languageRowSprites.empty());
    const int64_t row = menus.settings.buttons[1].sprite;
    EXPECT_NE(row, 0);
    EXPECT_EQ(platform::spriteHeight(row), 37);
    highlightSettings(menus, languageList, SettingsRow::Language);
    EXPECT_NE(menus.settings.buttons[1].sprite, 0);
    EXPECT_NE(menus.settings.buttons[1].sprite, row);
}

TEST_F(PanelRendering, LanguageNamesAreShownInUpperCase) {
    EXPECT_EQ(screens::upperCase("Magyar"), "MAGYAR");
    // The byte count stays the same, but the change differs by character: the second byte drops by
    // 0x20 in one and by 1 in the other. In the check below the lead byte changes as well, so
    // raising bytes one at a time wouldn't do.
    EXPECT_EQ(screens::upperCase("Espa\xC3\xB1ol \xC5\x91z"), "ESPA\xC3\x91OL \xC5\x90Z");
    EXPECT_EQ(screens::upperCase("\xD1\x80\xD1\x83\xD1\x81"), "\xD0\xA0\xD0\xA3\xD0\xA1");  // рус
}

TEST_F(PanelRendering, HelpAndCreditsAt1920x1080) {
    drawHelp(menus);
    drawCredits(menus);
    const Menus& m = menus;
    for (int64_t panel : {HelpPanel, CreditsPanel}) {
        EXPECT_EQ(platform::spriteWidth(panel), 595);
        EXPECT_EQ(platform::spriteHeight(panel), 750);
    }
    EXPECT_EQ((std::vector<int64_t>{m.help.x, m.help.y, m.help.slideStep}), (std::vector<int64_t>{663, 1081, 31}));
    EXPECT_EQ((std::vector<int64_t>{m.credits.x, m.credits.y, m.credits.slideStep}),
              (std::vector<int64_t>{663, 1081, 31}));
    // Both panels share one size and one step, so their close buttons rest on the same box. The
    // panel rests at 1081 - 25 x 31 = 306, and the box begins 45 below that.
    for (const MenuButton& close : {m.help.buttons[1], m.credits.buttons[1]}) {
        EXPECT_EQ((std::vector<int64_t>{close.left, close.top, close.right, close.bottom}),
                  (std::vector<int64_t>{1195, 351, 1249, 408}));
    }
}

TEST_F(PanelRendering, InGameMenuAndQuitAt1920x1080) {
    drawMainMenu(menus);
    drawInGameMenu(menus);
    drawQuitConfirm(menus);
    const Menus& m = menus;
    for (int64_t panel : {InGameMenuPanel, QuitPanel}) {
        EXPECT_EQ(platform::spriteWidth(panel), 515);
        EXPECT_EQ(platform::spriteHeight(panel), 559);
    }
    EXPECT_EQ(m.inGameMenu.x, 703);
    EXPECT_EQ(m.inGameMenu.y, 1081);
    EXPECT_EQ(m.inGameMenu.slideStep, 33);
    const int64_t tops[4] = {0, 435, 515, 595};
    const char* keys[4] = {"", "tInGameRESUME", "tInGameRESTART", "tInGameQUIT"};
    for (int64_t i = 1; i <= 3; ++i) {
        const MenuButton& b = m.inGameMenu.buttons[i];
        const int64_t tw = labelWidth(10, keys[i]);
        EXPECT_EQ(b.top, tops[i]);
        EXPECT_EQ(b.y, 1081 + tops[i] - 255);
        EXPECT_EQ(b.bottom, tops[i] + 49);
        EXPECT_EQ(b.left, 703 + 515 * (515 - tw / 2) / 1030);
        EXPECT_EQ(b.right, 703 + 515 * (tw - tw / 2 + 515) / 1030);
        EXPECT_EQ(platform::spriteWidth(b.sprite), 515);
        EXPECT_EQ(platform::spriteHeight(b.sprite + 1), 49);
    }
    EXPECT_EQ((std::vector<int64_t>{m.quit.x, m.quit.y, m.quit.slideStep}), (std::vector<int64_t>{703, 1081, 23}));
    // The same panel with a larger step: 25 x 32 lifts it to 281, while 25 x 23 lifts it to 506.
    // The 225 between them also separates the hit tops 918 and 693.
    EXPECT_EQ((std::vector<int64_t>{m.inGameQuit.x, m.inGameQuit.y, m.inGameQuit.slideStep}),
              (std::vector<int64_t>{703, 1081, 32}));
    auto box = [](const MenuButton& b) { return std::vector<int64_t>{b.left, b.top, b.right, b.bottom}; };
    EXPECT_EQ(box(m.quit.buttons[1]), (std::vector<int64_t>{769, 918, 819, 967}));
    EXPECT_EQ(box(m.quit.buttons[2]), (std::vector<int64_t>{1100, 918, 1148, 967}));
    EXPECT_EQ(box(m.inGameQuit.buttons[1]), (std::vector<int64_t>{769, 693, 819, 742}));
    EXPECT_EQ(box(m.inGameQuit.buttons[2]), (std::vector<int64_t>{1100, 693, 1148, 742}));
}

TEST_F(PanelRendering, FinishedScreenWithAndWithoutButtons) {
    drawMainMenu(menus);
    drawFinished(menus, 0, true);
    Menus& m = menus;
    EXPECT_EQ(m.finished.slideStep, 33);
    EXPECT_EQ(m.finished.buttons[1].top, 515);
    EXPECT_EQ(m.finished.buttons[2].top, 595);
    EXPECT_EQ(m.finished.buttons[2].bottom, 595 + 49);
    EXPECT_EQ(m.finished.buttons[1].y, 1081 + 260);
    // A copy, not a reference, so the comparison after the redraw still has the earlier values.
    const MenuButton kept = m.finished.buttons[1];
    // Stands for a panel that has moved; the redraw has to send it back to 1081.
    m.finished.y = 5;
    highlightFinished(menus, 2);
    drawFinished(menus, 83000, false);  // a new time: the panel again, the buttons as they were
    EXPECT_EQ(m.finished.y, 1081);
    EXPECT_EQ(m.finished.buttons[1].top, kept.top);
    EXPECT_EQ(m.finished.buttons[2].sprite, FinishedMenuButton + 1);
    highlightFinished(menus, 0);
    EXPECT_EQ(m.finished.buttons[2].sprite, FinishedMenuButton);
}

TEST_F(PanelRendering, HighlightsSwapOnlyTheHoveredRecord) {
    drawMainMenu(menus);
    drawInGameMenu(menus);
    // The range runs past both ends: -1, 0 and 6 match no main menu button, and from 4 on no
    // in-game one. The whole set must then show normal sprites.
    for (int64_t item = -1; item <= 6; ++item) {
        highlightMainMenu(menus, item);
        for (int64_t i = 1; i <= 5; ++i)
            EXPECT_EQ(menus.mainMenu.buttons[i].sprite, 22 + 2 * i + (i == item ? 1 : 0)) << item;
        highlightInGameMenu(menus, item);
        for (int64_t i = 1; i <= 3; ++i)
            EXPECT_EQ(menus.inGameMenu.buttons[i].sprite, 32 + 2 * i + (i == item ? 1 : 0)) << item;
    }
}

TEST_F(PanelRendering, WrappedTextBreaksAtSpacesAndReturnsTheLastLine) {
    platform::createSprite(ScreenshotSprite, 800, 800);
    ASSERT_TRUE(platform::beginDrawing(ScreenshotSprite));
    platform::drawingFont(6);
    const int64_t wordWidth = platform::textWidth("quit");
    // The result is the vertical position of the last line, and an empty text counts as one line.
    EXPECT_EQ(drawWrappedText(0, 100, 758, 80, "", normalColour), 100);
    EXPECT_EQ(drawWrappedText(0, 100, 758, 80, "Averyveryveryveryverylongwordwithoutanyspaceatall", normalColour), 100);
    EXPECT_EQ(drawWrappedText(0, 100, 758, 80, "quit  quit", normalColour), 100);  // fits with both spaces
    // The limit is exactly one word, which still fits, so three words take three lines: 100 + 2 x
    // 80 = 260.
    EXPECT_EQ(drawWrappedText(0, 100, wordWidth, 80, "quit quit quit", normalColour), 260);
    platform::endDrawing();
    platform::freeSprite(ScreenshotSprite);
}

}  // namespace
