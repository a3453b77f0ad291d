// Keeping the player's settings on disk while the game runs: a change (M, N, the music volume,
// Apply) is written soon after it is made, so no way of ending the game can lose it.
#pragma once

// From the end of start-up: the settings as start-up left them (read, and mended where needed) are
// written at the end of the run; the changes made from now on are written as they come.
void startKeepingSettingsSaved();
// Called once a frame: when the settings differ from the ones last handed to the disk, a save is
// started on a thread of its own (at most one a second; a change within that second waits for it).
void keepSettingsSaved();
// Waits for a save under way and forgets what was handed over (the next run starts afresh).
void stopKeepingSettingsSaved();
// Writes the current settings now, after any save under way; false when they could not be written.
bool saveSettingsNow();
