// The game under a player's hands on the real loop: clicks as a window system delivers them,
// focus lost and regained in every screen mode, the pointer the game holds, hand-edited settings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/loop.h"
#include "app/saving.h"
#include "audio/audio.h"
#include "base/paths.h"
#include "display/display.h"
#include "display/sprite_slots.h"
#include "game/board.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/screen.h"
#include "platform/sound.h"
#include "platform/window.h"
#include "screens/screens.h"
#include "settings/languages.h"
#include "settings/preferences.h"
#include "settings/settings.h"
#include "support/harness.h"
#include "support/process.h"

namespace {

using platform::MouseButton;
using platform::WindowEvent;

struct Point {
    int64_t x, y;
};

Point centreOf(const MenuButton& b) { return {(b.left + b.right) / 2, (b.top + b.bottom) / 2}; }
Point centreOf(const Card& c) { return {(c.left + c.right) / 2, (c.top + c.bottom) / 2}; }

// Press and release arrive together, as a touchpad tap or `xdotool click` delivers them.
void quickClickAt(Point p) {
    platform::injectMouseMove(p.x, p.y);
    platform::injectMouseButton(MouseButton::Left, true);
    platform::injectMouseButton(MouseButton::Left, false);
}

void toMainMenu() {
    ASSERT_TRUE(runUntil(
        [] { return gameFlow().screenState == ScreenState::MainMenu && gameFlow().menus.mainMenu.slide == 0; }, 400));
}

void toPlaying() {
    toMainMenu();
    quickClickAt(centreOf(gameFlow().menus.mainMenu.buttons[1]));
    ASSERT_TRUE(runUntil([] { return gameFlow().screenState == ScreenState::Playing; }, 60));
}

// Two face-down cards with different pictures.
void wrongPair(CardPosition& a, CardPosition& b) {
    a = {0, 0};
    for (int64_t c = 0; c < boardColumns; ++c)
        for (int64_t r = 0; r < boardRows; ++r)
            if (gameRun().board.board[c][r].face != gameRun().board.board[0][0].face) {
                b = {c, r};
                return;
            }
}

CardPosition partnerOf(CardPosition p) {
    for (int64_t c = 0; c < boardColumns; ++c)
        for (int64_t r = 0; r < boardRows; ++r)
            if ((c != p.column || r != p.row) &&
                gameRun().board.board[c][r].face == gameRun().board.board[p.column][p.row].face)
                return {c, r};
    return p;
}

Card& cardAt(CardPosition p) { return gameRun().board.board[p.column][p.row]; }

// The real game in a 1280x720 window, standing in its first frame.
bool startSmallGame() {
    HarnessOptions options;
    options.width = 1280;
    options.height = 720;
    return startHarness(options);
}

int64_t musicStatus() { return platform::soundStatus(MusicSound, gameRun().audio.musicChannel); }
int64_t gameClock() { return platform::elapsedMs() - gameRun().board.gameStartMs; }

}  // namespace

//---- Clicks -------------------------------------------------------------------------------------

TEST(PlayerHands, QuickClicksOnMenuLabelsEachActOnce) {
    ASSERT_TRUE(startSmallGame());
    toMainMenu();
    // No frame of hover before it: the press itself says which label it is on.
    quickClickAt(centreOf(gameFlow().menus.mainMenu.buttons[2]));
    harnessFrame();
    EXPECT_EQ(gameFlow().menus.mainMenu.choice, 2);
    EXPECT_EQ(gameFlow().menus.mainMenu.slide, -25);
    ASSERT_TRUE(runUntil(
        [] { return gameFlow().screenState == ScreenState::Settings && gameFlow().menus.settings.slide == 0; }, 60));
    // Two quick clicks on the language row within one frame: two steps through the list.
    const int64_t before = currentLanguagePosition(gameRun().languages.languageList);
    const int64_t count = static_cast<int64_t>(gameRun().languages.languageList.entries.size());
    ASSERT_GE(count, 3);
    quickClickAt(centreOf(gameFlow().menus.settings.buttons[1]));
    quickClickAt(centreOf(gameFlow().menus.settings.buttons[1]));
    harnessFrame();
    EXPECT_EQ(currentLanguagePosition(gameRun().languages.languageList), (before + 2) % count);
    // Back, then Start twice in one frame: the second press finds the panel already sliding.
    quickClickAt(centreOf(gameFlow().menus.settings.buttons[7]));
    ASSERT_TRUE(runUntil(
        [] { return gameFlow().screenState == ScreenState::MainMenu && gameFlow().menus.mainMenu.slide == 0; }, 60));
    quickClickAt(centreOf(gameFlow().menus.mainMenu.buttons[1]));
    quickClickAt(centreOf(gameFlow().menus.mainMenu.buttons[1]));
    harnessFrame();
    EXPECT_EQ(gameFlow().menus.mainMenu.slide, -25);
    ASSERT_TRUE(runUntil([] { return gameFlow().screenState == ScreenState::Playing; }, 30));
    stopHarness();
}

