// Tavimo: a card-matching memory game.
#include <cstdio>
#include <cstring>

#include "app/run.h"
#include "base/version.h"
#include "platform/memory.h"

namespace {

// What `tavimo --help` prints: the one argument the game reads, and where its files are.
void printHelp() {
    std::printf(
        "Usage: tavimo [/LOG]\n"
        "%s %s, a card-matching memory game: find the thirty pairs among sixty cards.\n"
        "\n"
        "  /LOG       write a diagnostic log (\"Log <date and time>.log\") beside the preferences\n"
        "  --help     show this help and quit\n"
        "  --version  show the version and quit\n"
        "\n"
        "Settings, logs and screenshots (F2) go to ~/.Quellora/Tavimo/, or beside the program when a\n"
        "Tavimo.prefs is found there. The data pack Tavimo.data and the languages Tavimo.languages\n"
        "lie beside the program.\n",
        gameTitle, gameVersion);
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
    // --help and --version answer on the terminal without opening a window, but only when they stand
    // alone: every other command line starts the game, which looks at its first argument only.
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        printHelp();
        return finishAnswer();
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("%s %s\n", gameTitle, gameVersion);
        return finishAnswer();
    }
    // Before SDL allocates anything: its textures and window surfaces are large blocks too.
    platform::routeSdlMemory();
    return runGame(argc, argv);
}
