// The language catalogue, list and string table, from real directories and real ZIP archives.
#include <gtest/gtest.h>

#include <archive.h>
#include <archive_entry.h>
#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "settings/languages.h"
#include "settings/strings.h"
#include "support/process.h"

namespace fs = std::filesystem;

namespace {

// The UTF-8 byte order mark. The sample texts here start with it, so a reader has to get past
// these three bytes before it can recognise a first line such as "[Other]".
const std::string bom = "\xEF\xBB\xBF";

// Owns one directory on disk: made on construction and removed with its whole contents on
// destruction. Don't copy an object, since both copies would remove the same path.
struct TempDir {
    std::string path;  // no trailing "/"
    TempDir() { path = makeTempDir(); }
    ~TempDir() { fs::remove_all(path); }
};

// Binary mode keeps the bytes as given, and truncation replaces what was there, so a test can
// write one broken file after another to the same path.
void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Builds the smallest language file the tests need. The body follows the author line, so it still
// belongs to the [LANGUAGE FILE] group unless it opens a group of its own. There is no version
// line, so a catalogue record made from this text has an empty version.
std::string languageText(const std::string& name, const std::string& body = "") {
    return bom + "\n[LANGUAGE FILE]\ntLangFileNAME = " + name + "\ntLangFileAUTHOR = someone\n" + body;
}

// One entry for makeZip. A name ending in "/" makes a directory, and such an entry is given no
// bytes.
struct ZipEntry {
    std::string name;
    std::string bytes;
};

// A real ZIP written with libarchive; names are stored exactly as given.
void makeZip(const std::string& path, const std::vector<ZipEntry>& entries, bool deflate = true) {
    archive* writer = archive_write_new();
    archive_write_set_format_zip(writer);
    archive_write_set_options(writer, deflate ? "zip:compression=deflate" : "zip:compression=store");
    // A failing ASSERT returns from makeZip alone, which is why the function must stay void. The
    // calling test runs on with the failure recorded.
    ASSERT_EQ(archive_write_open_filename(writer, path.c_str()), ARCHIVE_OK);
    for (const ZipEntry& e : entries) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, e.name.c_str());
        const bool directory = !e.name.empty() && e.name.back() == '/';
        archive_entry_set_filetype(entry, directory ? AE_IFDIR : AE_IFREG);
        archive_entry_set_perm(entry, directory ? 0755 : 0644);
        // The size goes into the entry before the header is written, because libarchive takes the
        // data that follows against this declared length.
        archive_entry_set_size(entry, static_cast<la_int64_t>(e.bytes.size()));
        ASSERT_EQ(archive_write_header(writer, entry), ARCHIVE_OK);
        if (!e.bytes.empty()) archive_write_data(writer, e.bytes.data(), e.bytes.size());
        archive_entry_free(entry);
    }
    // Closing writes the ZIP's central directory, so the file is a complete archive only after
    // this step.
    archive_write_close(writer);
    archive_write_free(writer);
}

// A PNG of the given size; noisy pixels make a file that barely compresses.
std::string makePng(int width, int height, bool noisy) {
    // Four bytes a pixel for RGBA: 100 by 100 gives 40000 raw bytes. The product is worked out as
    // int before the cast, so sizes must stay small enough for that.
    std::vector<uint8_t> pixels(static_cast<size_t>(width * height * 4));
    uint32_t seed = 12345;
    for (size_t i = 0; i < pixels.size(); ++i) {
        // A linear congruential step from a fixed seed, relying on unsigned wrap-around, so every
        // run makes the same picture. The pixel takes the top byte because the low bits of such a
        // generator repeat after short periods.
        seed = seed * 1103515245u + 12345u;
        pixels[i] = noisy ? static_cast<uint8_t>(seed >> 24) : static_cast<uint8_t>(i % 4 == 3 ? 255 : 90);
    }
    png_image image;
    // libpng's simplified interface expects a zeroed structure with the version filled in before
    // the first call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With no buffer this call just reports the size needed. The second call writes the PNG and
    // sets size to the bytes written, to which the string is then trimmed.
    png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
    std::string bytes(size, '\0');
    png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels.data(), 0, nullptr);
    bytes.resize(size);
    return bytes;
}

// The languages each case builds.
Languages installed;

// The string table is shared by the whole program, so text loaded in one test would show up in the
// next without this. Tests that build several catalogues call it between rounds as well.
void resetLanguages() {
    installed = Languages{};
    clearTextMap(stringTable);
}

