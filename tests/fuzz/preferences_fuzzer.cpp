// libFuzzer target: hostile bytes as "Tavimo.prefs", parsed once in memory. The settings read from
// them survive the text a save would write, read again; every group and key can be walked, as the
// language loader walks them, and the edited file written out.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "settings/preferences.h"
#include "settings/settings.h"

namespace {

bool sameSettings(const PlayerSettings& a, const PlayerSettings& b) {
    return a.Language == b.Language && a.Music == b.Music && a.Sounds == b.Sounds && a.MusicVolume == b.MusicVolume &&
           a.GameScreen == b.GameScreen && a.Resolution == b.Resolution;
}

void walk(PreferenceFile& file) {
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
    PreferenceFile file;
    openPreferenceMemory(file, data, size);
    const PlayerSettings first = settingsInFile(file, ScreenMode::Fullscreen);
    const std::string saved = preferencesTextFor(first);
    PreferenceFile again;
    openPreferenceMemory(again, reinterpret_cast<const uint8_t*>(saved.data()), saved.size());
    if (!sameSettings(first, settingsInFile(again, ScreenMode::Fullscreen))) abort();
    walk(file);
    return 0;
}
