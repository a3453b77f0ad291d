// The language catalogue and list, built from "Tavimo.languages" (a directory or a ZIP archive).
// Archive entries are only ever read into memory: nothing from an archive is written to disk, so an
// entry name such as "../x" or "/tmp/x" has no effect outside the catalogue.
#include "settings/languages.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <map>
#include <set>

#include "platform/files.h"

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

// The header fields a language file gives its catalogue record.
struct LanguageHeader {
    std::string code, name, version, date, author, languageId, software;
};

LanguageHeader headerOf(PreferenceFile& file, const std::string& code) {
    selectGroup(file, "LANGUAGE FILE");
    LanguageHeader header;
    header.code = code;
    header.name = readString(file, "tLangFileNAME", "");
    header.version = readString(file, "tLangFileVERSION", "");
    header.date = readString(file, "tLangFileDATE", "");
    header.author = readString(file, "tLangFileAUTHOR", "");
    header.languageId = readString(file, "tLangFileLANGID", "");
    header.software = readString(file, "tLangFileSOFTWARE", "");
    return header;
}

LanguageHeader readLanguageHeader(const uint8_t* data, size_t size, const std::string& code) {
    PreferenceFile file;
    openPreferenceMemory(file, data, size);
    return headerOf(file, code);
}

// The catalogue's record for the file's display name takes the file's fields; a later file of the
// same name replaces them.
void addToCatalogue(Languages& languages, const LanguageHeader& header) {
    LanguageRecord& record = textMapEntry(languages.languageCatalogue, header.name);
    record.code = header.code;
    record.name = header.name;
    record.version = header.version;
    record.date = header.date;
    record.author = header.author;
    record.languageId = header.languageId;
    record.software = header.software;
}

void rebuildLanguageList(Languages& languages) {
    LanguageList& list = languages.languageList;
    list.entries.clear();
    list.current = -1;
    forEachInTextMap(languages.languageCatalogue, [&list](const std::string&, LanguageRecord& record) {
        list.entries.push_back(LanguageEntry{record.code, record.name});
    });
}

// Headers gathered while a directory or an archive is read, each file parsed as it arrives and
// let go of at once; they enter the catalogue, in reading order, only when the walk has ended.
struct CatalogueWalk {
    Languages& languages;
    std::vector<LanguageHeader> headers;
    std::set<std::string, std::less<>> names;  // display names listed so far
    size_t bytesRead = 0;

    explicit CatalogueWalk(Languages& into) : languages(into) {
        forEachInTextMap(languages.languageCatalogue,
                         [this](const std::string& name, LanguageRecord&) { names.insert(name); });
    }
    void add(LanguageHeader header) {
        if (names.size() >= maxListedLanguages && names.count(header.name) == 0) {
            ++languages.languageSkips.overListLimit;
            return;
        }
        names.insert(header.name);
        headers.push_back(std::move(header));
    }
    void commit() {
        for (const LanguageHeader& header : headers) addToCatalogue(languages, header);
        rebuildLanguageList(languages);
    }
};

// Width and height from a PNG's header, without decoding it; false when it is no PNG.
bool pngSize(const std::vector<uint8_t>& bytes, int64_t& width, int64_t& height) {
    static const uint8_t signature[16] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    if (bytes.size() < 24 || !std::equal(signature, signature + 16, bytes.begin())) return false;
    auto be32 = [&bytes](size_t at) {
        return static_cast<int64_t>(bytes[at]) << 24 | static_cast<int64_t>(bytes[at + 1]) << 16 |
               static_cast<int64_t>(bytes[at + 2]) << 8 | static_cast<int64_t>(bytes[at + 3]);
    };
    width = be32(16);
    height = be32(20);
    return true;
}

void decodeFlag(LanguageSkips& languageSkips, LanguageRecord& record, const std::vector<uint8_t>& bytes) {
    record.flag.reset();
    int64_t width = 0, height = 0;
    if (pngSize(bytes, width, height) && (width > maxFlagSide || height > maxFlagSide)) {
        ++languageSkips.flagsLeftOut;
        return;
    }
    platform::Image image;
    if (!bytes.empty() && platform::decodeImage(bytes.data(), bytes.size(), image)) record.flag = std::move(image);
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
    int fd = -1;
};