// Joins name and code, as in "English/en_GB", in list order, so one comparison checks order, names
// and codes together. An entry without a name shows as "/xx_XX".
std::vector<std::string> listedNames() {
    std::vector<std::string> names;
    for (const LanguageEntry& entry : installed.languageList.entries) names.push_back(entry.name + "/" + entry.code);
    return names;
}

// Clears the shared state before and after each test. GoogleTest makes a new fixture object for
// every test, so dir is a fresh directory each time and goes away after TearDown.
class LanguagesTest : public ::testing::Test {
  protected:
    void SetUp() override { resetLanguages(); }
    void TearDown() override { resetLanguages(); }
    TempDir dir;
};

}  // namespace

TEST(TextHashTest, BucketsOfTheShippedNames) {
    // These buckets decide the order of the language list in the tests below: change the hash or
    // the bucket count and that order changes too. The French name is split in two because a hex
    // escape takes in every hex digit after it, and the "a" of "ais" is one.
    const std::pair<const char*, uint32_t> cases[] = {{"English", 112},
                                                      {"Magyar", 119},
                                                      {"Deutsch", 472},
                                                      {"Fran\xC3\xA7"
                                                       "ais",
                                                       381},
                                                      {"", 0}};
    for (const auto& [name, bucket] : cases) EXPECT_EQ(textHash(name) % textMapBuckets, bucket) << name;
    // Each character multiplies the hash so far by 65599 and adds its own code: 97 * 65599 + 98 =
    // 6363201.
    EXPECT_EQ(textHash("ab"), 97u * 65599u + 98u);
    // A character beyond the basic plane counts as its two UTF-16 halves.
    EXPECT_EQ(textHash("\xF0\x9F\x98\x80"), 0xD83Du * 65599u + 0xDE00u);
}

TEST(TextMapTest, WalksBucketsInOrderAndForgetsThemWhenCleared) {
    TextMap<int> map;
    // Enough keys to fill buckets in all eight words of the bucket bits, several to a bucket.
    for (int i = 0; i < 2000; ++i) textMapEntry(map, "key" + std::to_string(i)) = i;
    textMapEntry(map, "key7") = -7;  // an update neither adds nor moves an entry
    // The expected order is worked out from the buckets themselves: lowest bucket first, and
    // inside a bucket from the last stored entry back to the first.
    std::vector<std::pair<std::string, int>> expected;
    for (const auto& bucket : map.buckets)
        for (auto node = bucket.rbegin(); node != bucket.rend(); ++node) expected.push_back(*node);
    std::vector<std::pair<std::string, int>> walked;
    forEachInTextMap(map, [&](const std::string& key, int& value) { walked.emplace_back(key, value); });
    EXPECT_EQ(walked.size(), 2000u);
    EXPECT_EQ(walked, expected);
    // The walk has to start in the very first bucket and finish in the very last, so an off-by-one
    // at either end shows here.
    EXPECT_EQ(textHash(walked.front().first) % textMapBuckets, 0u);
    EXPECT_EQ(textHash(walked.back().first) % textMapBuckets, textMapBuckets - 1);

    // Clearing must empty the buckets and also stop the walk from visiting any. Adding a key
    // afterwards shows that the map is still usable and that no old key comes back.
    clearTextMap(map);
    EXPECT_EQ(textMapSize(map), 0u);
    for (const auto& bucket : map.buckets) EXPECT_TRUE(bucket.empty());
    int visits = 0;
    forEachInTextMap(map, [&](const std::string&, int&) { ++visits; });
    EXPECT_EQ(visits, 0);
    textMapEntry(map, "again") = 1;
    forEachInTextMap(map, [&](const std::string& key, int& value) {
        ++visits;
        EXPECT_EQ(key, "again");
        EXPECT_EQ(value, 1);
    });
    EXPECT_EQ(visits, 1);
}

