// Private installations of the built game for tests that run its binary.
#include "support/installation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "support/process.h"

namespace fs = std::filesystem;

namespace {

// Sets up throwaway copies of the game and reads back what they leave behind. install makes the
// folders, environmentFor turns them into settings for a child process, and findLog and lastLine
// pick out the results. changedPack unpacks the built pack, lets a callback edit it and packs it
// again; the path it returns can be given to install.
const std::string build = TAVIMO_BUILD_DIR;

}  // namespace

Installation install(const std::string& pack) {
    Installation i;
    i.dir = makeTempDir() + "/";
    i.home = makeTempDir();
    fs::copy_file(build + "/tavimo", i.dir + "tavimo");
    fs::permissions(i.dir + "tavimo", fs::perms::owner_all);
    // The pack path becomes the link's target as it stands, so a relative one would be looked up
    // from the new folder.
    fs::create_symlink(pack, i.dir + "Tavimo.data");
    fs::create_symlink(build + "/Tavimo.languages", i.dir + "Tavimo.languages");
    return i;
}

std::vector<std::string> environmentFor(const Installation& i) {
    return {"HOME=" + i.home, "SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy",
            "LANG=", "MESA_SHADER_CACHE_DISABLE=true"};
}

std::string findLog(const std::string& dir) {
    if (!fs::exists(dir)) return "";
    // Directory order is unspecified, so with several logs any of them may be the one returned.
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename().string().rfind("Log ", 0) == 0) return readTextFile(entry.path());
    return "";
}

std::string lastLine(const std::string& text) {
    std::string trimmed = text;
    while (!trimmed.empty() && trimmed.back() == '\n') trimmed.pop_back();
    // Without a newline rfind gives npos, and npos + 1 wraps to 0, so a single line comes back
    // whole.
    return trimmed.substr(trimmed.rfind('\n') + 1);
}

void writeUserPrefs(const Installation& i, const std::string& text) {
    fs::create_directories(i.saveTo());
    writeTextFile(i.saveTo() + "Tavimo.prefs", text);
}

std::string changedPack(const std::function<void(const std::string&, std::vector<std::string>&)>& change) {
    const std::string dir = makeTempDir() + "/";
    ProcessResult listed = runProcess({build + "/tavimo-pack", "list", build + "/Tavimo.data"});
    EXPECT_EQ(listed.exitStatus, 0);
    std::vector<std::string> names;
    std::istringstream lines(listed.output);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) names.push_back(line.substr(0, line.find('\t')));
    EXPECT_EQ(runProcess({build + "/tavimo-pack", "extract", build + "/Tavimo.data", dir + "entries"}).exitStatus, 0);
    change(dir + "entries/", names);
    std::vector<std::string> argv = {build + "/tavimo-pack", "create", dir + "Tavimo.data", "--stored"};
    // The names are read after the callback has run, so what it removed, added or reordered
    // decides the new pack.
    for (const std::string& name : names) argv.push_back(dir + "entries/" + name);
    EXPECT_EQ(runProcess(argv).exitStatus, 0);
    return dir + "Tavimo.data";
}
