// Runs the real game in this process on the real SDL platform (offscreen video, dummy audio),
// with scripted input and a fast clock, so thousands of frames take seconds.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "app/run.h"
#include "screens/screens.h"

struct HarnessOptions {
    int64_t width = 1920;  // windowed size (GameScreen 1); must be a resolution-table entry
    int64_t height = 1080;
    int64_t gameScreen = 1;
    std::string language = "en_GB";
    int64_t music = 1;
    int64_t sounds = 1;
    int64_t musicVolume = 100;
    bool log = true;         // start with "/LOG"
    uint64_t seed = 12345;   // fixes the deal (TAVIMO_TEST_SEED)
    bool skipIntro = false;  // run the splash and title frames before returning
};

// Makes a private game directory in a temporary folder (links to the built executable's data,
// a Tavimo.prefs with the options, so SaveTo is that folder), runs start-up, and returns true
// when the game stands in its first frame. The folder is removed by stopHarness.
bool startHarness(const HarnessOptions& options);
// One frame of the real main loop; false once the loop has ended.
bool harnessFrame();
void runFrames(int64_t count);
// Runs frames until the predicate holds (checked after each frame); false after maxFrames.
bool runUntil(const std::function<bool()>& done, int64_t maxFrames);
// Ends the loop as a close request would (preferences written), then releases everything.
void stopHarness();
// The screen flow of the game the harness runs (tests that call the panels and rules directly use
// it too, after resetToQuietGame).
ScreenFlow& gameFlow();
// The whole run of that game: its loop, screen flow and board.
Run& gameRun();
// A new run in place of the last one (startHarness makes one too).
Run& freshRun();
// The temporary folder that is GameDir and SaveTo.
std::string harnessDir();
// Clicks: move there, press in one frame, release in the next.
void clickAt(int64_t x, int64_t y);
// A button: the pointer moves onto its centre a frame before the press, so hover picks it first.
void clickButton(const MenuButton& button);
void pressKey(int64_t keyIndex);  // index of platform::Key; down in one frame, up in the next