TEST_F(LanguagesTest, CatalogueOrderIsTheBucketOrder) {
    // Whatever order the files come in, the list follows buckets 112, 119, 472.
    const std::vector<std::pair<std::string, std::string>> files = {
        {"de_DE", "Deutsch"}, {"hu_HU", "Magyar"}, {"en_GB", "English"}};
    const std::string languages = dir.path + "/Tavimo.languages";
    for (bool asArchive : {false, true}) {
        SCOPED_TRACE(asArchive ? "archive" : "directory");
        resetLanguages();
        // Both rounds use the same path, so the directory of the first round must go before an
        // archive file can take its place.
        fs::remove_all(languages);
        std::vector<ZipEntry> entries;
        for (const auto& [code, name] : files) entries.push_back({code + ".language", languageText(name)});
        // Two entries first: the third goes last in the list.
        std::vector<ZipEntry> firstTwo(entries.begin() + 1, entries.end());
        if (asArchive) {
            makeZip(languages, firstTwo);
        } else {
            fs::create_directory(languages);
            for (const ZipEntry& e : firstTwo) writeBytes(languages + "/" + e.name, e.bytes);
        }
        ASSERT_TRUE(buildLanguageCatalogue(installed, languages));
        EXPECT_EQ(listedNames(), (std::vector<std::string>{"English/en_GB", "Magyar/hu_HU"}));

        resetLanguages();
        if (asArchive) {
            // Writes the whole archive anew, this time uncompressed, so both storage methods are
            // read. Deutsch is now the first entry yet must come last in the list, by its bucket
            // 472.
            makeZip(languages, entries, false);
        } else {
            writeBytes(languages + "/" + entries[0].name, entries[0].bytes);
        }
        ASSERT_TRUE(buildLanguageCatalogue(installed, languages));
        EXPECT_EQ(listedNames(), (std::vector<std::string>{"English/en_GB", "Magyar/hu_HU", "Deutsch/de_DE"}));
        const LanguageRecord* english = findInTextMap(installed.languageCatalogue, "English");
        ASSERT_NE(english, nullptr);
        EXPECT_EQ(english->author, "someone");
        EXPECT_EQ(english->version, "");
        EXPECT_FALSE(english->flag.has_value());
    }
}

TEST_F(LanguagesTest, ArchiveEntriesThatCountAndThatDoNot) {
    const std::string languages = dir.path + "/Tavimo.languages";
    makeZip(languages, {
                           {"sub/", ""},
                           {"sub/it_IT.language", languageText("Italiano")},  // code from the last element
                           {"fr_FR.LANGUAGE", languageText("Fran\xC3\xA7"
                                                           "ais")},  // extension is case-sensitive
                           {"xx_XX.language", bom + "[Other]\ntLangFileNAME = Hidden\n"},  // no header group
                           {"empty.language", ""},                                         // yields no bytes
                           {"a_A.language", languageText("Same")},
                           {"b_B.language", languageText("Same")},  // read later: its code wins
                           {"language", languageText("NoDot")},     // no extension at all
                           {"big.language", languageText("Big") + std::string(maxLanguageFileBytes, ';')},
                       });
    // Entries that don't count are passed over and the build still succeeds. The big file is over
    // the limit and is dropped whole, although its name stands near the start; flags, by contrast,
    // are cut to their limit.
    ASSERT_TRUE(buildLanguageCatalogue(installed, languages));
    std::vector<std::string> names = listedNames();
    std::sort(names.begin(), names.end());
    // Three of the nine entries remain. The file without the header group is listed with an empty
    // name, so its tLangFileNAME in another group has no effect. The two files named "Same" share
    // one record, because the catalogue is keyed by name.
    EXPECT_EQ(names, (std::vector<std::string>{"/xx_XX", "Italiano/it_IT", "Same/b_B"}));
}