// A click is in the very next picture: the frame that reads it acts on it before drawing, so the
// card it turns is face up in the picture that frame hands to the next flip, and stays so.
TEST(PlayerHands, AClickIsInTheNextPicture) {
    ASSERT_TRUE(startSmallGame());
    toPlaying();
    const Card& card = cardAt({0, 0});
    const Point centre = centreOf(card);
    platform::injectMouseMove(centre.x, centre.y);
    runFrames(10);
    // The card's picture as the frame just drawn holds it (the pointer rests on it all along).
    auto cardPicture = [&card] {
        constexpr platform::SpriteId grabbed = 990;
        platform::Image image;
        if (platform::grabScreen(grabbed, card.left, card.top, card.right - card.left, card.bottom - card.top) != 0)
            platform::readSpritePixels(grabbed, image);
        platform::freeSprite(grabbed);
        return image.pixels;
    };
    const platform::PixelBuffer back = cardPicture();
    ASSERT_FALSE(back.empty());
    platform::injectMouseButton(MouseButton::Left, true);
    platform::injectMouseButton(MouseButton::Left, false);
    harnessFrame();
    EXPECT_EQ(card.state, CardState::FaceUp);
    const platform::PixelBuffer next = cardPicture();
    EXPECT_TRUE(next != back);
    runFrames(10);
    EXPECT_TRUE(cardPicture() == next);
    stopHarness();
}

TEST(PlayerHands, PressesInOneFrameTurnCardsInOrderWhereTheyHappened) {
    ASSERT_TRUE(startSmallGame());
    toPlaying();
    CardPosition first, second;
    wrongPair(first, second);
    // Two quick clicks on two cards, and the pointer already elsewhere when the frame reads them.
    quickClickAt(centreOf(cardAt(first)));
    quickClickAt(centreOf(cardAt(second)));
    platform::injectMouseMove(5, 5);
    harnessFrame();
    EXPECT_EQ(gameRun().board.turnedCount, 2);
    EXPECT_EQ(cardAt(first).state, CardState::FaceUp);
    EXPECT_EQ(cardAt(second).state, CardState::FaceUp);
    EXPECT_EQ(gameRun().board.firstCard.column, first.column);
    EXPECT_EQ(gameRun().board.firstCard.row, first.row);
    EXPECT_EQ(gameRun().board.secondCard.column, second.column);
    EXPECT_EQ(gameRun().board.secondCard.row, second.row);

    // A press held over many frames is one click; the next needs a new press.
    ASSERT_TRUE(runUntil([] { return gameRun().board.turnedCount == 0; }, 120));
    const CardPosition third = partnerOf(first);
    platform::injectMouseMove(centreOf(cardAt(third)).x, centreOf(cardAt(third)).y);
    platform::injectMouseButton(MouseButton::Left, true);
    runFrames(5);
    EXPECT_EQ(gameRun().board.turnedCount, 1);
    platform::injectMouseMove(centreOf(cardAt(first)).x, centreOf(cardAt(first)).y);
    runFrames(5);
    EXPECT_EQ(gameRun().board.turnedCount, 1);
    platform::injectMouseButton(MouseButton::Left, false);
    quickClickAt(centreOf(cardAt(first)));
    harnessFrame();
    EXPECT_EQ(gameRun().board.turnedCount, 2);
    stopHarness();
}

TEST(PlayerHands, TheWrongPairWaitStartsAfreshWithEveryDeal) {
    ASSERT_TRUE(startSmallGame());
    toPlaying();
    CardPosition a, b;
    wrongPair(a, b);
    quickClickAt(centreOf(cardAt(a)));
    quickClickAt(centreOf(cardAt(b)));
    runFrames(40);
    // Restart from the in-game menu while the wrong pair waits.
    platform::injectKey(platform::Key::Escape, true);
    platform::injectKey(platform::Key::Escape, false);
    ASSERT_TRUE(runUntil(
        [] { return gameFlow().screenState == ScreenState::InGameMenu && gameFlow().menus.inGameMenu.slide == 0; },
        60));
    quickClickAt(centreOf(gameFlow().menus.inGameMenu.buttons[2]));
    ASSERT_TRUE(runUntil([] { return gameFlow().screenState == ScreenState::Playing; }, 60));
    wrongPair(a, b);
    quickClickAt(centreOf(cardAt(a)));
    quickClickAt(centreOf(cardAt(b)));
    harnessFrame();
    runFrames(81);
    EXPECT_EQ(cardAt(b).state, CardState::FaceUp);  // the whole 82 frames, not what the last game left
    harnessFrame();
    EXPECT_EQ(cardAt(b).state, CardState::FaceDown);
    stopHarness();
}