void closeArchive(ArchiveReader& reader) {
    if (reader.handle) archive_read_free(reader.handle);
    reader.handle = nullptr;
    platform::closeFile(reader.fd);
    reader.fd = -1;
}

// Where an archive's bytes are: a file (`path`), or a block of memory when `data` is set.
struct ArchiveSource {
    std::string path;
    const uint8_t* data = nullptr;
    size_t size = 0;
};

// Only a regular, non-empty file is opened (never a pipe or a device, which could block).
bool openArchive(ArchiveReader& reader, const ArchiveSource& source) {
    if (source.data != nullptr ? source.size == 0 : platform::fileSize(source.path) <= 0) return false;
    if (source.data == nullptr) {
        reader.fd = platform::openRegularFile(source.path);
        if (reader.fd < 0) return false;
    }
    reader.handle = archive_read_new();
    if (!reader.handle) {
        closeArchive(reader);
        return false;
    }
    archive_read_support_format_zip(reader.handle);
    const int opened = source.data != nullptr ? archive_read_open_memory(reader.handle, source.data, source.size)
                                              : archive_read_open_fd(reader.handle, reader.fd, 64 * 1024);
    if (opened != ARCHIVE_OK) {
        closeArchive(reader);
        return false;
    }
    return true;
}

// Bytes taken from the archive file so far.
size_t archiveBytesRead(ArchiveReader& reader) {
    const la_int64_t bytes = archive_filter_bytes(reader.handle, -1);
    return bytes > 0 ? static_cast<size_t>(bytes) : 0;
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

enum class EntryData { Read, TooLarge, Failed };

// Reads the current entry's data, up to `limit` bytes. With `cut` a longer entry delivers its
// first `limit` bytes; without it such an entry is TooLarge (and the rest is not decompressed).
EntryData readEntryData(ArchiveReader& reader, size_t limit, bool cut, std::vector<uint8_t>& bytes) {
    bytes.clear();
    uint8_t chunk[16 * 1024];
    for (;;) {
        la_ssize_t count = archive_read_data(reader.handle, chunk, sizeof chunk);
        if (count < 0) return EntryData::Failed;
        if (count == 0) return EntryData::Read;
        size_t room = limit - bytes.size();
        size_t take = static_cast<size_t>(count) < room ? static_cast<size_t>(count) : room;
        bytes.insert(bytes.end(), chunk, chunk + take);
        if (static_cast<size_t>(count) > take) return cut ? EntryData::Read : EntryData::TooLarge;
        if (bytes.size() == limit && cut) return EntryData::Read;
    }
}

// A regular language file of at most maxLanguageFileBytes; false (counted when too large) otherwise.
bool readLanguageFile(LanguageSkips& languageSkips, const std::string& path, std::vector<uint8_t>& bytes) {
    if (platform::fileSize(path) > static_cast<int64_t>(maxLanguageFileBytes)) {
        ++languageSkips.tooLarge;
        return false;
    }
    return platform::readWholeFile(path, bytes, maxLanguageFileBytes);
}

bool buildFromDirectory(Languages& languages, const std::string& path) {
    LanguageSkips& languageSkips = languages.languageSkips;
    std::vector<std::string> names;
    if (!platform::listDirectory(path, std::string("*") + languageExtension, names)) return false;
    CatalogueWalk walk(languages);
    for (const std::string& name : names) {
        if (walk.bytesRead >= maxLanguageBytesRead) {
            languageSkips.byteLimitReached = true;
            ++languageSkips.notRead;
            continue;
        }
        std::vector<uint8_t> bytes;
        if (!readLanguageFile(languageSkips, path + "/" + name, bytes)) continue;
        walk.bytesRead += bytes.size();
        walk.add(readLanguageHeader(bytes.data(), bytes.size(), withoutExtension(name)));
    }
    walk.commit();
    forEachInTextMap(languages.languageCatalogue, [&](const std::string&, LanguageRecord& record) {
        const std::string flagPath = path + "/" + record.code + flagExtension;
        if (platform::fileSize(flagPath) <= 0) return;
        std::vector<uint8_t> bytes;
        if (!platform::readWholeFile(flagPath, bytes, maxLanguageFileBytes)) bytes.clear();
        decodeFlag(languageSkips, record, bytes);
    });
    return true;
}

// One pass over the archive: language entries are parsed as they stream by, and the first entry
// of every top-level "*.flag" name is kept (cut to maxFlagBytes) for the records that want it.
bool buildFromArchive(Languages& languages, const ArchiveSource& source) {
    LanguageSkips& languageSkips = languages.languageSkips;
    ArchiveReader reader;
    if (!openArchive(reader, source)) return false;
    CatalogueWalk walk(languages);
    std::map<std::string, std::vector<uint8_t>, std::less<>> flags;
    archive_entry* entry = nullptr;
    std::string name;
    for (;;) {
        if (archiveBytesRead(reader) > maxLanguageBytesRead) {
            languageSkips.byteLimitReached = true;
            break;
        }
        HeaderResult header = nextArchiveEntry(reader, entry, name);
        if (header == HeaderResult::End) break;
        // A broken archive adds nothing to the catalogue.
        if (header == HeaderResult::Broken) {
            closeArchive(reader);
            return false;
        }
        if (isDirectoryEntry(entry, name)) continue;
        std::vector<uint8_t> bytes;
        if (extensionOf(name) == "language") {
            const EntryData read = readEntryData(reader, maxLanguageFileBytes, false, bytes);
            if (read == EntryData::TooLarge) ++languageSkips.tooLarge;
            if (read != EntryData::Read || bytes.empty()) continue;
            walk.add(readLanguageHeader(bytes.data(), bytes.size(), withoutExtension(lastElement(name))));
        } else if (name.find('/') == std::string::npos && name.size() > sizeof flagExtension - 1 &&
                   name.compare(name.size() - (sizeof flagExtension - 1), std::string::npos, flagExtension) == 0 &&
                   flags.count(name) == 0) {
            if (flags.size() >= maxListedLanguages) {
                ++languageSkips.flagsLeftOut;
                continue;
            }
            if (readEntryData(reader, maxFlagBytes, true, bytes) != EntryData::Read) bytes.clear();
            flags.emplace(name, std::move(bytes));
        }
    }
    closeArchive(reader);
    walk.commit();
    forEachInTextMap(languages.languageCatalogue, [&](const std::string&, LanguageRecord& record) {
        auto found = flags.find(record.code + flagExtension);
        if (found != flags.end() && !found->second.empty()) decodeFlag(languageSkips, record, found->second);
    });
    return true;
}

// The first entry named `wanted` of an archive, up to `limit` bytes: cut there with `cut`, else an
// entry that is longer is not read. False (and `bytes` empty) when it cannot be read.
bool readNamedEntry(const ArchiveSource& source, const std::string& wanted, size_t limit, bool cut,
                    std::vector<uint8_t>& bytes) {
    bytes.clear();
    ArchiveReader reader;
    if (!openArchive(reader, source)) return false;
    archive_entry* entry = nullptr;
    std::string name;
    bool read = false;
    while (archiveBytesRead(reader) <= maxLanguageBytesRead &&
           nextArchiveEntry(reader, entry, name) == HeaderResult::Entry) {
        if (name != wanted || isDirectoryEntry(entry, name)) continue;
        read = readEntryData(reader, limit, cut, bytes) == EntryData::Read;
        break;
    }
    closeArchive(reader);
    if (!read) bytes.clear();
    return read;
}

// The language file `fileName` of an archive, read whole (at most maxLanguageFileBytes).
bool readArchiveLanguage(const ArchiveSource& source, const std::string& fileName, std::vector<uint8_t>& bytes) {
    return readNamedEntry(source, fileName, maxLanguageFileBytes, false, bytes) && !bytes.empty();
}

}  // namespace