TEST_F(LanguagesTest, BrokenArchivesFailCleanly) {
    const std::string good = dir.path + "/good.zip";
    makeZip(good, {{"en_GB.language", languageText("English")}, {"hu_HU.language", languageText("Magyar")}});
    std::ifstream in(good, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string garbage(4096, '\0');
    // A fixed pattern, so a failure can be repeated: i = 1 gives 7919 >> 3 = 989, stored as byte
    // 221.
    for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<char>((i * 7919u) >> 3);
    // "PK\x03\x04" opens each local file header in a ZIP. Searching from offset 4 skips the one at
    // the start and finds the second entry. Its fixed header is 30 bytes, so a cut 40 bytes in
    // falls within its 14-byte name.
    const size_t second = bytes.find("PK\x03\x04", 4);
    ASSERT_NE(second, std::string::npos);
    const std::pair<const char*, std::string> cases[] = {
        {"cut inside the second entry", bytes.substr(0, second + 40)},
        {"cut after the first header", bytes.substr(0, 40)},
        {"garbage", garbage},
        {"ZIP signature then garbage", "PK\x03\x04" + garbage},
        {"empty file", ""},
    };
    for (const auto& [what, content] : cases) {
        SCOPED_TRACE(what);
        resetLanguages();
        const std::string path = dir.path + "/Tavimo.languages";
        writeBytes(path, content);
        EXPECT_FALSE(buildLanguageCatalogue(installed, path));
        // A broken archive leaves nothing behind, not even the entries read before the damage: in
        // the first case English is intact and still must not be listed.
        EXPECT_EQ(textMapSize(installed.languageCatalogue), 0u);
        EXPECT_EQ(languageCount(installed.languageList), 0);
        EXPECT_FALSE(loadLanguage(path, "hu_HU"));
    }
    EXPECT_FALSE(buildLanguageCatalogue(installed, dir.path + "/missing"));
    EXPECT_FALSE(loadLanguage(dir.path + "/missing", "en_GB"));
}

TEST_F(LanguagesTest, HostileEntryNamesWriteNothing) {
    // Work from a fresh directory two levels down, so that "../" would land where we can look.
    const fs::path savedCwd = fs::current_path();
    const std::string inner = dir.path + "/work/inner";
    fs::create_directories(inner);
    fs::current_path(inner);
    const std::string languages = dir.path + "/Tavimo.languages";
    makeZip(languages, {
                           {"../tavimo_escape_up.language", languageText("Up")},
                           {"/tmp/tavimo_escape_abs.language", languageText("Absolute")},
                           {"../../../../../../../../tmp/tavimo_escape_deep.language", languageText("Deep")},
                           {"tavimo_escape_up.flag", makePng(2, 2, false)},
                       });
    // Counts matching names in the system's temporary directory. The test compares the count
    // before and after, so files left by something else don't make it fail.
    auto escapesInTemp = [] {
        int count = 0;
        for (const auto& entry : fs::directory_iterator(fs::temp_directory_path())) {
            count += entry.path().filename().string().find("tavimo_escape") != std::string::npos;
        }
        return count;
    };
    const int tempBefore = escapesInTemp();
    EXPECT_TRUE(buildLanguageCatalogue(installed, languages));
    // Loading matches the code plus ".language" against the full stored name, so the "../" has to
    // be part of the code. The catalogue, by contrast, takes its codes from the last element.
    EXPECT_TRUE(loadLanguage(languages, "../tavimo_escape_up"));
    EXPECT_FALSE(loadLanguage(languages, "tavimo_escape_abs"));  // only the exact entry name counts
    fs::current_path(savedCwd);

    EXPECT_EQ(escapesInTemp(), tempBefore);
    EXPECT_FALSE(fs::exists("/tmp/tavimo_escape_abs.language"));
    EXPECT_FALSE(fs::exists("/tmp/tavimo_escape_deep.language"));
    std::vector<std::string> tree;
    for (const auto& entry : fs::recursive_directory_iterator(dir.path)) {
        tree.push_back(fs::relative(entry.path(), dir.path).string());
    }
    std::sort(tree.begin(), tree.end());
    // A file written through "../" from work/inner would appear here as an extra entry under work.
    EXPECT_EQ(tree, (std::vector<std::string>{"Tavimo.languages", "work", "work/inner"}));
    // The entries are still read, from memory, under the last element of their names.
    EXPECT_EQ(languageCount(installed.languageList), 3);
    findLanguageIndex(installed.languageList, "tavimo_escape_abs");
    EXPECT_EQ(currentLanguageCode(installed.languageList), "tavimo_escape_abs");
    // Still the text from the first load: the failed one after it changed nothing.
    EXPECT_EQ(lookupText("tLangFileNAME"), "Up");
    const LanguageRecord* up = findInTextMap(installed.languageCatalogue, "Up");
    ASSERT_NE(up, nullptr);
    EXPECT_TRUE(up->flag.has_value());
}

TEST_F(LanguagesTest, FlagsAreCutAt16000BytesInsideArchives) {
    const std::string small = makePng(4, 4, false);
    const std::string large = makePng(100, 100, true);
    // Checks the samples before relying on them: the small picture must fit well inside the
    // 16000-byte limit and the large one must go clearly beyond it.
    ASSERT_LT(small.size(), 1000u);
    ASSERT_GT(large.size(), 20000u);
    std::string padded = small + std::string(20000 - small.size(), 'x');
    std::string counting(20000, '\0');
    // Neighbouring bytes differ, so data that starts at the wrong offset or skips a byte no longer
    // matches.
    for (size_t i = 0; i < counting.size(); ++i) counting[i] = static_cast<char>(i * 31);

    const std::string languages = dir.path + "/Tavimo.languages";
    makeZip(languages, {
                           {"aa_AA.language", languageText("Padded")},
                           {"aa_AA.flag", padded},
                           {"bb_BB.language", languageText("Large")},
                           {"bb_BB.flag", large},
                           {"cc_CC.language", languageText("Broken")},
                           {"cc_CC.flag", "not a picture"},
                           {"dd_DD.language", languageText("None")},
                           {"counting.bin", counting},
                       });
    std::vector<uint8_t> bytes;
    // An entry longer than the limit is not an error: the call succeeds and hands back the first
    // 16000 of its 20000 bytes. A missing entry is what makes it fail.
    ASSERT_TRUE(readArchiveEntry(languages, "counting.bin", maxFlagBytes, bytes));
    ASSERT_EQ(bytes.size(), 16000u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), counting.substr(0, 16000));
    EXPECT_FALSE(readArchiveEntry(languages, "missing.bin", maxFlagBytes, bytes));

    ASSERT_TRUE(buildLanguageCatalogue(installed, languages));
    // Returns a copy of the flag from the catalogue as it is at the time of the call, so it also
    // serves after the rebuild below. The name must be in the catalogue, because the result is
    // dereferenced unchecked.
    auto flagOf = [](const char* name) { return findInTextMap(installed.languageCatalogue, name)->flag; };
    ASSERT_TRUE(flagOf("Padded").has_value());  // 20000 bytes, the picture sits in the first 16000
    EXPECT_EQ(flagOf("Padded")->width, 4);
    EXPECT_FALSE(flagOf("Large").has_value());  // the picture itself is cut
    EXPECT_FALSE(flagOf("Broken").has_value());
    EXPECT_FALSE(flagOf("None").has_value());

    // A directory has no such limit.
    resetLanguages();
    const std::string folder = dir.path + "/folder";
    fs::create_directory(folder);
    writeBytes(folder + "/bb_BB.language", languageText("Large"));
    writeBytes(folder + "/bb_BB.flag", large);
    writeBytes(folder + "/cc_CC.language", languageText("Empty flag"));
    writeBytes(folder + "/cc_CC.flag", "");
    ASSERT_TRUE(buildLanguageCatalogue(installed, folder));
    ASSERT_TRUE(flagOf("Large").has_value());
    EXPECT_EQ(flagOf("Large")->height, 100);
    EXPECT_FALSE(flagOf("Empty flag").has_value());
}