//---- Focus, minimising and the pointer -----------------------------------------------------------

// Where the game stands when the focus goes.
enum class Stage { Splash, Menu, Playing, InGameMenu };

struct FocusCase {
    int64_t gameScreen;
    Stage stage;
    bool minimise;  // the window is minimised as well (a window manager's minimise button)
};

class FocusChanges : public ::testing::TestWithParam<FocusCase> {};

TEST_P(FocusChanges, PictureClockMusicAndPointerComeBack) {
    const FocusCase& c = GetParam();
    HarnessOptions options;
    options.width = 1280;
    options.height = 720;
    options.gameScreen = c.gameScreen;
    ASSERT_TRUE(startHarness(options));
    EXPECT_TRUE(platform::pointerHeld());
    if (c.stage != Stage::Splash) toMainMenu();
    if (c.stage == Stage::Playing || c.stage == Stage::InGameMenu) toPlaying();
    if (c.stage == Stage::InGameMenu) {
        platform::injectKey(platform::Key::Escape, true);
        platform::injectKey(platform::Key::Escape, false);
        ASSERT_TRUE(runUntil(
            [] { return gameFlow().screenState == ScreenState::InGameMenu && gameFlow().menus.inGameMenu.slide == 0; },
            60));
    }
    runFrames(3);
    const ScreenState state = gameFlow().screenState;
    const int64_t clockBefore = gameClock();
    ASSERT_EQ(musicStatus(), platform::SoundPlaying);

    platform::injectWindowEvent(WindowEvent::FocusLost);
    if (c.minimise) platform::injectWindowEvent(WindowEvent::Minimised);
    harnessFrame();  // presents the last frame drawn while active
    const int64_t rendered = platform::renderedFrameCount();
    runFrames(30);  // three seconds away
    EXPECT_EQ(gameFlow().screenState, state);
    EXPECT_FALSE(platform::pointerHeld());
    // Nothing new is drawn: the last picture stays, no empty frame replaces it.
    EXPECT_EQ(platform::renderedFrameCount(), rendered);
    // Music pauses in a borderless window, when minimised, and behind a menu over the board.
    const bool paused = c.gameScreen == 2 || (c.minimise && c.gameScreen == 1) || state > ScreenState::Playing;
    EXPECT_EQ(musicStatus(), paused ? platform::SoundPaused : platform::SoundPlaying);
    // An expose while away draws the same picture again.
    platform::injectWindowEvent(WindowEvent::RepaintRequested);
    harnessFrame();
    EXPECT_EQ(platform::renderedFrameCount(), rendered + 1);

    if (c.minimise) platform::injectWindowEvent(WindowEvent::Restored);
    platform::injectWindowEvent(WindowEvent::FocusGained);
    harnessFrame();
    harnessFrame();
    EXPECT_EQ(musicStatus(), platform::SoundPlaying);
    EXPECT_TRUE(platform::pointerHeld());
    if (state == ScreenState::Playing) {
        // The time away is not on the game clock (two frames ran since). Behind the in-game menu
        // the clock is held anyway; overlapping pauses have a test of their own.
        EXPECT_NEAR(static_cast<double>(gameClock()), static_cast<double>(clockBefore), 60.0);
    }
    stopHarness();
}

std::string focusCaseName(const ::testing::TestParamInfo<FocusCase>& info) {
    static const char* const modes[] = {"FullScreen", "Windowed", "Borderless"};
    static const char* const stages[] = {"Splash", "Menu", "Playing", "InGameMenu"};
    return std::string(modes[info.param.gameScreen]) + stages[static_cast<int>(info.param.stage)] +
           (info.param.minimise ? "Minimised" : "");
}

