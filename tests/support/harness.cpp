// The in-process game harness: the real start-up and main loop on the offscreen driver.
#include "support/harness.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/run.h"
#include "app/shutdown.h"
#include "display/display.h"
#include "platform/clock.h"
#include "platform/input.h"

namespace {

// Plays the game inside the test process. startHarness makes a temporary folder, links the data
// into it, writes the preferences and starts a Run there; clicks, keys and waits then all advance
// it through harnessFrame. The folder, the running flag and the run are shared by these functions,
// so one game is played at a time, and stopHarness needs a run to finish.
std::string directory;
bool running = false;
// The run the harness plays: a new one for each start.
std::optional<Run> run;

void writePreferences(const HarnessOptions& o) {
    std::ofstream prefs(directory + "/Tavimo.prefs", std::ios::binary);
    // A size that is not in the resolution table falls back to entry 1.
    int64_t resolution = 1;
    for (int64_t i = 0; i < resolutionCount; ++i)
        if (std::to_string(o.width) + "x" + std::to_string(o.height) == resolutionTexts[i]) resolution = i;
    prefs << "\xEF\xBB\xBF\n[Settings]\nLanguage = " << o.language << "\nMusic = " << o.music
          << "\nGameScreen = " << o.gameScreen << "\nResolution = " << resolution << "\nSounds = " << o.sounds
          << "\nMusicVolume = " << o.musicVolume << "\n";
}

}  // namespace

bool startHarness(const HarnessOptions& options) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    // The seed replaces an inherited value, while the drivers above keep one the caller has set.
    setenv("TAVIMO_TEST_SEED", std::to_string(options.seed).c_str(), 1);
    char pattern[] = "/tmp/tavimo-harness-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return false;
    directory = pattern;
    namespace fs = std::filesystem;
    const std::string build = TAVIMO_BUILD_DIR;
    for (const char* name : {"Tavimo.data", "Tavimo.languages"}) {
        std::error_code error;
        // The targets are made absolute because a relative link would be looked up from the
        // temporary folder, not from the build.
        fs::create_symlink(fs::absolute(build + "/" + name), directory + "/" + name, error);
        if (error) return false;
    }
    writePreferences(options);
    platform::useFastClock(true);
    freshRun();
    if (startUp(*run, RunOptions{options.log, directory + "/"})) return false;
    running = true;
    // This works only after running is set: runFrames would otherwise return without playing any
    // of the 227 frames.
    if (options.skipIntro) runFrames(101 + 126);
    return true;
}

bool harnessFrame() {
    if (!running) return false;
    running = ::runFrame(*run).outcome == FrameResult::Continue;
    return running;
}

void runFrames(int64_t count) {
    for (int64_t i = 0; i < count && running; ++i) harnessFrame();
}

bool runUntil(const std::function<bool()>& done, int64_t maxFrames) {
    for (int64_t i = 0; i < maxFrames; ++i) {
        // When the loop ends, the predicate is asked once more, so a wait for something the last
        // frame did can still succeed.
        if (!harnessFrame()) return done();
        if (done()) return true;
    }
    return false;
}

void stopHarness() {
    finishRun(*run);
    releaseEverything();
    running = false;
    std::error_code error;
    // The folder goes last, since finishing the run still writes preferences into it.
    std::filesystem::remove_all(directory, error);
}

Run& freshRun() {
    // This destroys the previous run, so references taken earlier from gameRun or gameFlow no
    // longer hold.
    run.emplace();
    return *run;
}

ScreenFlow& gameFlow() { return gameRun().flow; }

Run& gameRun() {
    if (!run) run.emplace();
    return *run;
}

std::string harnessDir() { return directory + "/"; }

void clickAt(int64_t x, int64_t y) {
    platform::injectMouseMove(x, y);
    platform::injectMouseButton(platform::MouseButton::Left, true);
    harnessFrame();
    // Press and release each get a frame of their own, so the game sees the button go down before
    // it comes up.
    platform::injectMouseButton(platform::MouseButton::Left, false);
    harnessFrame();
}

void clickButton(const MenuButton& b) {
    platform::injectMouseMove((b.left + b.right) / 2, (b.top + b.bottom) / 2);
    harnessFrame();
    clickAt((b.left + b.right) / 2, (b.top + b.bottom) / 2);
}

void pressKey(int64_t keyIndex) {
    const auto key = static_cast<platform::Key>(keyIndex);
    platform::injectKey(key, true);
    harnessFrame();
    platform::injectKey(key, false);
    harnessFrame();
}