TEST(SystemLanguageTest, TakesLangUpToTheFirstDot) {
    const char* saved = std::getenv("LANG");
    // Copied before the first setenv, which may overwrite or free the text that getenv pointed to.
    // After that, saved just tells whether LANG was set at all.
    const std::string savedValue = saved ? saved : "";
    const std::pair<const char*, const char*> cases[] = {
        {"de_DE.UTF-8", "de_DE"},        {"en_GB.UTF-8", "en_GB"}, {"C", "C"}, {"hu_HU", "hu_HU"},
        {"pl_PL.ISO-8859-2.x", "pl_PL"}, {".UTF-8", ""},           {"", ""}};
    for (const auto& [lang, expected] : cases) {
        setenv("LANG", lang, 1);
        EXPECT_EQ(systemLanguage(), expected) << lang;
    }
    unsetenv("LANG");
    EXPECT_EQ(systemLanguage(), "");
    // If LANG was not set at the start, it stays unset, as the line above left it.
    if (saved) setenv("LANG", savedValue.c_str(), 1);
}

TEST_F(LanguagesTest, ListPositionsAndFindLanguageIndex) {
    // The result 0 can mean the first entry or no match. On an empty list the position of -1 tells
    // them apart.
    EXPECT_EQ(findLanguageIndex(installed.languageList, "en_GB"), 0);  // empty list
    EXPECT_EQ(currentLanguagePosition(installed.languageList), -1);
    EXPECT_FALSE(firstLanguage(installed.languageList));
    EXPECT_FALSE(nextLanguage(installed.languageList));
    EXPECT_EQ(currentLanguageCode(installed.languageList), "");

    const std::string languages = dir.path + "/langs";
    fs::create_directory(languages);
    writeBytes(languages + "/en_GB.language", languageText("English"));
    writeBytes(languages + "/hu_HU.language", languageText("Magyar"));
    writeBytes(languages + "/de_DE.language", languageText("Deutsch"));
    writeBytes(languages + "/notes.txt", languageText("Ignored"));
    ASSERT_TRUE(buildLanguageCatalogue(installed, languages));
    ASSERT_EQ(languageCount(installed.languageList), 3);

    // Positions follow the buckets 112, 119 and 472, not the order the files were written in, so
    // Deutsch is at 2.
    EXPECT_EQ(findLanguageIndex(installed.languageList, "de_DE"), 2);
    EXPECT_EQ(currentLanguageName(installed.languageList), "Deutsch");
    EXPECT_EQ(findLanguageIndex(installed.languageList, "hu_HU"), 1);
    EXPECT_EQ(currentLanguagePosition(installed.languageList), 1);
    // With no match the returned index and the current position part ways: 0 comes back while the
    // list stands on entry 2. Code that wants the returned entry has to select it.
    EXPECT_EQ(findLanguageIndex(installed.languageList, "xx_XX"), 0);
    EXPECT_EQ(currentLanguagePosition(installed.languageList), 2);     // the walk ends on the last entry
    EXPECT_EQ(findLanguageIndex(installed.languageList, "EN_GB"), 0);  // codes are case-sensitive
    EXPECT_FALSE(nextLanguage(installed.languageList));
    EXPECT_EQ(currentLanguagePosition(installed.languageList), 2);
    EXPECT_TRUE(firstLanguage(installed.languageList));
    EXPECT_TRUE(nextLanguage(installed.languageList));
    EXPECT_EQ(currentLanguageCode(installed.languageList), "hu_HU");
    EXPECT_TRUE(selectLanguage(installed.languageList, 2));
    // Index 3 is one past the end. The call is refused and entry 2 stays selected.
    EXPECT_FALSE(selectLanguage(installed.languageList, 3));
    EXPECT_EQ(currentLanguageCode(installed.languageList), "de_DE");
}

