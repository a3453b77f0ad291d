// The game's folders form layers and every include points down: a folder includes only itself
// and the folders listed for it (docs/development.md's layout section says the same in words). Only the
// platform layer includes SDL.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Bottom up. The pack tool and its benchmark stay clear of SDL and the game: they see the pack
// reader only. The fuzz targets see the readers they feed and the layers below them.
const std::map<std::string, std::set<std::string>> allowedIncludes = {
    {"base", {}},
    {"pack", {}},
    {"platform", {"base"}},
    {"settings", {"base", "platform"}},
    {"audio", {"base", "platform", "settings"}},
    {"display", {"base", "pack", "platform", "settings", "audio"}},
    {"game", {"base", "platform"}},
    {"screens", {"base", "platform", "settings", "display", "game"}},
    {"app", {"base", "pack", "platform", "settings", "audio", "display", "game", "screens"}},
    {"tools/tavimo-pack", {"pack", "tools"}},
    {"tools/pack-bench", {"pack", "tools"}},
    {"tests/fuzz", {"base", "pack", "platform", "settings"}},
};

// Includes that still point the wrong way, to be turned round; empty once they are.
const std::set<std::string> knownExceptions = {};

struct Include {
    std::string file;    // relative to the source tree
    std::string target;  // as written between the quotes or brackets
    bool quoted;
};

// The include a line holds, as the pattern ^\s*#\s*include\s*([<"])([^>"]+)[>"] finds it, read by
// hand: <regex> was most of this file's compile time.
bool includeOnLine(const std::string& line, std::string& target, bool& quoted) {
    size_t at = 0;
    auto skipSpace = [&] {
        while (at < line.size() && std::isspace(static_cast<unsigned char>(line[at]))) ++at;
    };
    skipSpace();
    if (at >= line.size() || line[at] != '#') return false;
    ++at;
    skipSpace();
    if (line.compare(at, 7, "include") != 0) return false;
    at += 7;
    skipSpace();
    if (at >= line.size() || (line[at] != '<' && line[at] != '"')) return false;
    quoted = line[at] == '"';
    const size_t start = at + 1;
    const size_t end = line.find_first_of(">\"", start);
    if (end == std::string::npos || end == start) return false;
    target = line.substr(start, end - start);
    return true;
}

std::vector<Include> includesUnder(const std::filesystem::path& root, const std::string& folder) {
    std::vector<Include> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root / folder)) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h" && ext != ".c")) continue;
        std::ifstream in(entry.path());
        std::string line, target;
        bool quoted = false;
        while (std::getline(in, line))
            if (includeOnLine(line, target, quoted))
                found.push_back({std::filesystem::relative(entry.path(), root).string(), target, quoted});
    }
    return found;
}

}  // namespace

TEST(Layers, IncludesPointDownOnly) {
    const std::filesystem::path root = TAVIMO_SOURCE_DIR;
    std::set<std::string> seenExceptions;
    for (const auto& [folder, allowed] : allowedIncludes) {
        const std::vector<Include> includes = includesUnder(root, folder);
        EXPECT_FALSE(includes.empty()) << folder << " has no sources";
        for (const Include& include : includes) {
            if (!include.quoted) continue;
            const size_t slash = include.target.find('/');
            if (slash == std::string::npos) continue;  // a file beside the includer
            const std::string top = include.target.substr(0, slash);
            const std::string own = folder.substr(0, folder.find('/'));
            if (top == own || allowed.count(top) != 0) continue;
            const std::string edge = include.file + " -> " + include.target;
            if (knownExceptions.count(edge) != 0) {
                seenExceptions.insert(edge);
                continue;
            }
            ADD_FAILURE() << edge << ": " << folder << " may not include " << top << "/";
        }
    }
    for (const std::string& edge : knownExceptions)
        EXPECT_EQ(seenExceptions.count(edge), 1u) << edge << " no longer exists: take it off the list";
}

// The rules keep the board; how it looks is the screens' business.
TEST(Layers, TheRulesDrawNothing) {
    const std::set<std::string> drawing = {"platform/screen.h", "platform/image.h", "platform/text.h",
                                           "platform/window.h"};
    for (const Include& include : includesUnder(TAVIMO_SOURCE_DIR, "game"))
        EXPECT_EQ(drawing.count(include.target), 0u) << include.file << " includes " << include.target;
}

// Only the top of the program ends the process: everything below returns its failure. The
// exceptions run where nothing can return to the top: a termination signal during start-up
// (inside the signal handler), Xlib's handler for a lost display (Xlib exits if it returns), the
// child process SDL shows an error box from, once the game is gone, and an allocator out of
// memory for pixels (a container's allocation cannot fail softly).
TEST(Layers, OnlyTheTopEndsTheProcess) {
    const std::map<std::string, int> nowhereToReturn = {{"platform/events.cpp", 3}, {"platform/image.h", 1}};
    const std::filesystem::path root = TAVIMO_SOURCE_DIR;
    for (const char* folder : {"app", "screens", "game", "display", "settings", "audio", "platform", "base", "pack"}) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root / folder)) {
            const std::string file = std::filesystem::relative(entry.path(), root).string();
            std::ifstream in(entry.path());
            std::string line;
            int endings = 0;
            while (std::getline(in, line)) {
                const size_t comment = line.find("//");
                const std::string code = line.substr(0, comment);
                for (const char* call : {"exit(", "_Exit(", "abort(", "quick_exit("}) {
                    for (size_t at = code.find(call); at != std::string::npos; at = code.find(call, at + 1)) {
                        const char before = at == 0 ? ' ' : code[at - 1];
                        if (std::isalnum(static_cast<unsigned char>(before)) ||
                            (before == '_' && std::string(call) != "exit("))
                            continue;  // another name ending in exit, such as atexit
                        ++endings;
                        if (nowhereToReturn.count(file) == 0) ADD_FAILURE() << file << ": " << line;
                    }
                }
            }
            if (nowhereToReturn.count(file) != 0) {
                EXPECT_LE(endings, nowhereToReturn.at(file)) << file;
            }
        }
    }
}

TEST(Layers, OnlyThePlatformIncludesSdl) {
    const std::filesystem::path root = TAVIMO_SOURCE_DIR;
    for (const auto& [folder, allowed] : allowedIncludes) {
        if (folder == "platform") continue;
        for (const Include& include : includesUnder(root, folder))
            EXPECT_NE(include.target.rfind("SDL", 0), 0u) << include.file << " includes " << include.target;
    }
}