INSTANTIATE_TEST_SUITE_P(EveryModeAndState, FocusChanges,
                         ::testing::Values(FocusCase{0, Stage::Splash, false}, FocusCase{0, Stage::Menu, false},
                                           FocusCase{0, Stage::Playing, false}, FocusCase{0, Stage::InGameMenu, false},
                                           FocusCase{1, Stage::Splash, false}, FocusCase{1, Stage::Menu, true},
                                           FocusCase{1, Stage::Playing, false}, FocusCase{1, Stage::Playing, true},
                                           FocusCase{1, Stage::InGameMenu, true}, FocusCase{2, Stage::Menu, false},
                                           FocusCase{2, Stage::Playing, false}, FocusCase{2, Stage::InGameMenu, false}),
                         focusCaseName);

TEST(PlayerHands, OverlappingPausesLeaveTheClockOnce) {
    ASSERT_TRUE(startSmallGame());
    toPlaying();
    runFrames(60);
    const int64_t before = gameClock();
    // The menu opens, the focus goes and the window is minimised, it comes back, then play goes on.
    platform::injectKey(platform::Key::Escape, true);
    platform::injectKey(platform::Key::Escape, false);
    ASSERT_TRUE(runUntil(
        [] { return gameFlow().screenState == ScreenState::InGameMenu && gameFlow().menus.inGameMenu.slide == 0; },
        60));
    platform::injectWindowEvent(WindowEvent::FocusLost);
    platform::injectWindowEvent(WindowEvent::Minimised);
    runFrames(20);
    platform::injectWindowEvent(WindowEvent::Restored);
    runFrames(3);
    platform::injectWindowEvent(WindowEvent::FocusGained);
    runFrames(30);
    platform::injectKey(platform::Key::Escape, true);
    platform::injectKey(platform::Key::Escape, false);
    ASSERT_TRUE(runUntil([] { return gameFlow().screenState == ScreenState::Playing; }, 60));
    EXPECT_NEAR(static_cast<double>(gameClock()), static_cast<double>(before), 60.0);
    stopHarness();
}

TEST(PlayerHands, RightButtonGivesThePointerBackOnlyInAWindow) {
    for (const int64_t mode : {0, 1, 2}) {
        HarnessOptions options;
        options.width = 1280;
        options.height = 720;
        options.gameScreen = mode;
        ASSERT_TRUE(startHarness(options));
        toMainMenu();
        EXPECT_TRUE(platform::pointerHeld()) << mode;
        platform::injectMouseButton(MouseButton::Right, true);
        platform::injectMouseButton(MouseButton::Right, false);
        harnessFrame();
        EXPECT_EQ(platform::pointerHeld(), mode == 0) << mode;
        EXPECT_EQ(gameRun().loop.pointerReleased, mode == 0 ? 0 : 1) << mode;
        // Given back by the player, it stays with the desktop when the focus returns.
        platform::injectWindowEvent(WindowEvent::FocusLost);
        runFrames(3);
        platform::injectWindowEvent(WindowEvent::FocusGained);
        runFrames(2);
        EXPECT_EQ(platform::pointerHeld(), mode == 0) << mode;
        platform::injectMouseButton(MouseButton::Right, true);
        platform::injectMouseButton(MouseButton::Right, false);
        harnessFrame();
        EXPECT_TRUE(platform::pointerHeld()) << mode;
        stopHarness();
    }
}

//---- Hand-edited settings -----------------------------------------------------------------------

struct EditedCase {
    const char* name;
    int64_t music, sounds, volume;                 // as written by hand
    int64_t readMusic, readSounds, readVolume;     // as the game takes them
    platform::Key key;                             // then pressed (or held for one frame)
    int64_t afterMusic, afterSounds, afterVolume;  // and what it does
    int64_t musicAfterKey;                         // status of the music channel then
};

class HandEditedSettings : public ::testing::TestWithParam<EditedCase> {};

