// Saves the game's preferences with the game's own code, once or again and again until it is
// killed, so a test can kill it in the middle of a save. Usage: tavimo-save-loop DIR once MUSIC
// or tavimo-save-loop DIR loop (Music switches between 0 and 1 with every save; a dot on stdout
// after the first).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "settings/preferences.h"
#include "settings/settings.h"

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    const std::string directory = argv[1];
    settings.Language = "en_GB";
    SettingsOnFile seen;  // what this copy last wrote
    if (std::strcmp(argv[2], "once") == 0) {
        settings.Music = argc > 3 ? std::atoi(argv[3]) : 1;
        return savePreferences(directory, settings, seen) ? 0 : 1;
    }
    for (int64_t i = 0;; ++i) {
        settings.Music = i % 2;
        if (!savePreferences(directory, settings, seen)) return 1;
        // Tells the test that saves are under way: from here every moment is in or between saves.
        if (i == 0) {
            std::fputc('.', stdout);
            std::fflush(stdout);
        }
    }
}
