// The language catalogue and list, built from "Tavimo.languages" (a directory or a ZIP archive).
// Archive entries are only ever read into memory: nothing from an archive is written to disk, so an
// entry name such as "../x" or "/tmp/x" has no effect outside the catalogue.
#include "settings/languages.h"

#include <archive.h>
#include <archive_entry.h>

#include "platform/files.h"

TextMap<LanguageRecord> languageCatalogue;
LanguageList languageList;

namespace {

const char languageExtension[] = ".language";
const char flagExtension[] = ".flag";

// Name without its last extension ("en_GB.language" -> "en_GB").
std::string withoutExtension(const std::string& name) {
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// Last element of an archive path ("sub/en_GB.language" -> "en_GB.language").
std::string lastElement(const std::string& name) {
    size_t slash = name.rfind('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

// The text after the last "." of the last element; empty when there is none.
std::string extensionOf(const std::string& name) {
    std::string last = lastElement(name);
    size_t dot = last.rfind('.');
    return dot == std::string::npos ? std::string() : last.substr(dot + 1);
}

// Reads the header of an open language file into the catalogue's record for its display name.
void fillLanguageRecord(PreferenceFile& file, const std::string& code) {
    selectGroup(file, "LANGUAGE FILE");
    const std::string name = readString(file, "tLangFileNAME", "");
    LanguageRecord& record = textMapEntry(languageCatalogue, name);
    record.code = code;
    record.name = name;
    record.version = readString(file, "tLangFileVERSION", "");
    record.date = readString(file, "tLangFileDATE", "");
    record.author = readString(file, "tLangFileAUTHOR", "");
    record.languageId = readString(file, "tLangFileLANGID", "");
    record.software = readString(file, "tLangFileSOFTWARE", "");
    closePreferenceFile(file);
}

void rebuildLanguageList() {
    languageList.entries.clear();
    languageList.current = -1;
    forEachInTextMap(languageCatalogue, [](const std::string&, LanguageRecord& record) {
        languageList.entries.push_back(LanguageEntry{record.code, record.name});
    });
}

void decodeFlag(LanguageRecord& record, const std::vector<uint8_t>& bytes) {
    platform::Image image;
    if (!bytes.empty() && platform::decodeImage(bytes.data(), bytes.size(), image)) {
        record.flag = std::move(image);
    } else {
        record.flag.reset();
    }
}

// Stores every key line of every group in the string table; the last occurrence wins.
void storeLanguageTexts(PreferenceFile& file) {
    examineGroups(file);
    while (nextGroup(file)) {
        if (!examineKeys(file)) continue;
        while (nextKey(file)) storeText(keyName(file), keyValue(file));
    }
    closePreferenceFile(file);
}

//---- ZIP archives through libarchive ----

struct ArchiveReader {
    archive* handle = nullptr;
};

bool openArchive(ArchiveReader& reader, const std::string& path) {
    if (platform::fileSize(path) <= 0) return false;
    reader.handle = archive_read_new();
    if (!reader.handle) return false;
    archive_read_support_format_zip(reader.handle);
    if (archive_read_open_filename(reader.handle, path.c_str(), 64 * 1024) != ARCHIVE_OK) {
        archive_read_free(reader.handle);
        reader.handle = nullptr;
        return false;
    }
    return true;
}

void closeArchive(ArchiveReader& reader) {
    if (reader.handle) archive_read_free(reader.handle);
    reader.handle = nullptr;
}

enum class HeaderResult { Entry, End, Broken };

HeaderResult nextArchiveEntry(ArchiveReader& reader, archive_entry*& entry, std::string& name) {
    int result = archive_read_next_header(reader.handle, &entry);
    if (result == ARCHIVE_EOF) return HeaderResult::End;
    if (result < ARCHIVE_WARN) return HeaderResult::Broken;
    const char* path = archive_entry_pathname(entry);
    name = path ? path : "";
    return HeaderResult::Entry;
}

bool isDirectoryEntry(archive_entry* entry, const std::string& name) {
    return archive_entry_filetype(entry) == AE_IFDIR || (!name.empty() && name.back() == '/');
}

// Reads the current entry's data. With `cut` an entry longer than `limit` delivers its first `limit`
// bytes; without it such an entry fails. False on a read error.
bool readEntryData(ArchiveReader& reader, size_t limit, bool cut, std::vector<uint8_t>& bytes) {
    bytes.clear();
    uint8_t chunk[16 * 1024];
    for (;;) {
        la_ssize_t count = archive_read_data(reader.handle, chunk, sizeof chunk);
        if (count < 0) return false;
        if (count == 0) return true;
        size_t room = limit - bytes.size();
        size_t take = static_cast<size_t>(count) < room ? static_cast<size_t>(count) : room;
        bytes.insert(bytes.end(), chunk, chunk + take);
        if (static_cast<size_t>(count) > take) return cut;  // the rest is skipped by the next header
        if (bytes.size() == limit && cut) return true;
    }
}

bool buildFromDirectory(const std::string& path) {
    std::vector<std::string> names;
    if (!platform::listDirectory(path, std::string("*") + languageExtension, names)) return false;
    for (const std::string& name : names) {
        PreferenceFile file;
        if (!openPreferenceFile(file, path + "/" + name)) continue;
        fillLanguageRecord(file, withoutExtension(name));
    }
    rebuildLanguageList();
    forEachInTextMap(languageCatalogue, [&path](const std::string&, LanguageRecord& record) {
        const std::string flagPath = path + "/" + record.code + flagExtension;
        if (platform::fileSize(flagPath) <= 0) return;
        std::vector<uint8_t> bytes;
        if (!platform::readWholeFile(flagPath, bytes)) bytes.clear();
        decodeFlag(record, bytes);
    });
    return true;
}

bool buildFromArchive(const std::string& path) {
    ArchiveReader reader;
    if (!openArchive(reader, path)) return false;
    // The walk must reach the archive's end before anything enters the catalogue, so that a broken
    // archive adds nothing.
    struct Found {
        std::string code;
        std::vector<uint8_t> bytes;
    };
    std::vector<Found> found;
    archive_entry* entry = nullptr;
    std::string name;
    for (;;) {
        HeaderResult header = nextArchiveEntry(reader, entry, name);
        if (header == HeaderResult::End) break;
        if (header == HeaderResult::Broken) {
            closeArchive(reader);
            return false;
        }
        if (isDirectoryEntry(entry, name) || extensionOf(name) != "language") continue;
        Found language;
        if (!readEntryData(reader, maxLanguageFileBytes, false, language.bytes) || language.bytes.empty()) continue;
        language.code = withoutExtension(lastElement(name));
        found.push_back(std::move(language));
    }
    closeArchive(reader);

    for (Found& language : found) {
        PreferenceFile file;
        openPreferenceMemory(file, language.bytes.data(), language.bytes.size());
        fillLanguageRecord(file, language.code);
    }
    rebuildLanguageList();

    // Flags: one more walk collects the first entry named code + ".flag" for every record.
    std::vector<std::pair<std::string, std::vector<uint8_t>>> flags;
    forEachInTextMap(languageCatalogue, [&flags](const std::string&, LanguageRecord& record) {
        flags.emplace_back(record.code + flagExtension, std::vector<uint8_t>());
    });
    if (!flags.empty() && openArchive(reader, path)) {
        std::vector<bool> done(flags.size(), false);
        while (nextArchiveEntry(reader, entry, name) == HeaderResult::Entry) {
            if (isDirectoryEntry(entry, name)) continue;
            std::vector<uint8_t> bytes;
            bool read = false;
            for (size_t i = 0; i < flags.size(); ++i) {
                if (done[i] || flags[i].first != name) continue;
                if (!read) {
                    if (!readEntryData(reader, maxFlagBytes, true, bytes)) bytes.clear();
                    read = true;
                }
                flags[i].second = bytes;
                done[i] = true;
            }
        }
        closeArchive(reader);
    }
    size_t index = 0;
    forEachInTextMap(languageCatalogue, [&flags, &index](const std::string&, LanguageRecord& record) {
        const std::vector<uint8_t>& bytes = flags[index++].second;
        if (!bytes.empty()) decodeFlag(record, bytes);
    });
    return true;
}

}  // namespace

bool readArchiveEntry(const std::string& archivePath, const std::string& name, size_t limit,
                      std::vector<uint8_t>& bytes) {
    bytes.clear();
    ArchiveReader reader;
    if (!openArchive(reader, archivePath)) return false;
    archive_entry* entry = nullptr;
    std::string entryName;
    bool ok = false;
    while (nextArchiveEntry(reader, entry, entryName) == HeaderResult::Entry) {
        if (entryName != name || isDirectoryEntry(entry, entryName)) continue;
        ok = readEntryData(reader, limit, true, bytes);
        break;
    }
    closeArchive(reader);
    if (!ok) bytes.clear();
    return ok;
}

std::string systemLanguage() {
    std::string lang = platform::environmentVariable("LANG");
    size_t dot = lang.find('.');
    return dot == std::string::npos ? lang : lang.substr(0, dot);
}

bool buildLanguageCatalogue(const std::string& path) {
    if (platform::isDirectory(path)) return buildFromDirectory(path);
    return buildFromArchive(path);
}

bool loadLanguage(const std::string& path, const std::string& code) {
    const std::string fileName = code + languageExtension;
    PreferenceFile file;
    if (platform::isDirectory(path)) {
        if (!openPreferenceFile(file, path + "/" + fileName)) return false;
    } else {
        ArchiveReader reader;
        if (!openArchive(reader, path)) return false;
        archive_entry* entry = nullptr;
        std::string name;
        std::vector<uint8_t> bytes;
        bool read = false;
        while (nextArchiveEntry(reader, entry, name) == HeaderResult::Entry) {
            if (name != fileName || isDirectoryEntry(entry, name)) continue;
            read = readEntryData(reader, maxLanguageFileBytes, false, bytes) && !bytes.empty();
            break;
        }
        closeArchive(reader);
        if (!read) return false;
        openPreferenceMemory(file, bytes.data(), bytes.size());
    }
    storeLanguageTexts(file);
    return true;
}

int64_t findLanguageIndex(const std::string& code) {
    const int64_t count = languageCount();
    for (int64_t i = 0; i < count; ++i) {
        languageList.current = i;
        if (languageList.entries[static_cast<size_t>(i)].code == code) return i;
    }
    return 0;
}

bool firstLanguage() { return selectLanguage(0); }

bool nextLanguage() {
    if (languageList.current + 1 >= languageCount()) return false;
    ++languageList.current;
    return true;
}

int64_t currentLanguagePosition() { return languageList.current; }

std::string currentLanguageCode() {
    if (languageList.current < 0 || languageList.current >= languageCount()) return {};
    return languageList.entries[static_cast<size_t>(languageList.current)].code;
}

std::string currentLanguageName() {
    if (languageList.current < 0 || languageList.current >= languageCount()) return {};
    return languageList.entries[static_cast<size_t>(languageList.current)].name;
}

bool selectLanguage(int64_t position) {
    if (position < 0 || position >= languageCount()) return false;
    languageList.current = position;
    return true;
}

int64_t languageCount() { return static_cast<int64_t>(languageList.entries.size()); }
