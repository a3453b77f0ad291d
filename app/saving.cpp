// Settings written beside the frames: the frame only compares the six settings and, now and then,
// hands a copy of them to a background save.
#include "app/saving.h"

#include <atomic>

#include "base/paths.h"
#include "platform/background.h"
#include "platform/clock.h"
#include "settings/preferences.h"
#include "settings/settings.h"

namespace {

constexpr int64_t savingIntervalMs = 1000;

struct Saver {
    bool started = false;        // the run's settings are being kept
    PlayerSettings handedOver;   // what the last save wrote or is writing
    int64_t lastStartMs = -savingIntervalMs;
    std::atomic<bool> busy{false};
    PlayerSettings writing;      // the copy the background save works on
    platform::BackgroundWork work;
};

Saver& saver() {
    static Saver instance;
    return instance;
}

bool sameSettings(const PlayerSettings& a, const PlayerSettings& b) {
    return a.Language == b.Language && a.Music == b.Music && a.Sounds == b.Sounds && a.MusicVolume == b.MusicVolume &&
           a.GameScreen == b.GameScreen && a.Resolution == b.Resolution;
}

}  // namespace

void startKeepingSettingsSaved() {
    Saver& s = saver();
    s.started = true;
    s.handedOver = settings;
}

void keepSettingsSaved() {
    Saver& s = saver();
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
        savePreferences(directory, s.writing);
        s.busy.store(false);
    });
}

void stopKeepingSettingsSaved() {
    Saver& s = saver();
    s.work.wait();
    s.busy.store(false);
    s.started = false;
    s.lastStartMs = -savingIntervalMs;
}

bool saveSettingsNow() {
    Saver& s = saver();
    s.work.wait();
    s.busy.store(false);
    s.handedOver = settings;
    return savePreferences(paths.SaveTo, settings);
}
