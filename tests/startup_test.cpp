// The real game binary from launch: its directories, its log, its preferences, and every fatal
// path with its message, exit status 1 and the player's files untouched.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <sstream>
#include <thread>

#include "base/version_number.h"
#include "support/installation.h"
#include "support/process.h"

namespace fs = std::filesystem;

namespace {

// True once the game's log shows its display set-up: start-up is over.
bool setUpLogged(const Installation& i) {
    // An ordinary installation logs in its save directory and a portable one beside the program,
    // so both places are read and joined. A place without a log adds nothing to the text.
    const std::string log = findLog(i.saveTo()) + findLog(i.dir);
    return log.find("OffsetY: ") != std::string::npos;
}

// Runs the game until `ready` holds (by default: its display set-up is logged), then asks it to
// stop with SIGTERM. A game that ends on its own is not waited for any longer.
ProcessResult runUntilReady(const Installation& i, const std::vector<std::string>& args,
                            std::vector<std::string> environment = {},
                            const std::function<bool()>& ready = nullptr) {
    // The directory is joined to the name without a separator, so it has to end with a slash, as
    // the save directory does; the home directory carries none.
    std::vector<std::string> argv = {i.dir + "tavimo"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> env = environmentFor(i);
    // The test's variables go behind the installation's own, so a name given in both stands twice
    // in the list with the test's entry last.
    env.insert(env.end(), environment.begin(), environment.end());
    Process process = startProcess(argv, env);
    // Running out of time is not reported: the loop just ends and the game is stopped as usual. A
    // test that must know whether `ready` was reached has to check it again afterwards.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        // An empty function tests as false, which selects the log check. The condition is polled
        // about every 50 ms, so it must bear being called many times and while the game is still
        // writing its files.
        if (ready ? ready() : setUpLogged(i)) break;
        if (processEnded(process)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // The pause follows whichever way the loop ended, and gives a running game a moment beyond the
    // awaited sign before the signal arrives.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    signalProcess(process, SIGTERM);
    return waitProcess(process, 30);
}

// For launches that should end by themselves: no signal is sent, so the exit status is the game's
// own choice.
ProcessResult runToEnd(const Installation& i, const std::vector<std::string>& args,
                       std::vector<std::string> environment = {}) {
    std::vector<std::string> argv = {i.dir + "tavimo"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> env = environmentFor(i);
    env.insert(env.end(), environment.begin(), environment.end());
    return runProcess(argv, env, 60);
}

// Deliberately unlike a file the game saves, which has a title comment, an [Info] section and the
// Music and Sounds keys. Any save would therefore break the comparison with this text, even if
// each value survived.
const std::string keptPrefs =
    "\xEF\xBB\xBF\n[Settings]\nLanguage = en_GB\nGameScreen = 1\nResolution = 0\nMusicVolume = 37\n";

}  // namespace

TEST(Startup, LogsEveryStepAndWritesPreferencesOnSigterm) {
    Installation i = install();
    // Just two settings are given. The others must appear in the saved file with their defaults,
    // such as MusicVolume = 100, while Resolution = 2 comes back in the log as ScreenMode 2.
    writeUserPrefs(i, "\xEF\xBB\xBF\n[Settings]\nGameScreen = 1\nResolution = 2\n");
    ProcessResult result = runUntilReady(i, {"/LOG"});
    // Status 0 requires the game to handle SIGTERM and exit normally; the signal's default action
    // would kill it without an exit status.
    EXPECT_EQ(result.exitStatus, 0) << result.output;
    const std::string log = findLog(i.saveTo());
    ASSERT_FALSE(log.empty());
    // Searching backwards from position 0 can match at the very start alone, so this tests a
    // prefix.
    EXPECT_EQ(log.rfind("Tavimo\n", 0), 0u);
    // The sections in their order, with two TABs after every label.
    const std::string inOrder[] = {
        "\n[SYSTEM DETAILS]\nCPU Name:\t\t",
        "Operating system:\t\t",
        "\n\n[GAME DETAILS]\nTitle:\t\tTavimo\nFamily:\t\tPexaro\n"
        "Version:\t\t" TAVIMO_VERSION
        "\nDirectory:\t\tQuellora/Tavimo\nBit:\t\t(x64)\n\n[CODE "
        "SUBSYSTEMS]\nLanguage:\t\t2.0\nLog:\t\t1.2\n\n[PATHS]\n",
        "SaveTo:\t\t" + i.saveTo() +
            "\n\n[INITIAL "
            "SETTINGS]\nLanguage:\t\ten_GB\nGameScreen:\t\tWindowed\nMusic:\t\tOn\nScreenMode:\t\t2\n\n[AVAILABLE "
            "LANGUAGES]\n",
        "\n\n[STARTING GAME]\nLoad language "
        "(en_GB):\t\tOK\nInitSprite:\t\tOK\nInitKeyboard:\t\tOK\nInitMouse:\t\tOK\nInitSound:\t\tOK\nScreenWidth:\t\t",
        "Load asset (Baloo-Regular.ttf):\t\tOK\nLoad asset (music.ogg):\t\tOK\n"
        "Load asset (points_ticker_bonus_score_reward_jingle_01.ogg):\t\tOK\nLoad asset (collect_item_14.ogg):\t\tOK\n"
        "Opening screen (Windowed):\t\tOK\nScreenwidth:\t\t1366\nScreenheight:\t\t768\nAspectRatio:\t\t3\n"
        "AspectRatio:  16:9\nLoad asset (title):\t\tOK\nAspectRatio:  16:9\nLoad asset (quellora):\t\tOK\n"
        "AspectRatio:  16:9\nLoad asset (background):\t\tOK\nLoad asset (shadow.png):\t\tOK\n",
        "Load asset (settings_template.png):\t\tOK\nTileSize: \t\t118\nOffsetX: \t\t48\nOffsetY: \t\t5\n"};
    // Each search begins where the last match ended, which enforces the order yet lets text that
    // varies by machine, such as the CPU's name, stand between the parts.
    size_t at = 0;
    for (const std::string& part : inOrder) {
        const size_t found = log.find(part, at);
        // Must stop the test: adding a length to npos wraps round, for example npos + 5 gives 4,
        // and later searches would start at a meaningless place.
        ASSERT_NE(found, std::string::npos) << "missing: " << part << "\nin:\n" << log;
        at = found + part.size();
    }
    // Moving on by one character from each match counts every entry once. If no entry says OK, the
    // loop does not start and the count stays 0.
    size_t temps = 0;
    for (size_t p = log.find("Load asset (temps):\t\tOK\n"); p != std::string::npos;
         p = log.find("Load asset (temps):", p + 1))
        ++temps;
    EXPECT_EQ(temps, 30u);
    EXPECT_EQ(log.find('\r'), std::string::npos);

    const std::string prefs = readTextFile(i.saveTo() + "Tavimo.prefs");
    // The whole file is compared, so the order of sections and keys counts too. The path is made
    // canonical because the game is expected to save it with symbolic links resolved.
    EXPECT_EQ(
        prefs,
        "\xEF\xBB\xBF\n; Tavimo Preferences\n[Info]\nTitle = Tavimo\nVersion = " TAVIMO_VERSION
        "\nFamily = Pexaro\nPath = " +
            fs::canonical(i.dir + "tavimo").string() +
            "\n[Settings]\nLanguage = en_GB\nMusic = 1\nGameScreen = 1\nResolution = 2\nSounds = 1\nMusicVolume = "
            "100\n");
}

// Without a log, the end of start-up is heard: the music starts as start-up ends, into the file
// of SDL's disk audio driver.
TEST(Startup, LogOnlyWithSlashLogFirst) {
    Installation i = install();
    writeUserPrefs(i, "\xEF\xBB\xBF\n[Settings]\nGameScreen = 1\nMusic = 1\nMusicVolume = 100\n");
    const std::string mixed = i.home + "/mixed.raw";
    // Zero bytes count as silence, so a growing file is not enough; one other byte is.
    auto musicHeard = [&mixed] { return readTextFile(mixed).find_first_not_of('\0') != std::string::npos; };
    // The switch stands second, behind another argument, and must then have no effect. With no log
    // to watch, the default condition would use up the full minute, hence the one passed here.
    EXPECT_EQ(
        runUntilReady(i, {"foo", "/LOG"}, {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + mixed}, musicHeard).exitStatus,
        0);
    EXPECT_TRUE(musicHeard()) << "start-up did not end";
    EXPECT_EQ(findLog(i.saveTo()), "");
}

TEST(Startup, PortableInstallationSavesBesideTheProgram) {
    Installation i = install();
    // The preferences file lying beside the program before launch is what makes the installation
    // portable.
    writeTextFile(i.dir + "Tavimo.prefs", "\xEF\xBB\xBF\n[Settings]\nGameScreen = 1\nLanguage =\n");
    EXPECT_EQ(runUntilReady(i, {"/LOG"}).exitStatus, 0);
    EXPECT_FALSE(fs::exists(i.home + "/.Quellora"));
    const std::string log = findLog(i.dir);
    // An empty language in a portable file is not replaced by the system language...
    EXPECT_NE(log.find("[INITIAL SETTINGS]\nLanguage:\t\t\n"), std::string::npos) << log;
    // ...but by English once the catalogue does not know it.
    EXPECT_NE(log.find("Load language (en_GB):\t\tOK\n"), std::string::npos);
    // The fallback language is also saved, replacing the empty value the file began with.
    EXPECT_NE(readTextFile(i.dir + "Tavimo.prefs").find("Language = en_GB\n"), std::string::npos);
}

struct FatalCase {
    const char* name;
    // Gets the directory of the pack's files, ending with a slash, and the list of entry names. A
    // case either rewrites a file there or removes a name so that the entry is missing.
    std::function<void(const std::string&, std::vector<std::string>&)> change;
    // Compared without a line end. The label can differ from the one logged on success: the font
    // fails as "font" but loads as "Baloo-Regular.ttf".
    const char* lastLogLine;
};

TEST(Startup, AssetFailuresEndWithTheirLabelAndStatusOne) {
    const FatalCase cases[] = {
        {"missing tile",
         [](const std::string&, std::vector<std::string>& names) { std::erase(names, std::string("tile17.png")); },
         "Load asset (temps):\t\tFAILED"},
        {"entry one byte over its buffer",
         [](const std::string& dir, std::vector<std::string>&) {
             std::string bytes = readTextFile(dir + "pointer.png");
             // 204801 is 200 * 1024 + 1. The real picture's bytes stay in front of the zero
             // padding, so the size is what sets this entry apart.
             bytes.resize(204801, '\0');
             writeTextFile(dir + "pointer.png", bytes);
         },
         "Load asset (pointer.png):\t\tFAILED"},
        {"corrupt full-screen picture",
         [](const std::string& dir, std::vector<std::string>&) {
             writeTextFile(dir + "title_16x9.png", std::string(5000, 'x'));
         },
         "Load asset (image - title):\t\tFAILED"},
        {"corrupt sound",
         [](const std::string& dir, std::vector<std::string>&) {
             // The text opens with the four bytes that mark an Ogg page, so a check of that mark
             // alone would accept it; decoding has to fail.
             writeTextFile(dir + "collect_item_14.ogg", "OggS but not really a sound");
         },
         "Load asset (collect_item_14.ogg):\t\tFAILED"},
        {"missing font",
         [](const std::string&, std::vector<std::string>& names) {
             std::erase(names, std::string("Baloo-Regular.ttf"));
         },
         "Load asset (font):\t\tFAILED"},
    };
    for (const FatalCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case gets a fresh installation, so no log or preferences carry over from the one
        // before.
        Installation i = install(changedPack(c.change));
        writeUserPrefs(i, keptPrefs);
        ProcessResult result = runToEnd(i, {"/LOG"});
        EXPECT_EQ(result.exitStatus, 1) << result.output;
        EXPECT_EQ(lastLine(findLog(i.saveTo())), c.lastLogLine);
        EXPECT_NE(result.output.find("Tavimo::"), std::string::npos);
        EXPECT_EQ(readTextFile(i.saveTo() + "Tavimo.prefs"), keptPrefs);
    }
}

TEST(Startup, MissingPackAndTemporaryFiles) {
    // With no pack at all, the first asset to fail is the font, giving the same last line as a
    // pack that lacks just the font.
    Installation i = install("/nonexistent/Tavimo.data");
    writeUserPrefs(i, keptPrefs);
    ProcessResult result = runToEnd(i, {"/LOG"});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(lastLine(findLog(i.saveTo())), "Load asset (font):\t\tFAILED");
    EXPECT_EQ(readTextFile(i.saveTo() + "Tavimo.prefs"), keptPrefs);
    // The font never goes through a fixed file in the shared temporary directory.
    EXPECT_FALSE(fs::exists("/tmp/Baloo-Regular.ttf") &&
                 fs::last_write_time("/tmp/Baloo-Regular.ttf") >
                     fs::file_time_type::clock::now() - std::chrono::minutes(1));
}

TEST(Startup, ScreenFailuresShowTheScreenError) {
    {
        SCOPED_TRACE("GameScreen 3");
        Installation i = install();
        writeUserPrefs(i, "\xEF\xBB\xBF\n[Settings]\nGameScreen = 3\n");
        // Read back before the launch, so the later comparison is with the file exactly as it lay
        // on disk.
        const std::string before = readTextFile(i.saveTo() + "Tavimo.prefs");
        ProcessResult result = runToEnd(i, {"/LOG"});
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_NE(result.output.find("screen"), std::string::npos) << result.output;
        EXPECT_EQ(readTextFile(i.saveTo() + "Tavimo.prefs"), before);
    }
    {
        SCOPED_TRACE("no display at all");
        Installation i = install();
        writeUserPrefs(i, keptPrefs);
        // SDL's choice of video driver and the addresses of the X11 and Wayland displays are all
        // blanked, leaving no screen to open.
        ProcessResult result = runToEnd(i, {"/LOG"}, {"SDL_VIDEODRIVER=", "DISPLAY=", "WAYLAND_DISPLAY="});
        EXPECT_EQ(result.exitStatus, 1) << result.output;
        EXPECT_NE(result.output.find("Tavimo::"), std::string::npos);
        EXPECT_EQ(readTextFile(i.saveTo() + "Tavimo.prefs"), keptPrefs);
    }
}
