// Start-up: from launch to the first frame, as one straight sequence. Every global gets its
// start value, the directories and preferences are found, the log opened when asked for, the
// language loaded, the facilities, screen, pictures and fonts set up, and every panel drawn once.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>

#include "app/loop.h"
#include "app/panels.h"
#include "app/run.h"
#include "app/saving.h"
#include "app/shutdown.h"
#include "audio/audio.h"
#include "base/log.h"
#include "base/paths.h"
#include "base/version.h"
#include "display/assets.h"
#include "display/display.h"
#include "display/layout.h"
#include "display/screen_modes.h"
#include "display/sprite_slots.h"
#include "game/board.h"
#include "platform/background.h"
#include "platform/clock.h"
#include "platform/desktop.h"
#include "platform/files.h"
#include "platform/gamepad.h"
#include "platform/input.h"
#include "platform/screen.h"
#include "platform/shuffle.h"
#include "platform/sound.h"
#include "platform/text.h"
#include "platform/window.h"
#include "screens/screens.h"
#include "settings/languages.h"
#include "settings/preferences.h"
#include "settings/settings.h"
#include "settings/strings.h"

namespace {

std::string languagesPath() { return paths.GameDir + languagesFileName; }

// A facility the game cannot run without: logged as OK, or the failure.
Failed initialiseFacility(bool ok, const char* label, const char* detail) {
    if (!ok) return Failure{label, "tErrorSUBSYSTEM", detail};
    logValue(label, "OK");
    return std::nullopt;
}

std::string operatingSystemCode() {
    std::string release;
    if (!platform::kernelRelease(release)) return "1000";
    if (release.rfind("2.4.", 0) == 0) return "1100";
    if (release.rfind("2.6.", 0) == 0) return "1200";
    return "2000";
}

void writeLogOpening() {
    logLine(logState.logStamp);
    logLine("");
    logLine("[SYSTEM DETAILS]");
    logValue("CPU Name:", platform::cpuBrand());
    logValue("Total CPU cores:", platform::cpuCoresConfigured());
    logValue("Available CPU cores:", platform::cpuCoresOnline());
    logValue("Total physical memory:", platform::physicalMemoryBytes());
    logValue("Free physical memory:", platform::freeMemoryBytes());
    logValue("Number of desktops:", platform::desktopCount());
    logValue("Operating system:", operatingSystemCode());
    logLine("");
    logLine("[GAME DETAILS]");
    logValue("Title:", gameTitle);
    logValue("Family:", gameFamily);
    logValue("Version:", gameVersion);
    logValue("Directory:", gameDirectory);
    logValue("Bit:", "(x64)");
    logLine("");
    logLine("[CODE SUBSYSTEMS]");
    logValue("Language:", "2.0");
    logValue("Log:", "1.2");
    logLine("");
    logLine("[PATHS]");
    logValue("GameDir:", paths.GameDir);
    logValue("UserDir:", paths.UserDir);
    logValue("SaveTo:", paths.SaveTo);
    logLine("");
    logLine("[INITIAL SETTINGS]");
    logValue("Language:", settings.Language);
}

// Hand-edited switches read as on or off, the volume stays in its range; the values are saved so.
void normaliseSettings() {
    // Only a hand-edited file can name a resolution outside the table; it falls back to the
    // default 1280x720.
    if (settings.Resolution < 0 || settings.Resolution > display.lastResolution) settings.Resolution = 1;
    settings.Music = settings.Music != 0 ? 1 : 0;
    settings.Sounds = settings.Sounds != 0 ? 1 : 0;
    settings.MusicVolume = std::clamp<int64_t>(settings.MusicVolume, 0, 100);
}

// Settings that cannot be kept are never lost silently: the player reads it on the terminal and the
// log records it when it can be written.
void reportSavingProblem(const std::string& problem) {
    std::fprintf(stderr, "Tavimo: %s\n", problem.c_str());
    std::fflush(stderr);
    logValue("Saving preferences:", "FAILED (" + problem + ")");
}

// One line on the terminal: why there is no sound, and what brings it back.
void tellNoSound(const std::string& problem) {
    std::fprintf(stderr,
                 "Tavimo: no sound device could be opened (%s); playing silently. For sound, check that the "
                 "sound server (PipeWire or PulseAudio) is running, or choose an audio driver with "
                 "SDL_AUDIODRIVER (for example SDL_AUDIODRIVER=pulseaudio).\n",
                 problem.empty() ? "no reason given" : problem.c_str());
    std::fflush(stderr);
}

// The display went away (a logout, a crashed X server): nothing can be shown any more, but the
// settings are kept and the player reads why the game ended.
void endOnLostDisplay(void* saver) {
    const bool saved = saveSettingsNow(*static_cast<SettingsSaver*>(saver));
    const std::string line = std::string("the connection to the display was lost; ") +
                             (saved ? "the settings were saved" : "the settings could not be saved");
    std::fprintf(stderr, "Tavimo: %s\n", line.c_str());
    std::fflush(stderr);
    logValue("Display:", "LOST (" + line + ")");
    closeLog();
}

}  // namespace

