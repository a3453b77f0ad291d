// Group/key text files: the parser, the editing operations, the writer and the settings file.
#include "settings/preferences.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "base/paths.h"
#include "base/version.h"
#include "platform/files.h"
#include "settings/settings.h"

namespace {

// Turns group/key text into an ordered list of entries, lets callers look up, walk and edit that
// list, and turns it back into text; the settings load and save are built on top. Reading and
// editing share the positions held in PreferenceFile: selecting a group sets where key lookups and
// writes happen, and an insertion shifts the stored positions so that they still point at the same
// entries. A selected group that does not exist is only remembered until the first write adds it.
// Changes stay in memory until the file is closed, whereas savePreferences merges the settings
// with what the file holds now and writes the text itself.
bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isLineEnd(char c) { return c == '\r' || c == '\n'; }

// Parsed values keep their trailing blanks, so the readers trim when they hand a value out. Text
// made up of blanks alone gives an empty string.
std::string trimBlanks(const std::string& text) {
    size_t first = 0;
    size_t last = text.size();
    while (first < last && isBlank(text[first])) ++first;
    while (last > first && isBlank(text[last - 1])) --last;
    return text.substr(first, last - first);
}

// Bytes outside A to Z pass through unchanged, so the bytes of multi-byte UTF-8 characters are
// compared exactly and the locale plays no part.
char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Group and key names: ASCII letters without regard to case, every other byte exactly.
bool sameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (asciiLower(a[i]) != asciiLower(b[i])) return false;
    }
    return true;
}

// A file without the UTF-8 mark is Latin-1: every byte is the character of the same number.
std::string latin1ToUtf8(const uint8_t* data, size_t size) {
    std::string text;
    text.reserve(size + size / 4);
    for (size_t i = 0; i < size; ++i) {
        uint8_t b = data[i];
        if (b < 0x80) {
            text.push_back(static_cast<char>(b));
        } else {
            // Latin-1 bytes from 0x80 up need two UTF-8 bytes: the top two bits go into the first
            // and the low six into the second. For example 0xE9 becomes 0xC3 0xA9.
            text.push_back(static_cast<char>(0xC0 | (b >> 6)));
            text.push_back(static_cast<char>(0x80 | (b & 0x3F)));
        }
    }
    return text;
}

// One non-empty line, seen in place in the file's text.
void addParsedLine(std::vector<PreferenceEntry>& entries, std::string_view line) {
    PreferenceEntry& entry = entries.emplace_back();
    if (line[0] == ';') {
        entry.kind = PreferenceEntryKind::Comment;
        // Drops the one space that preferenceText puts after the semicolon, so a comment does not
        // gain a space each time the file is read and written. Further spaces belong to the text.
        size_t start = (line.size() > 1 && line[1] == ' ') ? 2 : 1;
        entry.name = line.substr(start);
    } else if (line[0] == '[') {
        entry.kind = PreferenceEntryKind::Group;
        size_t close = line.find(']', 1);
        // Whatever follows the closing bracket is ignored. Without a closing bracket the rest of
        // the line is the name.
        entry.name = line.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1);
    } else {
        entry.kind = PreferenceEntryKind::Key;
        // The first equals sign splits the line, so "a = b = c" gives the name "a" and the value
        // "b = c". A line without one becomes a key with an empty value.
        size_t equals = line.find('=');
        size_t nameEnd = equals == std::string_view::npos ? line.size() : equals;
        while (nameEnd > 0 && isBlank(line[nameEnd - 1])) --nameEnd;
        entry.name = line.substr(0, nameEnd);
        if (equals != std::string_view::npos) {
            // Blanks before the value are skipped here because parsePreferenceInteger stops at the
            // first character that is not a digit: with the blank kept, "Music = 1" would read as
            // 0.
            size_t valueStart = equals + 1;
            while (valueStart < line.size() && isBlank(line[valueStart])) ++valueStart;
            entry.value = line.substr(valueStart);
        }
    }
}

// The first `c` at or after `from`, or `end` when there is none.
const char* nextOf(const char* from, const char* end, char c) {
    const void* found = std::memchr(from, c, static_cast<size_t>(end - from));
    return found != nullptr ? static_cast<const char*>(found) : end;
}

