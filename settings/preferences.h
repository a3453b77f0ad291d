// Group/key text files ("Tavimo.prefs" and the language files): reading, editing, writing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class PreferenceEntryKind { Group, Comment, Key };

// One line of the file: a group (name), a comment (text kept in `name`) or a key (name, value).
struct PreferenceEntry {
    PreferenceEntryKind kind = PreferenceEntryKind::Key;
    std::string name;
    std::string value;
};

// One opened or created file. Texts are UTF-8. Positions are indexes into `entries`, -1 for none.
struct PreferenceFile {
    std::vector<PreferenceEntry> entries;
    int64_t currentGroup = -1;     // selected group line; -1 is the top of the file
    bool hasPendingGroup = false;  // a selected group that is not in the list yet
    std::string pendingGroup;
    bool modified = false;  // written at close when true
    std::string path;       // where close writes; empty for a file parsed from memory

    int64_t lastTouched = -1;  // entry selected or written last (comments go after it)
    int64_t groupWalk = -1;    // position of the group walk
    int64_t keyWalk = -1;      // position of the key walk; -1 when there is no current key
};

// Reads and parses a whole file. False when it cannot be read; the file is then empty.
bool openPreferenceFile(PreferenceFile& file, const std::string& path);
// Parses bytes already in memory (an archive entry); never fails. Nothing is written at close.
void openPreferenceMemory(PreferenceFile& file, const uint8_t* data, size_t size);
// Starts an empty file that replaces `path` when closed. False (the reason in
// platform::lastFileError()) when the file cannot be written: neither can a new file be made beside
// it nor can an existing one be rewritten in place. The old file, if any, stays as it is until the
// close.
bool createPreferenceFile(PreferenceFile& file, const std::string& path);

bool selectGroup(PreferenceFile& file, const std::string& name);
std::string readString(const PreferenceFile& file, const std::string& key, const std::string& defaultValue);
int64_t readInteger(const PreferenceFile& file, const std::string& key, int64_t defaultValue);
void writeComment(PreferenceFile& file, const std::string& text);
void writeString(PreferenceFile& file, const std::string& key, const std::string& value);
void writeInteger(PreferenceFile& file, const std::string& key, int64_t value);

void examineGroups(PreferenceFile& file);
bool nextGroup(PreferenceFile& file);
bool examineKeys(PreferenceFile& file);
bool nextKey(PreferenceFile& file);
std::string keyName(const PreferenceFile& file);
std::string keyValue(const PreferenceFile& file);

// Writes the file when it was modified (all or nothing), then empties the struct. False only
// when a write was due and failed.
bool closePreferenceFile(PreferenceFile& file);

// The exact bytes a modified file is written as.
std::string preferenceText(const PreferenceFile& file);
// Integer value rules: optional sign, decimal digits, cut to 32 bits signed; no digits gives 0.
int64_t parsePreferenceInteger(const std::string& text);

#include "settings/settings.h"

// The six settings as a preferences file holds them; `present` marks the keys it has (one bit each,
// in the order of the file). Kept by each copy of the game as what it last read from or wrote to
// its file; nothing is known before the file has been read.
struct SettingsOnFile {
    PlayerSettings values;
    unsigned present = 0;
    std::string path;  // the file they were read from or written to
};

// The settings in directory + "Tavimo.prefs" (directory ends in "/"); lastSeen records them.
bool loadPreferences(const std::string& directory, SettingsOnFile& lastSeen);
// Writes the settings given with the file's whole layout. Two copies of the game can share the
// file: each writes only the settings it changed since it last read or wrote the file (lastSeen,
// which then records this save), on top of what the file holds now, so neither undoes the other's
// changes.
bool savePreferences(const std::string& directory, const PlayerSettings& values, SettingsOnFile& lastSeen);
// The six settings a parsed file holds (each missing one at its default; GameScreen at the one given).
PlayerSettings settingsInFile(PreferenceFile& file, ScreenMode modeWhenMissing);
// The whole text savePreferences writes for these settings.
std::string preferencesTextFor(const PlayerSettings& values);
