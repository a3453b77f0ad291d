// The game's run: start-up, one frame of the main loop, and the end of a run.
#pragma once

#include <cstdint>
#include <string>

#include "app/flow.h"
#include "app/loop.h"
#include "app/saving.h"
#include "audio/audio.h"
#include "base/failure.h"
#include "game/board.h"
#include "settings/languages.h"

// What a run is asked to do from outside: the command line's --log, and (tests, benchmarks) the game
// directory to use instead of the executable's own.
struct RunOptions {
    bool log = false;
    std::string gameDirectory;  // empty: the executable's directory
};

// One run of the game, made by `main` (and by tests and benchmarks for each game they start): the
// state that lives from start-up to the end of the run.
struct Run {
    Loop loop;
    ScreenFlow flow;
    Board board;
    Audio audio;
    Languages languages;
    SettingsSaver saver;
};

// Every start-up step up to the main loop; the failure that stopped it, if one did.
Failed startUp(Run& run, const RunOptions& options);
// What a frame leaves the loop to do: go on, end (the player quit, or a termination request), or
// end with a failure the game cannot go on from.
struct FrameResult {
    enum Outcome { Continue, Quit, Fatal } outcome = Continue;
    Failure failure;  // for Fatal
};
// One frame of the main loop.
FrameResult runFrame(Run& run);
// After the loop: the preferences are written into SaveTo. False (and the player told on stderr)
// when they could not be written.
bool finishRun(Run& run);
// The whole program: start-up, the loop, saving, shutdown. Returns the exit status.
int runGame(Run& run, const RunOptions& options);

// Creates every missing directory of an absolute or relative path (0700); 1 when all could be
// created, 0 otherwise (with the reason of the first failure in `reason`).
int64_t createDirectoryPath(const std::string& path, std::string* reason = nullptr);
// $HOME/.Quellora/Tavimo/ (relative .Quellora/Tavimo/ when HOME is unset).
std::string userDirectory();
// The display set-up that start-up runs and Apply repeats after re-opening the screen; the first
// picture (StudioPicture or TitlePicture) is shown as soon as it is loaded.
Failed setUpDisplay(Run& run, int64_t firstPicture);