void parseText(PreferenceFile& file, const uint8_t* data, size_t size) {
    std::string converted;
    std::string_view text;
    if (size > 2 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) {
        text = std::string_view(reinterpret_cast<const char*>(data) + 3, size - 3);
    } else {
        converted = latin1ToUtf8(data, size);
        text = converted;
    }
    const char* pos = text.data();
    const char* const end = pos + text.size();
    // A line ends at the first CR or LF. The next of each is looked for again only once the
    // parse has passed it, so that a file with many lines of one kind of ending and none of the
    // other is still read in one pass.
    const char* nextCr = nextOf(pos, end, '\r');
    const char* nextLf = nextOf(pos, end, '\n');
    while (pos < end) {
        while (pos < end && isBlank(*pos)) ++pos;
        if (nextCr < pos) nextCr = nextOf(pos, end, '\r');
        if (nextLf < pos) nextLf = nextOf(pos, end, '\n');
        const char* lineEnd = nextCr < nextLf ? nextCr : nextLf;
        if (lineEnd > pos) addParsedLine(file.entries, std::string_view(pos, static_cast<size_t>(lineEnd - pos)));
        pos = lineEnd;
        while (pos < end && isLineEnd(*pos)) ++pos;
    }
}

// Index of the key line `key` in the current group, or -1.
int64_t findKey(const PreferenceFile& file, const std::string& key) {
    // While a group is pending, currentGroup is -1, so without this test the search would find
    // keys at the top of the file instead.
    if (file.hasPendingGroup) return -1;
    for (size_t i = static_cast<size_t>(file.currentGroup + 1); i < file.entries.size(); ++i) {
        const PreferenceEntry& entry = file.entries[i];
        // The next group line ends the search. Of duplicate keys in a group, the first one wins.
        if (entry.kind == PreferenceEntryKind::Group) break;
        if (entry.kind == PreferenceEntryKind::Key && sameName(entry.name, key)) return static_cast<int64_t>(i);
    }
    return -1;
}

// Index just past the current group's last entry: the next group line, or the end.
size_t currentGroupEnd(const PreferenceFile& file) {
    // With no group selected this starts at entry 0, so such keys are written ahead of the first
    // group line.
    size_t i = static_cast<size_t>(file.currentGroup + 1);
    while (i < file.entries.size() && file.entries[i].kind != PreferenceEntryKind::Group) ++i;
    return i;
}

// Every insertion has to go through here, because the stored positions are plain indexes.
// Inserting at 3 moves a currentGroup of 5 to 6 and leaves one of 2 alone; a finished walk, parked
// at the old end, stays past the end.
void insertEntry(PreferenceFile& file, size_t position, PreferenceEntry entry) {
    file.entries.insert(file.entries.begin() + static_cast<std::ptrdiff_t>(position), std::move(entry));
    const int64_t at = static_cast<int64_t>(position);
    for (int64_t* index : {&file.currentGroup, &file.lastTouched, &file.groupWalk, &file.keyWalk}) {
        if (*index >= at) ++*index;
    }
    file.lastTouched = at;
    file.modified = true;
}

// A group that was selected but did not exist is added at the end as soon as something is written.
void addPendingGroup(PreferenceFile& file) {
    if (!file.hasPendingGroup) return;
    PreferenceEntry group;
    group.kind = PreferenceEntryKind::Group;
    group.name = file.pendingGroup;
    file.hasPendingGroup = false;
    file.pendingGroup.clear();
    insertEntry(file, file.entries.size(), std::move(group));
    // The new group was appended, so it is the last entry. Selecting it lets the write that
    // follows find the group's end right after it.
    file.currentGroup = static_cast<int64_t>(file.entries.size()) - 1;
}

}  // namespace

// Reading stops at the first character that is not a digit, so "12abc" gives 12 and text starting
// with a blank gives 0.
int64_t parsePreferenceInteger(const std::string& text) {
    size_t pos = 0;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    // Unsigned arithmetic wraps modulo 2^32, which keeps exactly the low 32 bits of any length.
    uint32_t value = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        value = value * 10u + static_cast<uint32_t>(text[pos] - '0');
        ++pos;
    }
    if (negative) value = 0u - value;
    // Reading the 32 bits as signed gives the wrapped result: "4294967295" becomes -1 and
    // "4294967297" becomes 1.
    return static_cast<int64_t>(static_cast<int32_t>(value));
}

bool openPreferenceFile(PreferenceFile& file, const std::string& path) {
    // Starting from an empty struct means that after a failed read there is no path and no
    // modified mark, so a later close writes nothing.
    file = PreferenceFile{};
    std::vector<uint8_t> bytes;
    if (!platform::readWholeFile(path, bytes)) return false;
    file.path = path;
    parseText(file, bytes.data(), bytes.size());
    return true;
}

void openPreferenceMemory(PreferenceFile& file, const uint8_t* data, size_t size) {
    file = PreferenceFile{};
    if (size > 0) parseText(file, data, size);
}

