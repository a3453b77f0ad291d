// The game's command line: the GNU options (-h/--help, -V/--version, --log) beside the old /LOG.
#pragma once

#include <string>

struct CommandLine {
    enum class Action { Play, Help, Version, UnknownOption };
    // The first of --help, --version or an unknown option decides; otherwise the game plays.
    Action action = Action::Play;
    bool log = false;           // --log anywhere, or /LOG as the first argument
    std::string unknownOption;  // for UnknownOption, the option as it was given
};

// Options may stand anywhere before "--"; other arguments are ignored, as they always were.
CommandLine readCommandLine(int argc, const char* const* argv);