TEST_P(HandEditedSettings, ReadAsOnOffAndInRangeAndTheKeysWork) {
    const EditedCase& c = GetParam();
    HarnessOptions options;
    options.width = 1024;
    options.height = 576;
    options.music = c.music;
    options.sounds = c.sounds;
    options.musicVolume = c.volume;
    ASSERT_TRUE(startHarness(options));
    EXPECT_EQ(settings.Music, c.readMusic);
    EXPECT_EQ(settings.Sounds, c.readSounds);
    EXPECT_EQ(settings.MusicVolume, c.readVolume);
    const int64_t startChannel = gameRun().audio.musicChannel;
    const bool held = c.key == platform::Key::KeypadPlus || c.key == platform::Key::KeypadMinus;
    platform::injectKey(c.key, true);
    harnessFrame();
    if (!held) platform::injectKey(c.key, false);
    harnessFrame();
    if (held) platform::injectKey(c.key, false);
    harnessFrame();
    EXPECT_EQ(settings.Music, c.afterMusic);
    EXPECT_EQ(settings.Sounds, c.afterSounds);
    EXPECT_EQ(settings.MusicVolume, c.afterVolume);
    EXPECT_EQ(musicStatus(), c.musicAfterKey);
    // M stopped the one music channel rather than starting a second one beside it.
    if (c.key == platform::Key::M) {
        EXPECT_EQ(gameRun().audio.musicChannel, startChannel);
    }
    // The values are written back as the game took them (saved the game's way: after the save the
    // key may have started in the background).
    ASSERT_EQ(paths.SaveTo, harnessDir());
    ASSERT_TRUE(saveSettingsNow(gameRun().saver));
    const std::string saved = readTextFile(harnessDir() + "Tavimo.prefs");
    EXPECT_NE(saved.find("Sounds = " + std::to_string(settings.Sounds) + "\n"), std::string::npos);
    EXPECT_NE(saved.find("MusicVolume = " + std::to_string(settings.MusicVolume) + "\n"), std::string::npos);
    stopHarness();
}

INSTANTIATE_TEST_SUITE_P(Table, HandEditedSettings,
                         ::testing::Values(EditedCase{"MusicTwoIsOnAndMStopsIt", 2, 1, 100, 1, 1, 100, platform::Key::M,
                                                      0, 1, 100, platform::SoundStopped},
                                           EditedCase{"MusicMinusOneIsOnAndMStopsIt", -1, 1, 100, 1, 1, 100,
                                                      platform::Key::M, 0, 1, 100, platform::SoundStopped},
                                           EditedCase{"SoundsTwoIsOnAndNSwitchesItOff", 0, 2, 100, 0, 1, 100,
                                                      platform::Key::N, 0, 0, 100, platform::SoundStopped},
                                           EditedCase{"SoundsSevenIsOnAndNSwitchesItOff", 1, 7, 100, 1, 1, 100,
                                                      platform::Key::N, 1, 0, 100, platform::SoundPlaying},
                                           EditedCase{"VolumeFiveHundredIsFullAndPlusStays", 1, 1, 500, 1, 1, 100,
                                                      platform::Key::KeypadPlus, 1, 1, 100, platform::SoundPlaying},
                                           EditedCase{"VolumeFiveHundredIsFullAndMinusLowers", 1, 1, 500, 1, 1, 100,
                                                      platform::Key::KeypadMinus, 1, 1, 98, platform::SoundPlaying},
                                           EditedCase{"VolumeMinusThreeIsSilentAndPlusRaises", 1, 0, -3, 1, 0, 0,
                                                      platform::Key::KeypadPlus, 1, 0, 2, platform::SoundPlaying}),
                         [](const auto& info) { return std::string(info.param.name); });

//---- The settings panel -------------------------------------------------------------------------

TEST(PlayerHands, SettingsPanelShowsTheAppliedValuesAfterANewLanguage) {
    ASSERT_TRUE(startSmallGame());
    toMainMenu();
    quickClickAt(centreOf(gameFlow().menus.mainMenu.buttons[2]));
    ASSERT_TRUE(runUntil(
        [] { return gameFlow().screenState == ScreenState::Settings && gameFlow().menus.settings.slide == 0; }, 60));
    for (int i = 0; i < 10 && gameFlow().menus.pendingLanguage != "de_DE"; ++i) {
        quickClickAt(centreOf(gameFlow().menus.settings.buttons[1]));
        harnessFrame();
    }
    ASSERT_EQ(gameFlow().menus.pendingLanguage, "de_DE");
    quickClickAt(centreOf(gameFlow().menus.settings.buttons[2]));  // music off
    harnessFrame();
    quickClickAt(centreOf(gameFlow().menus.settings.buttons[6]));  // Apply
    harnessFrame();
    ASSERT_EQ(settings.Language, "de_DE");
    ASSERT_EQ(settings.Music, 0);
    ASSERT_LT(gameFlow().menus.settings.slide, 0);
    EXPECT_EQ(gameFlow().menus.settings.buttons[2].sprite, MusicOffRow);
    EXPECT_EQ(currentLanguageCode(gameRun().languages.languageList), "de_DE");
    const auto position = static_cast<size_t>(currentLanguagePosition(gameRun().languages.languageList));
    ASSERT_LT(position, gameFlow().menus.languageRowSprites.size());
    EXPECT_EQ(gameFlow().menus.settings.buttons[1].sprite, gameFlow().menus.languageRowSprites[position].normalSprite);
    stopHarness();
}