bool createPreferenceFile(PreferenceFile& file, const std::string& path) {
    file = PreferenceFile{};
    // The file can be written when a new one can be made beside it, or when it exists and can be
    // written in place (a portable copy in a read-only folder); the reason otherwise is kept in
    // platform::lastFileError().
    if (!platform::savingProblem(path).empty()) return false;
    file.path = path;
    // Marked at once so that closing writes the file even when no entry was added.
    file.modified = true;
    return true;
}

// Gives false when the group is not there, yet it is still selected: reads then return their
// defaults and the first write creates it. An empty name selects the top of the file and always
// succeeds. Of groups with the same name, the first is taken.
bool selectGroup(PreferenceFile& file, const std::string& name) {
    // A key walk belongs to the group it was started in, so it ends here; examineKeys has to be
    // called again before nextKey, which would otherwise start from the top of the file.
    file.keyWalk = -1;
    file.hasPendingGroup = false;
    file.pendingGroup.clear();
    if (name.empty()) {
        file.currentGroup = -1;
        file.lastTouched = -1;
        return true;
    }
    for (size_t i = 0; i < file.entries.size(); ++i) {
        const PreferenceEntry& entry = file.entries[i];
        if (entry.kind == PreferenceEntryKind::Group && sameName(entry.name, name)) {
            file.currentGroup = static_cast<int64_t>(i);
            file.lastTouched = file.currentGroup;
            return true;
        }
    }
    file.currentGroup = -1;
    file.lastTouched = -1;
    file.hasPendingGroup = true;
    file.pendingGroup = name;
    return false;
}

std::string readString(const PreferenceFile& file, const std::string& key, const std::string& defaultValue) {
    int64_t index = findKey(file, key);
    if (index < 0) return defaultValue;
    return trimBlanks(file.entries[static_cast<size_t>(index)].value);
}

// The default is returned only when the key is missing. A key that is present but holds no number
// gives 0.
int64_t readInteger(const PreferenceFile& file, const std::string& key, int64_t defaultValue) {
    int64_t index = findKey(file, key);
    if (index < 0) return defaultValue;
    return parsePreferenceInteger(file.entries[static_cast<size_t>(index)].value);
}

void writeComment(PreferenceFile& file, const std::string& text) {
    addPendingGroup(file);
    PreferenceEntry comment;
    comment.kind = PreferenceEntryKind::Comment;
    comment.name = text;
    // Goes right after the entry touched last, or to the very top when there is none. The
    // insertion makes the comment itself the last touched entry, so several in a row keep their
    // order.
    insertEntry(file, static_cast<size_t>(file.lastTouched + 1), std::move(comment));
}

void writeString(PreferenceFile& file, const std::string& key, const std::string& value) {
    // Must come before the lookup, since findKey finds nothing while a group is pending and
    // currentGroupEnd would give the end of the top part.
    addPendingGroup(file);
    int64_t index = findKey(file, key);
    if (index >= 0) {
        PreferenceEntry& entry = file.entries[static_cast<size_t>(index)];
        // The match ignores ASCII case, so the line takes over the caller's spelling. It keeps its
        // place in the file.
        entry.name = key;
        entry.value = value;
        file.lastTouched = index;
        file.modified = true;
        return;
    }
    PreferenceEntry entry;
    entry.kind = PreferenceEntryKind::Key;
    entry.name = key;
    entry.value = value;
    insertEntry(file, currentGroupEnd(file), std::move(entry));
}

void writeInteger(PreferenceFile& file, const std::string& key, int64_t value) {
    char digits[16];
    // Cut to 32 bits as in parsePreferenceInteger, so a written number reads back the same. The
    // longest, -2147483648, takes 12 bytes with its terminator.
    std::snprintf(digits, sizeof digits, "%d", static_cast<int>(static_cast<int32_t>(value)));
    writeString(file, key, digits);
}

void examineGroups(PreferenceFile& file) {
    file.currentGroup = -1;
    file.hasPendingGroup = false;
    file.pendingGroup.clear();
    file.groupWalk = -1;
    file.keyWalk = -1;
    file.lastTouched = -1;
}

// Also selects the group it finds, so readString and examineKeys work on it directly. After the
// last group the walk is parked past the end and further calls keep returning false, while the
// last group found stays selected.
bool nextGroup(PreferenceFile& file) {
    file.keyWalk = -1;
    for (size_t i = static_cast<size_t>(file.groupWalk + 1); i < file.entries.size(); ++i) {
        if (file.entries[i].kind == PreferenceEntryKind::Group) {
            file.groupWalk = static_cast<int64_t>(i);
            file.currentGroup = file.groupWalk;
            file.lastTouched = file.groupWalk;
            return true;
        }
    }
    file.groupWalk = static_cast<int64_t>(file.entries.size());
    return false;
}

