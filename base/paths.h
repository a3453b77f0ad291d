// Where the game lives and where it keeps the player's files; every path ends in "/". Also the
// names of the files it reads and writes there.
#pragma once

#include <string>

struct Paths {
    std::string GameDir;  // the executable's directory
    std::string UserDir;  // $HOME/.Quellora/Tavimo/
    std::string SaveTo;   // preferences, log and screenshots go here
};

extern Paths paths;

// Beside the executable.
constexpr const char* packFileName = "Tavimo.data";
constexpr const char* languagesFileName = "Tavimo.languages";
// In SaveTo.
constexpr const char* preferencesFileName = "Tavimo.prefs";
