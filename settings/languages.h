// The installed languages: the catalogue by display name, the ordered list the settings screen walks,
// the user's system language and loading one language's texts into the string table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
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

extern TextMap<LanguageRecord> languageCatalogue;
extern LanguageList languageList;

// Largest language file taken from an archive; a bigger entry is left out like a broken one.
constexpr size_t maxLanguageFileBytes = 1024 * 1024;
// Flags inside an archive are read up to this many bytes; a longer entry is cut.
constexpr size_t maxFlagBytes = 16000;

// LANG up to its first "."; empty when LANG is unset or empty.
std::string systemLanguage();

// Fills the catalogue and the list from a directory or a ZIP archive of "*.language" files.
bool buildLanguageCatalogue(const std::string& path);
// Stores the texts of one language (code + ".language") in the string table.
bool loadLanguage(const std::string& path, const std::string& code);
// Position of the first entry with this code (0 when none) and makes it current; when none
// matches the last entry stays current.
int64_t findLanguageIndex(const std::string& code);

// Walking the list. nextLanguage returns false after the last entry and leaves it current.
bool firstLanguage();
bool nextLanguage();
int64_t currentLanguagePosition();
std::string currentLanguageCode();  // empty when there is no current entry
std::string currentLanguageName();
bool selectLanguage(int64_t position);
int64_t languageCount();

// One entry of a ZIP archive, read into memory: the first entry whose name is exactly `name`, up to
// `limit` bytes (a longer entry is cut). False when the archive or the entry cannot be read.
bool readArchiveEntry(const std::string& archivePath, const std::string& name, size_t limit,
                      std::vector<uint8_t>& bytes);