TEST_F(LanguagesTest, LoadLanguageFillsTheStringTable) {
    // Covers the parsing rules in one text: a key above any group, a comment line, a key in the
    // wrong case, and tMenuSTART set again in a later group with blanks around and inside its
    // value.
    const std::string a = bom +
                          "tMenuHELP = above the first group\n[LANGUAGE FILE]\ntLangFileNAME = A\n"
                          "[Menu]\ntMenuQUIT = Quit A\ntMenuSTART = first\n; tMenuSTART = comment\n"
                          "tmenuhelp = lower case\n[Again]\ntMenuSTART =   two  spaces  \n";
    const std::string b = bom + "[LANGUAGE FILE]\ntLangFileNAME = B\n[Menu]\ntMenuSTART = Start B\n";
    for (bool asArchive : {false, true}) {
        SCOPED_TRACE(asArchive ? "archive" : "directory");
        resetLanguages();
        const std::string languages = dir.path + (asArchive ? "/langs.zip" : "/langs");
        if (asArchive) {
            makeZip(languages, {{"aa.language", a}, {"bb.language", b}});
        } else {
            fs::create_directory(languages);
            writeBytes(languages + "/aa.language", a);
            writeBytes(languages + "/bb.language", b);
        }
        // This lookup adds an empty tMenuQUIT to the table, which is the one entry counted after
        // the failed load.
        EXPECT_EQ(lookupText("tMenuQUIT"), "");
        EXPECT_FALSE(loadLanguage(languages, "zz"));
        EXPECT_EQ(textMapSize(stringTable), 1u);  // the failed load left the table alone

        ASSERT_TRUE(loadLanguage(languages, "aa"));
        EXPECT_EQ(lookupText("tMenuQUIT"), "Quit A");
        // The first value came from [Menu] and this one from [Again]: groups are not part of the
        // key, so a later group can replace an earlier one's text.
        EXPECT_EQ(lookupText("tMenuSTART"), "two  spaces");  // later line wins, outer blanks gone
        EXPECT_EQ(lookupText("tMenuHELP"), "");              // neither above the group nor lower case
        EXPECT_EQ(lookupText("tmenuhelp"), "lower case");
        EXPECT_EQ(lookupText("tLangFileNAME"), "A");

        ASSERT_TRUE(loadLanguage(languages, "bb"));
        EXPECT_EQ(lookupText("tMenuSTART"), "Start B");
        // Loading adds to the table and replaces matching keys but does not clear it. To get one
        // language alone, clear the table first.
        EXPECT_EQ(lookupText("tMenuQUIT"), "Quit A");  // B lacks it: A's text stays
    }
}