std::vector<std::pair<std::string, std::string>> languageSkipLines(const LanguageSkips& s) {
    std::vector<std::pair<std::string, std::string>> lines;
    if (s.overListLimit > 0)
        lines.emplace_back("Languages left out:", std::to_string(s.overListLimit) + " files beyond the first " +
                                                      std::to_string(maxListedLanguages) + " languages");
    if (s.tooLarge > 0)
        lines.emplace_back("Language files left out:", std::to_string(s.tooLarge) + " larger than " +
                                                           std::to_string(maxLanguageFileBytes) + " bytes");
    if (s.byteLimitReached)
        lines.emplace_back("Language files not read:",
                           (s.notRead > 0 ? std::to_string(s.notRead) + " " : std::string()) + "after the first " +
                               std::to_string(maxLanguageBytesRead) + " bytes");
    if (s.flagsLeftOut > 0) lines.emplace_back("Language flags left out:", std::to_string(s.flagsLeftOut));
    return lines;
}

bool readArchiveEntry(const std::string& archivePath, const std::string& name, size_t limit,
                      std::vector<uint8_t>& bytes) {
    return readNamedEntry(ArchiveSource{archivePath}, name, limit, true, bytes);
}

std::string systemLanguage() {
    std::string lang = platform::environmentVariable("LANG");
    size_t dot = lang.find('.');
    return dot == std::string::npos ? lang : lang.substr(0, dot);
}