std::string userDirectory() {
    bool found = false;
    std::string home = platform::environmentVariable("HOME", &found);
    if (!found) home.clear();
    if (home.size() > 1 && home.back() != '/') home += "/";
    return home + "." + gameDirectory + "/";
}

int64_t createDirectoryPath(const std::string& path, std::string* reason) {
    std::string full = path;
    if (full.empty() || full.back() != '/') full += "/";
    if (platform::pathExists(full)) return 1;
    int64_t result = 1;
    std::string prefix;
    size_t start = 0;
    while (start < full.size()) {
        const size_t slash = full.find('/', start);
        prefix += full.substr(start, slash - start);
        if (!prefix.empty() && !platform::pathExists(prefix) && !platform::makeDirectory(prefix)) {
            if (result == 1 && reason != nullptr) *reason = platform::lastSystemError();
            result = 0;
        }
        prefix += "/";
        start = slash + 1;
    }
    return result;
}

namespace {

// The picture the player sees first on a new screen (the splash at start-up, the title with its
// logo after a re-open) goes up as soon as it is loaded, in the window shown at once; fonts and
// panels are then prepared behind it. The main loop's first frame draws the same picture again.
void showFirstPicture(int64_t picture) {
    platform::setBilinearFiltering(true);
    for (int pass = 0; pass < 2; ++pass) {
        platform::displaySpriteOpaque(picture, 0, 0);
        if (picture == TitlePicture) platform::displaySpriteAlpha(Logo, display.logoX, display.logoY);
        if (pass == 1) break;
        if (hasWindow(settings.GameScreen)) {
            platform::showWindow();
            platform::activateWindow();
        }
        platform::flip();
    }
}

}  // namespace

namespace {

// Opening the screen with its first picture: the screen or a picture can fail.
// Its log lines are added to `log`.
Failed openScreenWithFirstPicture(Board& board, int64_t firstPicture, LogLines& log,
                                  const std::function<void()>& shown = {}) {
    if (!openGameScreen(log)) return Failure{"", "tErrorSCREEN", ""};
    computeBoardLayout();
    log.value("AspectRatio:", static_cast<int64_t>(display.AspectRatio));
    if (firstPicture == StudioPicture) {
        if (Failed failed = loadImageAssets(board.tileSprites, firstPicture, log, [&] {
                showFirstPicture(StudioPicture);
                if (shown) shown();
            }))
            return failed;
        placeLogo(platform::spriteWidth(Logo), platform::spriteHeight(Logo));
    } else {
        // The title is shown with its logo, the last of the pictures it needs.
        if (Failed failed = loadImageAssets(board.tileSprites, firstPicture, log)) return failed;
        placeLogo(platform::spriteWidth(Logo), platform::spriteHeight(Logo));
        showFirstPicture(firstPicture);
    }
    return {};
}

// The fonts at the screen's sizes and every panel drawn once.
void finishDisplay(Run& run) {
    loadFonts();
    // Each panel, with its labels, is packed as soon as it is drawn, before the next one: drawn at
    // their source size, together they would hold 60 MiB and more until the splash has gone.
    drawPanels(run, false, true);
    logValue("TileSize: ", display.TileSize);
    logValue("OffsetX: ", display.OffsetX);
    logValue("OffsetY: ", display.OffsetY);
    platform::setFrameRate(60);
    platform::setBilinearFiltering(true);
}

// The font file and the sounds load on a thread of their own once the splash is up, while the other
// pictures are read: until then the processor belongs to the window and the splash. The log still
// lists them, and a failure among them, before the screen: both hand back their lines, written in
// that order once both are done.
Failed openScreenBesideFontAndSounds(Board& board) {
    struct FontAndSounds {
        LogLines log;
        Failed failure;
    } fontAndSounds;
    platform::BackgroundWork work;
    bool started = false;
    auto startFontAndSounds = [&] {
        started = true;
        work.start([&fontAndSounds] {
            fontAndSounds.failure = loadFontFile(fontAndSounds.log);
            if (!fontAndSounds.failure) fontAndSounds.failure = loadSounds(fontAndSounds.log);
        });
    };
    LogLines screenLog;
    const Failed opening = openScreenWithFirstPicture(board, StudioPicture, screenLog, startFontAndSounds);
    // Without a splash on the screen they are still read: a failure among them comes first.
    if (!started) startFontAndSounds();
    work.wait();
    writeLog(fontAndSounds.log);
    if (fontAndSounds.failure) return fontAndSounds.failure;
    writeLog(screenLog);
    return opening;
}

}  // namespace

