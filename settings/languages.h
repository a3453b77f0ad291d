// The installed languages: the catalogue by display name, the ordered list the settings screen walks,
// the user's system language and loading one language's texts into the string table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/image.h"
#include "settings/preferences.h"
#include "settings/strings.h"

struct LanguageRecord {
    std::string name;  // display name ("tLangFileNAME")
    std::string code;  // file name without its last extension, such as "en_GB"
    std::string version;
    std::string date;
    std::string author;
    std::string languageId;
    std::string software;
    std::optional<platform::Image> flag;  // none when missing or not a picture
};

struct LanguageEntry {
    std::string code;
    std::string name;
};

// The languages in catalogue order, with a current position (-1 for none).
struct LanguageList {
    std::vector<LanguageEntry> entries;
    int64_t current = -1;
};

// Limits that keep a huge or hostile "Tavimo.languages" from stalling start-up or filling memory.
// Largest language file, in a directory as in an archive; a bigger one is left out.
constexpr size_t maxLanguageFileBytes = 1024 * 1024;
// Most languages listed. The settings screen draws two row pictures for every listed language
// ahead of time, and a player pages through the list one click at a time: further display names
// are left out (a file for a name already listed still updates it).
constexpr size_t maxListedLanguages = 32;
// Most bytes read from the archive file (or from the files of a directory) for the catalogue.
constexpr size_t maxLanguageBytesRead = 64 * 1024 * 1024;
// Flags inside an archive are read up to this many bytes; a longer entry is cut.
constexpr size_t maxFlagBytes = 16000;
// A flag larger than this on either side is not decoded (a small file can claim a huge picture).
constexpr int64_t maxFlagSide = 512;

// What the last buildLanguageCatalogue left out, for the log.
struct LanguageSkips {
    int64_t tooLarge = 0;       // language files over maxLanguageFileBytes
    int64_t overListLimit = 0;  // files of display names beyond maxListedLanguages
    int64_t notRead = 0;        // language files not reached within maxLanguageBytesRead
    bool byteLimitReached = false;
    int64_t flagsLeftOut = 0;  // flags too large to decode, or beyond the list limit
};

// The installed languages: the catalogue by display name, the list the settings screen walks, and
// what the last build of the catalogue left out. A run holds one.
struct Languages {
    TextMap<LanguageRecord> languageCatalogue;
    LanguageList languageList;
    LanguageSkips languageSkips;
};
// Log lines (label, value) for what was left out; none when nothing was.
std::vector<std::pair<std::string, std::string>> languageSkipLines(const LanguageSkips& skips);

// LANG up to its first "."; empty when LANG is unset or empty.
std::string systemLanguage();

// Fills the catalogue and the list from a directory or a ZIP archive of "*.language" files.
bool buildLanguageCatalogue(Languages& languages, const std::string& path);
// Stores the texts of one language (code + ".language") in the string table.
bool loadLanguage(const std::string& path, const std::string& code);
// The same two for a ZIP archive held in memory.
bool buildLanguageCatalogueFromMemory(Languages& languages, const uint8_t* data, size_t size);
bool loadLanguageFromMemory(const uint8_t* data, size_t size, const std::string& code);
// One language file held in memory, parsed once: its record joins the catalogue (as from a directory
// holding it) and its texts go into the string table.
void useLanguageFile(Languages& languages, const std::string& code, const uint8_t* data, size_t size);
// Stores the texts of a language file held in memory (what loadLanguage does once it has the bytes).
void storeLanguageBytes(const uint8_t* data, size_t size);
// Position of the first entry with this code (0 when none) and makes it current; when none
// matches the last entry stays current.
int64_t findLanguageIndex(LanguageList& languageList, const std::string& code);

// Walking the list. nextLanguage returns false after the last entry and leaves it current.
bool firstLanguage(LanguageList& languageList);
bool nextLanguage(LanguageList& languageList);
int64_t currentLanguagePosition(const LanguageList& languageList);
std::string currentLanguageCode(const LanguageList& languageList);  // empty when there is no current entry
std::string currentLanguageName(const LanguageList& languageList);
bool selectLanguage(LanguageList& languageList, int64_t position);
int64_t languageCount(const LanguageList& languageList);

// One entry of a ZIP archive, read into memory: the first entry whose name is exactly `name`, up to
// `limit` bytes (a longer entry is cut). False when the archive or the entry cannot be read.
bool readArchiveEntry(const std::string& archivePath, const std::string& name, size_t limit,
                      std::vector<uint8_t>& bytes);