bool buildLanguageCatalogue(Languages& languages, const std::string& path) {
    languages.languageSkips = LanguageSkips{};
    if (platform::isDirectory(path)) return buildFromDirectory(languages, path);
    return buildFromArchive(languages, ArchiveSource{path});
}

bool buildLanguageCatalogueFromMemory(Languages& languages, const uint8_t* data, size_t size) {
    languages.languageSkips = LanguageSkips{};
    return buildFromArchive(languages, ArchiveSource{"", data, size});
}

bool loadLanguageFromMemory(const uint8_t* data, size_t size, const std::string& code) {
    std::vector<uint8_t> bytes;
    if (!readArchiveLanguage(ArchiveSource{"", data, size}, code + languageExtension, bytes)) return false;
    storeLanguageBytes(bytes.data(), bytes.size());
    return true;
}

bool loadLanguage(const std::string& path, const std::string& code) {
    const std::string fileName = code + languageExtension;
    std::vector<uint8_t> bytes;
    if (platform::isDirectory(path)) {
        if (platform::fileSize(path + "/" + fileName) > static_cast<int64_t>(maxLanguageFileBytes) ||
            !platform::readWholeFile(path + "/" + fileName, bytes, maxLanguageFileBytes))
            return false;
    } else if (!readArchiveLanguage(ArchiveSource{path}, fileName, bytes)) {
        return false;
    }
    storeLanguageBytes(bytes.data(), bytes.size());
    return true;
}

void useLanguageFile(Languages& languages, const std::string& code, const uint8_t* data, size_t size) {
    languages.languageSkips = LanguageSkips{};
    PreferenceFile file;
    openPreferenceMemory(file, data, size);
    CatalogueWalk walk(languages);
    walk.add(headerOf(file, code));
    walk.commit();
    storeLanguageTexts(file);
}

void storeLanguageBytes(const uint8_t* data, size_t size) {
    PreferenceFile file;
    openPreferenceMemory(file, data, size);
    storeLanguageTexts(file);
}

int64_t findLanguageIndex(LanguageList& languageList, const std::string& code) {
    const int64_t count = languageCount(languageList);
    for (int64_t i = 0; i < count; ++i) {
        languageList.current = i;
        if (languageList.entries[static_cast<size_t>(i)].code == code) return i;
    }
    return 0;
}

bool firstLanguage(LanguageList& languageList) { return selectLanguage(languageList, 0); }

bool nextLanguage(LanguageList& languageList) {
    if (languageList.current + 1 >= languageCount(languageList)) return false;
    ++languageList.current;
    return true;
}

int64_t currentLanguagePosition(const LanguageList& languageList) { return languageList.current; }

std::string currentLanguageCode(const LanguageList& languageList) {
    if (languageList.current < 0 || languageList.current >= languageCount(languageList)) return {};
    return languageList.entries[static_cast<size_t>(languageList.current)].code;
}

std::string currentLanguageName(const LanguageList& languageList) {
    if (languageList.current < 0 || languageList.current >= languageCount(languageList)) return {};
    return languageList.entries[static_cast<size_t>(languageList.current)].name;
}

bool selectLanguage(LanguageList& languageList, int64_t position) {
    if (position < 0 || position >= languageCount(languageList)) return false;
    languageList.current = position;
    return true;
}

int64_t languageCount(const LanguageList& languageList) { return static_cast<int64_t>(languageList.entries.size()); }
