// The player's files are never lost: saving replaces the preferences whole even when the game is
// killed in the middle, follows a symbolic link, keeps permissions, writes in place where nothing
// can be made beside the file, says so (with the reason) when it cannot save, and never overwrites
// a screenshot or log.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <random>
#include <thread>

#include "platform/files.h"
#include "platform/input.h"
#include "settings/preferences.h"
#include "settings/settings.h"
#include "support/harness.h"
#include "support/process.h"

namespace fs = std::filesystem;

namespace {

const std::string build = TAVIMO_BUILD_DIR;
constexpr uid_t nobody = 65534;

// Root writes anywhere; the cases run as an ordinary user so that permissions mean what they do
// for a player. Returns the exit status of `body` run in a child process.
int runAsPlayer(const std::function<int()>& body) {
    const pid_t pid = fork();
    if (pid == 0) {
        if (geteuid() == 0 && (setgid(nobody) != 0 || setuid(nobody) != 0)) _exit(99);
        _exit(body());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Makes a path belong to the player who runs the cases.
void giveToPlayer(const std::string& path) {
    if (geteuid() == 0 && lchown(path.c_str(), nobody, nobody) != 0) ADD_FAILURE() << "chown " << path;
}

std::vector<std::string> namesIn(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

mode_t modeOf(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

struct SaveCase {
    const char* name;
    // Prepares the folder (given with a trailing "/"); returns the path the game saves to.
    std::function<std::string(const std::string&)> prepare;
    bool saved;
    const char* reason;  // lastFileError() when not saved
    // Checked afterwards as the test's user, with the folder and the text that was saved.
    std::function<void(const std::string&, const std::string&)> check;
};

const std::string oldText = "old settings\n";

const SaveCase saveCases[] = {
    {"PlainFileKeepsItsPermissions",
     [](const std::string& d) {
         writeTextFile(d + "Tavimo.prefs", oldText);
         chmod((d + "Tavimo.prefs").c_str(), 0640);
         giveToPlayer(d + "Tavimo.prefs");
         return d + "Tavimo.prefs";
     },
     true, "",
     [](const std::string& d, const std::string& newText) {
         EXPECT_EQ(readTextFile(d + "Tavimo.prefs"), newText);
         EXPECT_EQ(modeOf(d + "Tavimo.prefs"), 0640u);
         EXPECT_EQ(namesIn(d), std::vector<std::string>{"Tavimo.prefs"});
     }},
    {"SymbolicLinkIsWrittenThrough",
     [](const std::string& d) {
         fs::create_directory(d + "elsewhere");
         giveToPlayer(d + "elsewhere");
         writeTextFile(d + "elsewhere/real.prefs", oldText);
         chmod((d + "elsewhere/real.prefs").c_str(), 0600);
         giveToPlayer(d + "elsewhere/real.prefs");
         fs::create_symlink("elsewhere/real.prefs", d + "Tavimo.prefs");
         return d + "Tavimo.prefs";
     },
     true, "",
     [](const std::string& d, const std::string& newText) {
         EXPECT_TRUE(fs::is_symlink(d + "Tavimo.prefs"));
         EXPECT_EQ(readTextFile(d + "elsewhere/real.prefs"), newText);
         EXPECT_EQ(modeOf(d + "elsewhere/real.prefs"), 0600u);
         EXPECT_EQ(namesIn(d + "elsewhere"), std::vector<std::string>{"real.prefs"});
     }},
    {"DanglingLinkMakesItsTarget",
     [](const std::string& d) {
         fs::create_symlink(d + "target.prefs", d + "Tavimo.prefs");
         return d + "Tavimo.prefs";
     },
     true, "",
     [](const std::string& d, const std::string& newText) {
         EXPECT_TRUE(fs::is_symlink(d + "Tavimo.prefs"));
         EXPECT_EQ(readTextFile(d + "target.prefs"), newText);
     }},
    {"ReadOnlyFolderWritableFileIsWrittenInPlace",
     [](const std::string& d) {
         fs::create_directory(d + "portable");
         writeTextFile(d + "portable/Tavimo.prefs", oldText + oldText + oldText);  // longer than the new
         chmod((d + "portable/Tavimo.prefs").c_str(), 0640);
         giveToPlayer(d + "portable/Tavimo.prefs");
         chmod((d + "portable").c_str(), 0555);
         return d + "portable/Tavimo.prefs";
     },
     true, "",
     [](const std::string& d, const std::string& newText) {
         EXPECT_EQ(readTextFile(d + "portable/Tavimo.prefs"), newText);
         EXPECT_EQ(modeOf(d + "portable/Tavimo.prefs"), 0640u);
         EXPECT_EQ(namesIn(d + "portable"), std::vector<std::string>{"Tavimo.prefs"});
     }},
    {"ReadOnlyFolderWithoutTheFileFails",
     [](const std::string& d) {
         fs::create_directory(d + "locked");
         chmod((d + "locked").c_str(), 0555);
         return d + "locked/Tavimo.prefs";
     },
     false, "Permission denied",
     [](const std::string& d, const std::string&) { EXPECT_TRUE(namesIn(d + "locked").empty()); }},
    {"ReadOnlyFileIsLeftAlone",
     [](const std::string& d) {
         writeTextFile(d + "Tavimo.prefs", oldText);
         chmod((d + "Tavimo.prefs").c_str(), 0444);
         giveToPlayer(d + "Tavimo.prefs");
         return d + "Tavimo.prefs";
     },
     false, "Permission denied",
     [](const std::string& d, const std::string&) {
         EXPECT_EQ(readTextFile(d + "Tavimo.prefs"), oldText);
         EXPECT_EQ(namesIn(d), std::vector<std::string>{"Tavimo.prefs"});
     }},
    {"MissingFolderFails", [](const std::string& d) { return d + "missing/Tavimo.prefs"; }, false,
     "No such file or directory", [](const std::string&, const std::string&) {}},
};

void PrintTo(const SaveCase& c, std::ostream* os) { *os << c.name; }

// Each case is saved twice, in fresh folders: a file written whole by the platform, and the
// game's own settings file by savePreferences (which start-up's warning must agree with too).
enum class Saver { File, Settings };
void PrintTo(Saver saver, std::ostream* os) { *os << (saver == Saver::File ? "file" : "settings"); }

class SavingTargets : public ::testing::TestWithParam<std::tuple<SaveCase, Saver>> {};

// What savePreferences writes for the current settings, saved once where anything can be written.
std::string settingsText() {
    const std::string dir = makeTempDir() + "/";
    SettingsOnFile seen;
    EXPECT_TRUE(savePreferences(dir, settings, seen));
    const std::string text = readTextFile(dir + "Tavimo.prefs");
    fs::remove_all(dir);
    return text;
}

TEST_P(SavingTargets, SaveAsAPlayerWould) {
    const auto& [c, saver] = GetParam();
    const PlayerSettings before = settings;
    settings.Language = "en_GB";
    settings.Music = 0;
    const std::string newText = saver == Saver::File ? "\xEF\xBB\xBF\nnew settings\n" : settingsText();
    const std::string dir = makeTempDir() + "/";
    chmod(dir.c_str(), 0755);
    giveToPlayer(dir);
    const std::string path = c.prepare(dir);
    const bool expectSaved = c.saved;
    const std::string expectedReason = c.reason;
    SettingsOnFile seen;
    const int status = runAsPlayer([&, saver = saver] {
        // A failure tells why, and what start-up predicts (asked after a failure, which changed
        // nothing) agrees with what the save did.
        const bool saved = saver == Saver::File ? platform::writeFileAtomically(path, newText)
                                                : savePreferences(path.substr(0, path.rfind('/') + 1), settings, seen);
        if (saved != expectSaved) return 1;
        if (!saved && platform::lastFileError() != expectedReason) return 2;
        if (platform::savingProblem(path) != expectedReason) return 3;
        return 0;
    });
    EXPECT_EQ(status, 0) << c.name;
    c.check(dir, newText);
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(dir, error))
        if (entry.is_directory()) fs::permissions(entry.path(), fs::perms::owner_all, error);
    fs::remove_all(dir);
    settings = before;
}

INSTANTIATE_TEST_SUITE_P(Table, SavingTargets,
                         ::testing::Combine(::testing::ValuesIn(saveCases),
                                            ::testing::Values(Saver::File, Saver::Settings)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) == Saver::File ? "_File" : "_Settings");
                         });

TEST(Saving, NewNamesForFilesOfTheSameSecond) {
    const std::string dir = makeTempDir() + "/";
    std::string first, second, third;
    ASSERT_TRUE(platform::reserveNewFile(dir + "Tavimo 05-03-2024 09-04-07", ".bmp", first));
    ASSERT_TRUE(platform::reserveNewFile(dir + "Tavimo 05-03-2024 09-04-07", ".bmp", second));
    ASSERT_TRUE(platform::reserveNewFile(dir + "Tavimo 05-03-2024 09-04-07", ".bmp", third));
    EXPECT_EQ(first, dir + "Tavimo 05-03-2024 09-04-07.bmp");
    EXPECT_EQ(second, dir + "Tavimo 05-03-2024 09-04-07 (2).bmp");
    EXPECT_EQ(third, dir + "Tavimo 05-03-2024 09-04-07 (3).bmp");
    fs::remove_all(dir);
}

TEST(Saving, TwoScreenshotsAtOnceAreTwoFiles) {
    HarnessOptions options;
    options.width = 1024;
    options.height = 576;
    ASSERT_TRUE(startHarness(options));
    // Both in the same moment: F2 released twice within two frames.
    pressKey(static_cast<int64_t>(platform::Key::F2));
    pressKey(static_cast<int64_t>(platform::Key::F2));
    size_t shots = 0;
    for (const std::string& name : namesIn(harnessDir()))
        if (name.rfind("Tavimo ", 0) == 0 && name.size() > 4 && name.substr(name.size() - 4) == ".bmp") ++shots;
    EXPECT_EQ(shots, 2u);
    stopHarness();
}

// The real game binary in a home where its folder cannot be made.
TEST(Saving, PlayerIsToldWhenSettingsCannotBeKept) {
    const std::string dir = makeTempDir() + "/";
    fs::copy_file(build + "/tavimo", dir + "tavimo");
    fs::permissions(dir + "tavimo", fs::perms::owner_all);
    fs::create_symlink(build + "/Tavimo.data", dir + "Tavimo.data");
    fs::create_symlink(build + "/Tavimo.languages", dir + "Tavimo.languages");
    writeTextFile(dir + "home", "a file where the home folder should be\n");
    Process game =
        startProcess({dir + "tavimo", "/LOG"}, {"HOME=" + dir + "home", "SDL_VIDEODRIVER=offscreen",
                                                "SDL_AUDIODRIVER=dummy", "LANG=", "MESA_SHADER_CACHE_DISABLE=true"});
    const std::string folder = dir + "home/.Quellora/Tavimo/";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline &&
           readTextFile(game.outputPath).find("cannot create the folder") == std::string::npos)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Told at start-up; the ending is the game's own, however far start-up has come.
    signalProcess(game, SIGTERM);
    const ProcessResult result = waitProcess(game, 60);
    EXPECT_NE(result.output.find("Tavimo: cannot create the folder " + folder + " (Not a directory)"),
              std::string::npos)
        << result.output;
    EXPECT_NE(result.output.find("Tavimo: the settings were not saved to " + folder + "Tavimo.prefs (Not a directory)"),
              std::string::npos)
        << result.output;
    EXPECT_EQ(result.exitStatus, 1);  // settings that were lost are not a success
    fs::remove_all(dir);
}

// SIGKILL at random moments while the game saves again and again: the file is always the old or
// the new one, complete; the next start removes what an interrupted save left beside it.
TEST(Saving, KilledDuringSavesLeavesAWholeFile) {
    const std::string saver = build + "/tavimo-save-loop";
    const std::string refs = makeTempDir() + "/";
    fs::create_directory(refs + "off");
    fs::create_directory(refs + "on");
    ASSERT_EQ(runProcess({saver, refs + "off/", "once", "0"}).exitStatus, 0);
    ASSERT_EQ(runProcess({saver, refs + "on/", "once", "1"}).exitStatus, 0);
    const std::string musicOff = readTextFile(refs + "off/Tavimo.prefs");
    const std::string musicOn = readTextFile(refs + "on/Tavimo.prefs");
    ASSERT_NE(musicOff, musicOn);

    // The home of a real installation, so the real game can start on the folder afterwards.
    const std::string game = makeTempDir() + "/";
    const std::string home = makeTempDir();
    const std::string folder = home + "/.Quellora/Tavimo/";
    fs::create_directories(folder);
    fs::copy_file(refs + "off/Tavimo.prefs", folder + "Tavimo.prefs");

    std::mt19937 random(std::random_device{}());
    int oldOrNew[2] = {0, 0};
    for (int round = 0; round < 200; ++round) {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t pid = fork();
        if (pid == 0) {
            dup2(ready[1], 1);
            close(ready[0]);
            execl(saver.c_str(), saver.c_str(), folder.c_str(), "loop", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(ready[1]);
        char dot = 0;
        ASSERT_EQ(read(ready[0], &dot, 1), 1);
        close(ready[0]);
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 5000));
        ::kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        const std::string now = readTextFile(folder + "Tavimo.prefs");
        ASSERT_TRUE(now == musicOff || now == musicOn) << "after kill " << round << ":\n" << now;
        ++oldOrNew[now == musicOn ? 1 : 0];
    }
    size_t leftBehind = 0;
    for (const std::string& name : namesIn(folder))
        if (name.rfind(".Tavimo.prefs.", 0) == 0) ++leftBehind;
    std::printf("200 kills: %d times music off, %d times music on, %zu temporary files left behind\n", oldOrNew[0],
                oldOrNew[1], leftBehind);
    // One leftover for sure, whatever the kills left; names that only look alike stay.
    writeTextFile(folder + ".Tavimo.prefs.Ab12Cd", musicOn.substr(0, 20));
    writeTextFile(folder + ".Tavimo.prefs.keep", "not ours\n");

    fs::copy_file(build + "/tavimo", game + "tavimo");
    fs::permissions(game + "tavimo", fs::perms::owner_all);
    fs::create_symlink(build + "/Tavimo.data", game + "Tavimo.data");
    fs::create_symlink(build + "/Tavimo.languages", game + "Tavimo.languages");
    Process started =
        startProcess({game + "tavimo"}, {"HOME=" + home, "SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy",
                                         "LANG=", "MESA_SHADER_CACHE_DISABLE=true"});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    auto leftovers = [&] {
        size_t count = 0;
        for (const std::string& name : namesIn(folder))
            if (name.rfind(".Tavimo.prefs.", 0) == 0 && name.size() == 20) ++count;
        return count;
    };
    while (std::chrono::steady_clock::now() < deadline && leftovers() != 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(leftovers(), 0u);
    EXPECT_TRUE(fs::exists(folder + ".Tavimo.prefs.keep"));
    signalProcess(started, SIGTERM);
    EXPECT_EQ(waitProcess(started, 60).exitStatus, 0);
    fs::remove_all(refs);
    fs::remove_all(game);
    fs::remove_all(home);
}

}  // namespace
