// Settings written beside the frames: the frame only compares the six settings and, now and then,
// hands a copy of them to a background save.
#include "app/saving.h"

#include "base/paths.h"
#include "platform/clock.h"
#include "settings/preferences.h"
#include "settings/settings.h"

namespace {

constexpr int64_t savingIntervalMs = 1000;

bool sameSettings(const PlayerSettings& a, const PlayerSettings& b) {
    return a.Language == b.Language && a.Music == b.Music && a.Sounds == b.Sounds && a.MusicVolume == b.MusicVolume &&
           a.GameScreen == b.GameScreen && a.Resolution == b.Resolution;
}

}  // namespace

void startKeepingSettingsSaved(SettingsSaver& s) {
    s.started = true;
    s.handedOver = settings;
}

void keepSettingsSaved(SettingsSaver& s) {
    if (!s.started || sameSettings(settings, s.handedOver) || s.busy.load()) return;
    const int64_t now = platform::elapsedMs();
    if (now - s.lastStartMs < savingIntervalMs) return;
    s.work.wait();
    s.handedOver = settings;
    s.writing = settings;
    s.lastStartMs = now;
    s.busy.store(true);
    const std::string directory = paths.SaveTo;
    s.work.start([&s, directory] {
        savePreferences(directory, s.writing, s.lastSeen);
        s.busy.store(false);
    });
}

bool saveSettingsNow(SettingsSaver& s) {
    s.work.wait();
    s.busy.store(false);
    s.handedOver = settings;
    return savePreferences(paths.SaveTo, settings, s.lastSeen);
}
