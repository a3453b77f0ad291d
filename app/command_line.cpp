// Reading the command line the way GNU programs do, so that a typing mistake is told, not played.
#include "app/command_line.h"

#include <cstring>

CommandLine readCommandLine(int argc, const char* const* argv) {
    CommandLine line;
    // "/LOG" counts only as the first argument: "foo /LOG" has always started the game without a log.
    if (argc > 1 && std::strcmp(argv[1], "/LOG") == 0) line.log = true;
    auto decide = [&](CommandLine::Action action) {
        if (line.action == CommandLine::Action::Play) line.action = action;
    };
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--") == 0) break;
        if (arg[0] != '-' || arg[1] == '\0') continue;  // not an option ("-" alone is none either)
        if (std::strcmp(arg, "-h") == 0 || std::strcmp(arg, "--help") == 0) {
            decide(CommandLine::Action::Help);
        } else if (std::strcmp(arg, "-V") == 0 || std::strcmp(arg, "--version") == 0) {
            decide(CommandLine::Action::Version);
        } else if (std::strcmp(arg, "--log") == 0) {
            line.log = true;
        } else if (line.action == CommandLine::Action::Play) {
            line.action = CommandLine::Action::UnknownOption;
            line.unknownOption = arg;
        }
    }
    return line;
}
