// What the player hears, taken from the mixed output itself: SDL's "disk" audio driver writes every
// sample the game mixes into a file, in real time, while the real loop runs.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "app/loop.h"
#include "audio/audio.h"
#include "game/board.h"
#include "platform/input.h"
#include "platform/sound.h"
#include "platform/window.h"
#include "screens/screens.h"
#include "settings/settings.h"
#include "support/harness.h"
#include "support/process.h"

namespace {

constexpr int64_t bytesPerSecond = 44100 * 2 * 2;  // 16-bit stereo
std::string audioFile;

int64_t audioBytes() {
    std::error_code error;
    const auto size = std::filesystem::file_size(audioFile, error);
    return error ? 0 : static_cast<int64_t>(size);
}

// Waits (in real time: the device plays at its own pace) until `seconds` more of audio are out.
int64_t waitForAudio(double seconds) {
    const int64_t target = audioBytes() + static_cast<int64_t>(seconds * bytesPerSecond);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (audioBytes() < target && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return audioBytes();
}

struct Level {
    int peak = 0;
    double rms = 0;
};

// The level of what was mixed from `from` for `seconds`, skipping what the device had already
// mixed ahead when something changed.
Level levelAfter(int64_t from, double seconds) {
    const int64_t skip = bytesPerSecond / 8;
    const int64_t begin = (from + skip) & ~int64_t{3};
    const int64_t length = static_cast<int64_t>(seconds * bytesPerSecond) & ~int64_t{3};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (audioBytes() < begin + length && std::chrono::steady_clock::now() < deadline) waitForAudio(0.05);
    if (audioBytes() < begin + length) {
        ADD_FAILURE() << "no audio mixed into " << audioFile;
        return {};
    }
    std::ifstream in(audioFile, std::ios::binary);
    in.seekg(begin);
    std::vector<int16_t> samples(static_cast<size_t>(length / 2));
    in.read(reinterpret_cast<char*>(samples.data()), length);
    Level level;
    double sum = 0;
    for (int16_t s : samples) {
        level.peak = std::max(level.peak, std::abs(static_cast<int>(s)));
        sum += static_cast<double>(s) * s;
    }
    level.rms = samples.empty() ? 0 : std::sqrt(sum / static_cast<double>(samples.size()));
    return level;
}

// True once a quarter of a second goes by in silence (within ten seconds).
bool silenceFollows() {
    for (int i = 0; i < 40; ++i)
        if (levelAfter(audioBytes(), 0.25).peak == 0) return true;
    return false;
}

void endDiskAudio() {
    stopHarness();
    platform::closeSound();
    // The next test in this process brings audio up again on the quiet dummy driver.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::error_code error;
    std::filesystem::remove_all(std::filesystem::path(audioFile).parent_path(), error);
}

bool startWithDiskAudio(int64_t music) {
    audioFile = makeTempDir() + "/mixed.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", audioFile.c_str(), 1);
    // Audio brought up by an earlier test in this process starts again on the disk driver.
    platform::closeSound();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    HarnessOptions options;
    options.width = 1024;
    options.height = 576;
    options.gameScreen = 2;  // borderless: losing the focus pauses the music in every state
    options.music = music;
    if (!startHarness(options)) return false;
    const char* driver = SDL_GetCurrentAudioDriver();
    return driver != nullptr && std::string(driver) == "disk";
}

void quickClick(int64_t x, int64_t y) {
    platform::injectMouseMove(x, y);
    platform::injectMouseButton(platform::MouseButton::Left, true);
    platform::injectMouseButton(platform::MouseButton::Left, false);
}

}  // namespace

TEST(SoundHeard, MusicPausesResumesStopsAndFollowsTheVolume) {
    ASSERT_TRUE(startWithDiskAudio(1));
    runFrames(5);
    EXPECT_GT(levelAfter(audioBytes(), 0.5).peak, 300) << "music after start-up";

    platform::injectWindowEvent(platform::WindowEvent::FocusLost);
    runFrames(3);
    EXPECT_EQ(levelAfter(audioBytes(), 0.4).peak, 0) << "silent while away";

    platform::injectWindowEvent(platform::WindowEvent::FocusGained);
    runFrames(3);
    const Level full = levelAfter(audioBytes(), 1.0);
    EXPECT_GT(full.peak, 300) << "music again when the focus is back";

    // Keypad minus held for 80 frames: volume 20.
    platform::injectKey(platform::Key::KeypadMinus, true);
    runFrames(80);
    platform::injectKey(platform::Key::KeypadMinus, false);
    harnessFrame();
    ASSERT_EQ(settings.MusicVolume, 20);
    const Level quiet = levelAfter(audioBytes(), 1.0);
    EXPECT_GT(quiet.peak, 0);
    EXPECT_LT(quiet.rms, full.rms * 0.5) << full.rms << " at 100, " << quiet.rms << " at 20";

    pressKey(static_cast<int64_t>(platform::Key::M));
    ASSERT_EQ(settings.Music, 0);
    EXPECT_EQ(levelAfter(audioBytes(), 0.4).peak, 0) << "silent after M";
    endDiskAudio();
}

TEST(SoundHeard, OneMatchEffectPerFoundPair) {
    ASSERT_TRUE(startWithDiskAudio(0));
    ASSERT_TRUE(runUntil(
        [] { return gameFlow().screenState == ScreenState::MainMenu && gameFlow().menus.mainMenu.slide == 0; }, 400));
    // The effect played once by itself, as the reference.
    platform::playSound(MatchSound, platform::SoundNewChannel, 25);
    const Level once = levelAfter(audioBytes() - bytesPerSecond / 8, 1.5);
    ASSERT_GT(once.peak, 300);
    ASSERT_TRUE(silenceFollows());

    const MenuButton& start = gameFlow().menus.mainMenu.buttons[1];
    quickClick((start.left + start.right) / 2, (start.top + start.bottom) / 2);
    ASSERT_TRUE(runUntil([] { return gameFlow().screenState == ScreenState::Playing; }, 60));
    for (int pair = 0; pair < 2; ++pair) {
        // A face-down card and its partner.
        CardPosition a{-1, -1}, b{-1, -1};
        for (int64_t c = 0; c < boardColumns && b.column < 0; ++c)
            for (int64_t r = 0; r < boardRows && b.column < 0; ++r) {
                const Card& card = gameRun().board.board[c][r];
                if (card.state != CardState::FaceDown) continue;
                if (a.column < 0) {
                    a = {c, r};
                } else if (card.face == gameRun().board.board[a.column][a.row].face) {
                    b = {c, r};
                }
            }
        ASSERT_GE(b.column, 0);
        const Card& first = gameRun().board.board[a.column][a.row];
        const Card& second = gameRun().board.board[b.column][b.row];
        quickClick((first.left + first.right) / 2, (first.top + first.bottom) / 2);
        quickClick((second.left + second.right) / 2, (second.top + second.bottom) / 2);
        const int64_t before = audioBytes();
        const int64_t left = gameRun().board.cardsLeft;
        ASSERT_TRUE(runUntil([&] { return gameRun().board.cardsLeft == left - 2; }, 60));
        const Level heard = levelAfter(before - bytesPerSecond / 8, 1.5);
        // Heard, and as loud as one play: not again in each frame of the fade.
        EXPECT_GT(heard.peak, once.peak * 7 / 10) << "pair " << pair;
        EXPECT_LT(heard.peak, once.peak * 13 / 10) << "pair " << pair;
        EXPECT_TRUE(silenceFollows()) << "pair " << pair;
    }
    endDiskAudio();
}
