// Tavimo: a card-matching memory game.
#include <cstdio>

#include "app/command_line.h"
#include "app/run.h"
#include "base/version.h"
#include "platform/memory.h"

namespace {

// What `tavimo --help` prints: the options, where the player's files are, and where bugs go.
void printHelp() {
    std::printf(
        "Usage: tavimo [OPTION]...\n"
        "%s %s, a card-matching memory game: find the thirty pairs among sixty cards.\n"
        "\n"
        "  --log, /LOG    write a diagnostic log (\"Log <date and time>.log\") beside the preferences\n"
        "  -h, --help     show this help and quit\n"
        "  -V, --version  show the version and quit\n"
        "\n"
        "Settings, logs and screenshots (F2) go to ~/.Quellora/Tavimo/, or beside the program when a\n"
        "Tavimo.prefs is found there. The data pack Tavimo.data and the languages Tavimo.languages\n"
        "lie beside the program.\n"
        "\n"
        "%s home page: <https://%s>\n"
        "Report bugs to: %s\n",
        gameTitle, gameVersion, gameTitle, webAddress, bugAddress);
}

// What --help and --version print is their whole job: output that cannot be written (a full
// disk, a closed pipe) is a failure, not a success.
int finishAnswer() {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
    std::fputs("tavimo: cannot write to standard output\n", stderr);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    // --help, --version and a mistyped option answer on the terminal without opening a window.
    const CommandLine line = readCommandLine(argc, argv);
    switch (line.action) {
        case CommandLine::Action::Help: printHelp(); return finishAnswer();
        case CommandLine::Action::Version: std::printf("%s %s\n", gameTitle, gameVersion); return finishAnswer();
        case CommandLine::Action::UnknownOption:
            std::fprintf(stderr, "tavimo: unknown option '%s'\nTry 'tavimo --help' for more information.\n",
                         line.unknownOption.c_str());
            return 2;
        case CommandLine::Action::Play: break;
    }
    // Before SDL allocates anything: its textures and window surfaces are large blocks too.
    platform::routeSdlMemory();
    Run run;
    return runGame(run, RunOptions{line.log, {}});
}
