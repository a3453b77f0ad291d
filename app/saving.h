// Keeping the player's settings on disk while the game runs: a change (M, N, the music volume,
// Apply) is written soon after it is made, so no way of ending the game can lose it.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/background.h"
#include "settings/preferences.h"
#include "settings/settings.h"

// A run's saves: what was handed to the disk last, the save under way, and what the preferences
// file held when this copy last read or wrote it.
struct SettingsSaver {
    bool started = false;         // the run's settings are being kept
    PlayerSettings handedOver;    // what the last save wrote or is writing
    int64_t lastStartMs = -1000;  // so that the first change is saved at once
    std::atomic<bool> busy{false};
    PlayerSettings writing;   // the copy the background save works on
    SettingsOnFile lastSeen;  // written by the save under way, read by the next one
    platform::BackgroundWork work;
};

// From the end of start-up: the settings as start-up left them (read, and mended where needed) are
// written at the end of the run; the changes made from now on are written as they come.
void startKeepingSettingsSaved(SettingsSaver& saver);
// Called once a frame: when the settings differ from the ones last handed to the disk, a save is
// started on a thread of its own (at most one a second; a change within that second waits for it).
void keepSettingsSaved(SettingsSaver& saver);
// Writes the current settings now, after any save under way; false when they could not be written.
bool saveSettingsNow(SettingsSaver& saver);