bool examineKeys(PreferenceFile& file) {
    if (file.hasPendingGroup) return false;
    // Starts on the group line itself, one before its first entry, so keyName and keyValue are
    // empty until nextKey has succeeded.
    file.keyWalk = file.currentGroup;
    return true;
}

bool nextKey(PreferenceFile& file) {
    size_t i = static_cast<size_t>(file.keyWalk + 1);
    while (i < file.entries.size() && file.entries[i].kind == PreferenceEntryKind::Comment) ++i;
    if (i < file.entries.size() && file.entries[i].kind == PreferenceEntryKind::Key) {
        file.keyWalk = static_cast<int64_t>(i);
        file.lastTouched = file.keyWalk;
        return true;
    }
    // Reached at the next group line or the end of the list. Parking past the end makes keyName
    // and keyValue return empty text and stops a further call from running into the next group.
    file.keyWalk = static_cast<int64_t>(file.entries.size());
    return false;
}

std::string keyName(const PreferenceFile& file) {
    if (file.keyWalk < 0 || file.keyWalk >= static_cast<int64_t>(file.entries.size())) return {};
    const PreferenceEntry& entry = file.entries[static_cast<size_t>(file.keyWalk)];
    return entry.kind == PreferenceEntryKind::Key ? entry.name : std::string();
}

std::string keyValue(const PreferenceFile& file) {
    if (file.keyWalk < 0 || file.keyWalk >= static_cast<int64_t>(file.entries.size())) return {};
    const PreferenceEntry& entry = file.entries[static_cast<size_t>(file.keyWalk)];
    return entry.kind == PreferenceEntryKind::Key ? trimBlanks(entry.value) : std::string();
}

std::string preferenceText(const PreferenceFile& file) {
    std::string text = "\xEF\xBB\xBF\n";
    for (const PreferenceEntry& entry : file.entries) {
        switch (entry.kind) {
            case PreferenceEntryKind::Group: text.append("[").append(entry.name).append("]\n"); break;
            case PreferenceEntryKind::Comment: text.append("; ").append(entry.name).append("\n"); break;
            case PreferenceEntryKind::Key:
                text.append(entry.name).append(" = ").append(entry.value).append("\n");
                break;
        }
    }
    return text;
}

bool closePreferenceFile(PreferenceFile& file) {
    bool ok = true;
    // The new text goes to a fresh file that replaces the old one only when complete, so a crash or
    // a full disk leaves the previous settings rather than a cut-off file.
    if (file.modified && !file.path.empty()) ok = platform::writeFileAtomically(file.path, preferenceText(file));
    // The struct is emptied even when the write failed, so the edits cannot be retried from it.
    file = PreferenceFile{};
    return ok;
}

namespace {

// The sum of the six bits used in readSettings: 1 + 2 + 4 + 8 + 16 + 32 = 63.
constexpr unsigned allSettings = 0x3F;

SettingsOnFile readSettings(PreferenceFile& file, ScreenMode modeWhenMissing) {
    SettingsOnFile found;
    found.values.GameScreen = modeWhenMissing;
    // The result can be ignored: when the group is missing, every lookup fails, the defaults apply
    // and no present bit is set.
    selectGroup(file, "Settings");
    // Each key is looked up once: its line, when there is one, gives both its presence and its value.
    auto line = [&](const char* key, unsigned bit) -> const std::string* {
        const int64_t index = findKey(file, key);
        if (index < 0) return nullptr;
        found.present |= bit;
        // Points into the entry list, which is fine as long as nothing is inserted while the
        // pointer is in use; this function only reads.
        return &file.entries[static_cast<size_t>(index)].value;
    };
    auto integer = [&](const char* key, unsigned bit, int64_t defaultValue) {
        const std::string* value = line(key, bit);
        return value != nullptr ? parsePreferenceInteger(*value) : defaultValue;
    };
    const std::string* language = line("Language", 1);
    found.values.Language = language != nullptr ? trimBlanks(*language) : std::string();
    found.values.Music = integer("Music", 2, 1);
    found.values.GameScreen = static_cast<ScreenMode>(integer("GameScreen", 4, static_cast<int64_t>(modeWhenMissing)));
    found.values.Resolution = integer("Resolution", 8, 1);
    found.values.Sounds = integer("Sounds", 16, 1);
    found.values.MusicVolume = integer("MusicVolume", 32, 100);
    return found;
}

// Each setting this copy changed since it last read or wrote the file (lastSeen), else the file's
// own value.
PlayerSettings mergedSettings(const PlayerSettings& ours, const SettingsOnFile& onFile,
                              const SettingsOnFile& lastSeen) {
    PlayerSettings merged = ours;
    // Settings last seen in another file say nothing about this one.
    const unsigned known = lastSeen.path == onFile.path ? lastSeen.present & onFile.present : 0;
    // True when this copy left a setting alone and both sides really had it, in which case the
    // file's value is taken. With MusicVolume last seen at 100 and 40 in the file now, an own
    // value of 100 gives 40, while an own value of 70 stays 70.
    auto keep = [&](unsigned bit, bool unchanged) { return (known & bit) != 0 && unchanged; };
    const PlayerSettings& seen = lastSeen.values;
    if (keep(1, ours.Language == seen.Language)) merged.Language = onFile.values.Language;
    if (keep(2, ours.Music == seen.Music)) merged.Music = onFile.values.Music;
    if (keep(4, ours.GameScreen == seen.GameScreen)) merged.GameScreen = onFile.values.GameScreen;
    if (keep(8, ours.Resolution == seen.Resolution)) merged.Resolution = onFile.values.Resolution;
    if (keep(16, ours.Sounds == seen.Sounds)) merged.Sounds = onFile.values.Sounds;
    if (keep(32, ours.MusicVolume == seen.MusicVolume)) merged.MusicVolume = onFile.values.MusicVolume;
    return merged;
}

}  // namespace

