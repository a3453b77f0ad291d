// libFuzzer target: hostile bytes as "Tavimo.prefs". Loading never fails on a readable file, and
// what was read survives a save and a second load unchanged.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "settings/preferences.h"
#include "settings/settings.h"
#include "tests/fuzz/scratch.h"

namespace {

bool sameSettings(const PlayerSettings& a, const PlayerSettings& b) {
    return a.Language == b.Language && a.Music == b.Music && a.Sounds == b.Sounds && a.MusicVolume == b.MusicVolume &&
           a.GameScreen == b.GameScreen && a.Resolution == b.Resolution;
}

// Every group and key of the file, as the language loader walks it, and the text it would be
// written as.
void walk(const uint8_t* data, size_t size) {
    PreferenceFile file;
    openPreferenceMemory(file, data, size);
    examineGroups(file);
    while (nextGroup(file)) {
        if (!examineKeys(file)) continue;
        while (nextKey(file)) (void)readString(file, keyName(file), keyValue(file));
    }
    writeString(file, "Language", "en_GB");
    (void)preferenceText(file);
    closePreferenceFile(file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& directory = fuzzing::scratchDirectory();
    fuzzing::writeScratchFile("Tavimo.prefs", data, size);
    settings = PlayerSettings{};
    if (!loadPreferences(directory)) abort();
    const PlayerSettings first = settings;
    if (!savePreferences(directory)) abort();
    settings = PlayerSettings{};
    if (!loadPreferences(directory)) abort();
    if (!sameSettings(first, settings)) abort();
    walk(data, size);
    return 0;
}
