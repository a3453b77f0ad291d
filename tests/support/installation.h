// A private installation of the real game for tests that run its binary: the executable copied
// into a fresh directory beside links to a pack and the language archive, and a private home.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct Installation {
    std::string dir;  // the game's own directory: executable, pack, languages (ends in "/")
    std::string home;
    std::string saveTo() const { return home + "/.Quellora/Tavimo/"; }
};

// The built game with the given pack (the built one by default) and the built languages.
Installation install(const std::string& pack = std::string(TAVIMO_BUILD_DIR) + "/Tavimo.data");
// Offscreen video, dummy audio, the private home, no LANG.
std::vector<std::string> environmentFor(const Installation& installation);
// The text of the first log file in `dir`; empty when there is none.
std::string findLog(const std::string& dir);
std::string lastLine(const std::string& text);
void writeUserPrefs(const Installation& installation, const std::string& text);
// A copy of the built pack changed by `change`, which gets the folder of extracted entries (ending
// in "/") and the list of entry names that go into the new pack, in order.
std::string changedPack(const std::function<void(const std::string&, std::vector<std::string>&)>& change);