bool loadPreferences(const std::string& directory, SettingsOnFile& lastSeen) {
    // Cleared before the read, so after a failure nothing counts as known and the next save writes
    // this copy's own settings in full.
    lastSeen = SettingsOnFile{};
    PreferenceFile file;
    if (!openPreferenceFile(file, directory + preferencesFileName)) return false;
    // The screen mode in use is passed as the fallback, so a file without that key leaves it
    // unchanged. The other missing keys get the fixed defaults from readSettings, not their
    // present values.
    lastSeen = readSettings(file, settings.GameScreen);
    lastSeen.path = directory + preferencesFileName;
    settings = lastSeen.values;
    closePreferenceFile(file);
    return true;
}

// Builds the text from scratch in a file struct without a path. The order of the calls is the
// order of the lines, because each new group is appended and each new key goes to the end of its
// group.
std::string preferencesTextFor(const PlayerSettings& values) {
    PreferenceFile file;
    file.modified = true;
    writeComment(file, "Tavimo Preferences");
    selectGroup(file, "Info");
    writeString(file, "Title", gameTitle);
    writeString(file, "Version", gameVersion);
    writeString(file, "Family", gameFamily);
    writeString(file, "Path", platform::executablePath());
    selectGroup(file, "Settings");
    writeString(file, "Language", values.Language);
    writeInteger(file, "Music", values.Music);
    writeInteger(file, "GameScreen", static_cast<int64_t>(values.GameScreen));
    writeInteger(file, "Resolution", values.Resolution);
    writeInteger(file, "Sounds", values.Sounds);
    writeInteger(file, "MusicVolume", values.MusicVolume);
    return preferenceText(file);
}

// Leaves the "Settings" group selected in the file passed in.
PlayerSettings settingsInFile(PreferenceFile& file, ScreenMode modeWhenMissing) {
    return readSettings(file, modeWhenMissing).values;
}

// Records its own values rather than the merged ones. If this copy has volume 100 and the file's
// 40 is kept, recording 40 would make the 100 look like a change at the next save and overwrite
// the other copy's value.
bool savePreferences(const std::string& directory, const PlayerSettings& ours, SettingsOnFile& lastSeen) {
    const std::string path = directory + preferencesFileName;
    // What the file holds now: another copy of the game may have saved since this one read it.
    SettingsOnFile onFile;
    PreferenceFile current;
    if (openPreferenceFile(current, path)) onFile = readSettings(current, ours.GameScreen);
    // Set even when the file could not be opened. The present bits are then zero, so the merge
    // keeps this copy's settings.
    onFile.path = path;
    closePreferenceFile(current);

    // Written whole beside the old file and renamed over it: nothing at all when that fails.
    if (!platform::writeFileAtomically(path, preferencesTextFor(mergedSettings(ours, onFile, lastSeen)))) return false;
    // From now on a change is a difference from what this copy has: what it kept of the other
    // copy's values stays theirs until this copy changes it.
    lastSeen.values = ours;
    // The text just written contains all six keys, so each counts as known from here on.
    lastSeen.present = allSettings;
    lastSeen.path = path;
    return true;
}