TEST_F(LanguagesTest, LookupAddsMissingKeysOnce) {
    EXPECT_EQ(textMapSize(stringTable), 0u);
    EXPECT_EQ(lookupText("tNoSuchKEY"), "");
    EXPECT_EQ(textMapSize(stringTable), 1u);
    EXPECT_EQ(lookupText("tNoSuchKEY"), "");
    EXPECT_EQ(textMapSize(stringTable), 1u);
    // The missing key is stored with an empty text, so it can be found from now on and a repeated
    // lookup adds nothing.
    EXPECT_NE(findInTextMap(stringTable, "tNoSuchKEY"), nullptr);
    EXPECT_EQ(lookupText("tnosuchkey"), "");
    EXPECT_EQ(textMapSize(stringTable), 2u);
}

TEST_F(LanguagesTest, ShippedLanguagesAreComplete) {
    const char* keys[] = {
        "tMenuTITLE",          "tMenuSTART",          "tMenuSETTINGS",       "tMenuHELP",         "tMenuCREDITS",
        "tMenuQUIT",           "tSettingsTITLE",      "tSettingsLANGUAGE",   "tSettingsMUSIC",    "tSettingsSOUNDFX",
        "tSettingsON",         "tSettingsOFF",        "tSettingsSCREENMODE", "tSettingsWINDOWED", "tSettingsFULLSCREEN",
        "tSettingsBORDERLESS", "tSettingsRESOLUTION", "tHelpTITLE",          "tHelpTEXT01",       "tHelpTEXT04",
        "tCreditsTITLE",       "tCreditsCODEDESIGN",  "tCreditsGFX",         "tCreditsMUSIC",     "tCreditsSOUNDFX",
        "tCreditsFONT",        "tInGameTITLE",        "tInGameRESUME",       "tInGameRESTART",    "tInGameQUIT",
        "tQuitTITLE",          "tQuitQUESTION",       "tFinishedSUCCESS",    "tFinishedTIME",     "tFinishedNEWGAME",
        "tFinishedMENU",       "tErrorERROR",         "tErrorSUBSYSTEM",     "tErrorSCREEN",      "tErrorASSET"};
    // Guards the total of 46 checked below: if a text is added to this list, both numbers have to
    // change.
    ASSERT_EQ(std::size(keys), 40u);
    // Bucket order again: English 112, Magyar 119, French 381 and Deutsch 472, with the other
    // three falling between Magyar and French.
    const std::vector<std::string> expectedOrder = {"English/en_GB",
                                                    "Magyar/hu_HU",
                                                    "Italiano/it_IT",
                                                    "Espa\xC3\xB1ol/es_ES",
                                                    "Polski/pl_PL",
                                                    "Fran\xC3\xA7"
                                                    "ais/fr_FR",
                                                    "Deutsch/de_DE"};
    const std::string folder = std::string(TAVIMO_SOURCE_DIR) + "/assets/languages";
    const std::string archive = std::string(TAVIMO_BUILD_DIR) + "/Tavimo.languages";
    // The source folder and the archive in the build directory must give the same list and the
    // same texts, so an archive that lags behind the folder can fail here.
    for (const std::string& source : {folder, archive}) {
        SCOPED_TRACE(source);
        resetLanguages();
        ASSERT_TRUE(buildLanguageCatalogue(installed, source));
        ASSERT_EQ(listedNames(), expectedOrder);
        // Walks a copy of the entries, so nothing called inside the loop can disturb the
        // iteration.
        for (const LanguageEntry& entry : std::vector<LanguageEntry>(installed.languageList.entries)) {
            SCOPED_TRACE(entry.code);
            // Without this a text missing from one language would be hidden by the one left over
            // from the language before it.
            clearTextMap(stringTable);
            ASSERT_TRUE(loadLanguage(source, entry.code));
            // Count before looking anything up, because each lookup of a missing key would add an
            // entry and raise the total.
            EXPECT_EQ(textMapSize(stringTable), 46u);  // the 40 texts and the six header keys
            for (const char* key : keys) EXPECT_NE(lookupText(key), "") << key;
        }
    }
}
