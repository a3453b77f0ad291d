// Where the game lives and where it keeps the player's files; every path ends in "/".
#pragma once

#include <string>

struct Paths {
    std::string GameDir;  // the executable's directory
    std::string UserDir;  // $HOME/.Quellora/Tavimo/
    std::string SaveTo;   // preferences, log and screenshots go here
};

extern Paths paths;