Failed setUpDisplay(Run& run, int64_t firstPicture) {
    LogLines log;
    const Failed failed = openScreenWithFirstPicture(run.board, firstPicture, log);
    writeLog(log);
    if (failed) return failed;
    finishDisplay(run);
    return std::nullopt;
}

Failed startUp(Run& run, const RunOptions& options) {
    // Start values and the resolution table. What lives for the whole process starts afresh here
    // (tests and benchmarks start more than one game in one process); the rest of the game's state
    // is the run's, made new for it.
    settings = PlayerSettings{};
    display = Display{};
    clearTextMap(stringTable);
    paths = Paths{};
    logState.logStamp.clear();
    fillResolutionTable();
    // Until the display is set up, a termination request ends the game at once: the settings are
    // still the ones on disk, and nothing else of the player's is open.
    platform::installTerminationHandlers();
    platform::terminationEndsStartUp(true);

    // Directories and preferences.
    const std::string exe = platform::executablePath();
    paths.GameDir = options.gameDirectory.empty() ? exe.substr(0, exe.rfind('/') + 1) : options.gameDirectory;
    paths.UserDir = userDirectory();
    paths.SaveTo = paths.GameDir;
    std::string folderProblem;
    if (!loadPreferences(paths.GameDir, run.saver.lastSeen)) {
        if (!platform::pathExists(paths.UserDir) && createDirectoryPath(paths.UserDir, &folderProblem) == 0)
            folderProblem = "cannot create the folder " + paths.UserDir + " (" + folderProblem + ")";
        loadPreferences(paths.UserDir, run.saver.lastSeen);
        paths.SaveTo = paths.UserDir;
        if (settings.Language.empty()) settings.Language = systemLanguage();
        if (settings.Language.empty()) settings.Language = "en_GB";
    }
    normaliseSettings();
    // A save cut short by a crash leaves its temporary file; the preferences themselves are whole.
    platform::removeLeftoverTemporaries(paths.SaveTo + preferencesFileName);
    removeInterruptedCacheWrites();
    // A window's size is the settings' own: its splash is read and fitted from here on, beside the
    // rest of start-up. (Other screens know their size once the video system is up.)
    if (settings.GameScreen == ScreenMode::Windowed) {
        int64_t width = 0, height = 0;
        windowSizeFromSettings(width, height);
        fitFirstPictureAhead(StudioPicture, width, height);
    }

    // The log.
    if (options.log) {
        logState.logStamp = platform::formatDate("%yyyy-%mm-%dd--%hh-%ii-%ss", platform::localDateTime());
        // A second run in the same second gets a log of its own ("Log ... (2).log").
        std::string logPath;
        if (platform::reserveNewFile(paths.SaveTo + "Log " + logState.logStamp, ".log", logPath) &&
            openLog(logPath, gameTitle))
            writeLogOpening();
    }
    // The player learns now, not after playing, that the settings cannot be kept.
    const std::string savingTrouble = platform::savingProblem(paths.SaveTo + preferencesFileName);
    if (!folderProblem.empty()) {
        reportSavingProblem(folderProblem);
    } else if (!savingTrouble.empty()) {
        reportSavingProblem("cannot save the settings to " + paths.SaveTo + preferencesFileName + " (" + savingTrouble +
                            ")");
    }
    // A request during the rest of start-up still ends the game at once; when the settings cannot
    // be kept it says so, as the end of a run would, and the status tells.
    if (!folderProblem.empty() || !savingTrouble.empty())
        platform::terminationEndsStartUp(true, 1,
                                         "Tavimo: the settings were not saved to " + paths.SaveTo + preferencesFileName +
                                             " (" + (savingTrouble.empty() ? folderProblem : savingTrouble) + ")\n");
    static const char* const modeNames[] = {"Fullscreen", "Windowed", "Borderless"};
    const int64_t mode = static_cast<int64_t>(settings.GameScreen);
    if (mode >= 0 && mode <= 2) logValue("GameScreen:", modeNames[mode]);
    logValue("Music:", isOn(settings.Music) ? "On" : "Off");
    logValue("ScreenMode:", settings.Resolution);

    // Languages.
    buildLanguageCatalogue(run.languages, languagesPath());
    logLine("");
    logLine("[AVAILABLE LANGUAGES]");
    bool known = false;
    forEachInTextMap(run.languages.languageCatalogue, [&](const std::string&, LanguageRecord& record) {
        logValue("Language:", record.name);
        if (record.code == settings.Language) known = true;
    });
    for (const auto& [label, value] : languageSkipLines(run.languages.languageSkips)) logValue(label, value);
    logLine("");
    logLine("[STARTING GAME]");
    if (!known) settings.Language = "en_GB";
    logValue("Load language (" + settings.Language + "):",
             loadLanguage(languagesPath(), settings.Language) ? "OK" : "FAILED");
    // The catalogue's current entry is the language in use (the settings screen starts from it).
    findLanguageIndex(run.languages.languageList, settings.Language);

    // The facilities.
    if (Failed failed = initialiseFacility(platform::initSprites() && platform::initText(), "InitSprite:", "  : Sprite"))
        return failed;
    if (Failed failed = initialiseFacility(platform::initKeyboard(), "InitKeyboard:", "  : Keyboard")) return failed;
    if (Failed failed = initialiseFacility(platform::initMouse(), "InitMouse:", "  : Mouse")) return failed;
    // Without a sound device (a virtual machine, a remote desktop, a sound server that is not
    // running) the game plays silently: the switches and the volume still work and are saved.
    std::string soundProblem;
    const bool sound = platform::initSound(&soundProblem);
    logValue("InitSound:", sound ? "OK" : "FAILED");
    if (!sound) logValue("Sound:", "none, playing silently");

    // The desktop, and the window size in windowed mode. Without any display the
    // video system does not come up, the desktop reads 0 x 0 and the screen fails to open.
    platform::initVideo();
    logValue("ScreenWidth:", platform::desktopWidth());
    logValue("ScreenHeight:", platform::desktopHeight());
    chooseScreenSize();
    if (settings.GameScreen != ScreenMode::Windowed)
        fitFirstPictureAhead(StudioPicture, display.ScreenWidth, display.ScreenHeight);

    // The font and sounds, then the screen with every picture and panel.
    if (Failed failed = openScreenBesideFontAndSounds(run.board)) return failed;
    finishDisplay(run);
    // From here on a termination request ends the game the usual way, with the settings saved: the
    // rest of start-up is short, and it stops at the request.
    platform::terminationEndsStartUp(false);

    // Every sound is known to decode before the main loop starts.
    if (Failed failed = finishSoundChecks()) return failed;
    if (platform::terminationRequested()) return std::nullopt;
    // Controllers are a welcome extra: without them the game plays on with the keys and the mouse.
    // (Looking for them is left until the splash is up.)
    platform::initGamepads();

    // The window comes up, the music starts.
    if (hasWindow(settings.GameScreen)) {
        platform::showWindow();
        platform::activateWindow();
    }
    // Told only once the screen is up: without a display, that is the message the player needs.
    if (!sound) tellNoSound(soundProblem);
    // From the first frame the game holds the pointer: only its own pointer is seen over it.
    platform::capturePointer();
    run.loop.pointerReleased = false;
    if (isOn(settings.Music)) startMusic(run.audio);
    // Every deal of this run draws from one shuffle, seeded here.
    platform::seedShuffle();
    enterState(run.flow, ScreenState::StudioLogo);
    // From here on the display going away ends the game with its settings saved too.
    startKeepingSettingsSaved(run.saver);
    platform::whenDisplayLost(endOnLostDisplay, &run.saver);
    return std::nullopt;
}

bool finishRun(Run& run) {
    if (saveSettingsNow(run.saver)) return true;
    reportSavingProblem("the settings were not saved to " + paths.SaveTo + preferencesFileName + " (" +
                        platform::lastFileError() + ")");
    return false;
}

int runGame(Run& run, const RunOptions& options) {
    if (Failed failed = startUp(run, options)) return endWithFailure(*failed);
    // (A termination request that came at the end of start-up ends the game before its first frame.)
    while (!platform::terminationRequested()) {
        const FrameResult frame = runFrame(run);
        if (frame.outcome == FrameResult::Fatal) return endWithFailure(frame.failure);
        if (frame.outcome == FrameResult::Quit) break;
    }
    // Settings that could not be kept have been reported on stderr (and in the log), and the exit
    // status tells scripts and launchers that something was lost.
    return endProgram(finishRun(run) ? 0 : 1);
}
