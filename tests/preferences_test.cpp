// The preferences file: reading rules, the exact written layout, and saves that never lose the old file.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "base/version_number.h"
#include "platform/files.h"
#include "settings/preferences.h"
#include "settings/settings.h"
#include "support/process.h"

namespace {

// The UTF-8 byte order mark. Text after it is read as UTF-8; without it a byte such as E9 in
// "caf\xE9" is read as Latin-1 and becomes the two bytes C3 A9. Written files start with it.
const std::string bom = "\xEF\xBB\xBF";

// A fresh directory for each instance, removed with all its contents at the end of the scope.
// Don't copy one: the first copy destroyed would delete the directory under the other.
struct TempDir {
    std::string path;  // ends in "/"
    TempDir() { path = makeTempDir() + "/"; }
    // remove_all accepts a path that no longer exists, so a test may delete the directory itself.
    ~TempDir() { std::filesystem::remove_all(path); }
};

// Binary mode keeps CR and LF exactly as given, which the line-end cases depend on. The stream
// closes on return, so the bytes can be read back at once.
void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The bytes are a std::string, not a C string, because one case contains zero bytes.
struct LoadCase {
    const char* what;
    std::string bytes;
    PlayerSettings expected;
};

// The screen mode is passed as a plain integer so that a case can expect a number with no range
// check behind it, such as 1661992959.
PlayerSettings with(std::string language, int64_t music, int64_t sounds, int64_t volume, int64_t screen,
                    int64_t resolution) {
    PlayerSettings s;
    s.Language = std::move(language);
    s.Music = music;
    s.Sounds = sounds;
    s.MusicVolume = volume;
    s.GameScreen = static_cast<ScreenMode>(screen);
    s.Resolution = resolution;
    return s;
}

// What a load gives when the keys are missing, provided GameScreen was 0 beforehand, since that
// one keeps its current value.
const PlayerSettings defaults = with("", 1, 1, 100, 0, 1);

}  // namespace

TEST(PreferencesTest, LoadReadsEveryRule) {
    SettingsOnFile seen;  // what this copy last read or wrote
    // The length is passed explicitly: without it the string would end at the leading zero byte
    // and the case would test an empty file.
    const std::string garbage("\x00\x01\xFF\xFE\x80\x9C\x7F\x00\x10\r\x00\xC3", 12);
    // Integers are read as optional blanks, a sign and digits up to the first other character,
    // then cut to the low 32 bits as a signed number. So 4294967297 (2^32 + 1) gives 1,
    // -2147483649 wraps to 2147483647, and twenty nines leave 0x630FFFFF, which is 1661992959. No
    // digits at all give 0, not the default; the default is only for a key that is absent.
    const LoadCase cases[] = {
        {"lower-case group and key, no spaces", bom + "[settings]\nmusic=0\n", with("", 0, 1, 100, 0, 1)},
        {"digits then letters", bom + "[Settings]\nMusicVolume = 75abc\n", with("", 1, 1, 75, 0, 1)},
        {"no digits", bom + "[Settings]\nMusicVolume = abc\n", with("", 1, 1, 0, 0, 1)},
        {"empty value", bom + "[Settings]\nMusicVolume =\n", with("", 1, 1, 0, 0, 1)},
        {"missing key", bom + "[Settings]\nMusic = 1\n", defaults},
        {"first duplicate wins", bom + "[Settings]\nMusic = 0\nMusic = 1\n", with("", 0, 1, 100, 0, 1)},
        {"Latin-1 without the mark", "[Settings]\nLanguage = caf\xE9\n", with("caf\xC3\xA9", 1, 1, 100, 0, 1)},
        {"key above the first group", bom + "Language = de_DE\n[Settings]\nMusic = 0\n", with("", 0, 1, 100, 0, 1)},
        {"key without equals sign", bom + "[Settings]\nMusic\nSounds = 0\n", with("", 0, 0, 100, 0, 1)},
        {"mark only", bom, defaults},
        {"empty file", "", defaults},
        {"one byte", "\xEF", defaults},
        {"two bytes", "\xEF\xBB", defaults},
        {"binary garbage", garbage, defaults},
        {"CR and LF runs, leading blanks", "\r\n\r\r \t[Settings]\r\r\n\n\t  Music \t=   0\r\n  Sounds=0",
         with("", 0, 0, 100, 0, 1)},
        {"LF lines, then one CR", bom + "[Settings]\nMusic = 0\nSounds = 0\rMusicVolume = 7\n",
         with("", 0, 0, 7, 0, 1)},
        {"CR lines, then one LF", bom + "[Settings]\rMusic = 0\rSounds = 0\nMusicVolume = 7", with("", 0, 0, 7, 0, 1)},
        {"group without ]", bom + "[Settings\nMusicVolume = 7\n", with("", 1, 1, 7, 0, 1)},
        {"text after ]", bom + "[Settings] old\nMusicVolume = 7\n", with("", 1, 1, 7, 0, 1)},
        {"other group first", bom + "[Other]\nMusic = 0\n[Settings]\nSounds = 0\n", with("", 1, 0, 100, 0, 1)},
        {"comments between keys", bom + "[Settings]\n; Music = 0\nMusic = 1\n;x\nSounds = 0\n",
         with("", 1, 0, 100, 0, 1)},
        {"no range check", bom + "[Settings]\nResolution = 42\nMusicVolume = -3\nGameScreen = 2\n",
         with("", 1, 1, -3, 2, 42)},
        {"cut to 32 bits",
         bom + "[Settings]\nMusicVolume = 4294967297\nResolution = -2147483649\nGameScreen = "
               "99999999999999999999\nMusic = +42\nSounds = -0\n",
         with("", 42, 0, 1, 1661992959, 2147483647)},
        {"string trimmed, integers after blanks", bom + "[Settings]\nLanguage = \t hu_HU \t\nMusic =   -2x\n",
         with("hu_HU", -2, 1, 100, 0, 1)},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        writeBytes(dir.path + "Tavimo.prefs", c.bytes);
        // The fives and "xx_XX" match no default, so a setting the load failed to touch would
        // show. GameScreen starts at 0 because a missing key leaves it as it is, and the cases
        // without that key expect 0.
        settings = with("xx_XX", 5, 5, 5, 0, 5);
        // An empty file or pure garbage still counts as loaded. Only a file that can't be opened
        // gives false, as the next test checks.
        ASSERT_TRUE(loadPreferences(dir.path, seen));
        EXPECT_EQ(settings.Language, c.expected.Language);
        EXPECT_EQ(settings.Music, c.expected.Music);
        EXPECT_EQ(settings.Sounds, c.expected.Sounds);
        EXPECT_EQ(settings.MusicVolume, c.expected.MusicVolume);
        EXPECT_EQ(settings.GameScreen, c.expected.GameScreen);
        EXPECT_EQ(settings.Resolution, c.expected.Resolution);
    }
    // settings is shared by the tests in this program, so each test that changes it puts the
    // initial values back.
    settings = PlayerSettings{};
}

TEST(PreferencesTest, MissingFileLeavesSettingsAlone) {
    SettingsOnFile seen;  // what this copy last read or wrote
    TempDir dir;
    // These values differ from the defaults, so a failed load that filled in defaults first would
    // be noticed.
    settings = with("de_DE", 0, 0, 30, 1, 4);
    EXPECT_FALSE(loadPreferences(dir.path, seen));
    EXPECT_FALSE(loadPreferences(dir.path + "missing/", seen));
    EXPECT_EQ(settings.Language, "de_DE");
    EXPECT_EQ(settings.MusicVolume, 30);
    EXPECT_EQ(settings.Resolution, 4);
    // GameScreen's default is the value it already holds.
    writeBytes(dir.path + "Tavimo.prefs", bom + "[Settings]\n");
    settings.GameScreen = ScreenMode::Borderless;
    EXPECT_TRUE(loadPreferences(dir.path, seen));
    EXPECT_EQ(settings.GameScreen, ScreenMode::Borderless);
    settings = PlayerSettings{};
}

TEST(PreferencesTest, ParsesLinesIntoEntries) {
    const std::string text = bom +
                             "; one space dropped\n;  two spaces\n;x\n[ Spaced Name ]tail\n"
                             "=only value\nkey  \t= a=b;c  \nbare key\n  [Open group\nk=\n[]\n";
    PreferenceFile file;
    openPreferenceMemory(file, reinterpret_cast<const uint8_t*>(text.data()), text.size());
    using K = PreferenceEntryKind;
    // A key line splits at its first equals sign: "key  \t= a=b;c  " gives the name "key" and the
    // value "a=b;c  ", with trailing blanks still in place. A group name runs to the ] or, without
    // one, to the end of the line, and keeps its inner blanks. A comment loses one space after the
    // semicolon, no more.
    const struct {
        K kind;
        const char* name;
        const char* value;
    } expected[] = {
        {K::Comment, "one space dropped", ""},
        {K::Comment, " two spaces", ""},
        {K::Comment, "x", ""},
        {K::Group, " Spaced Name ", ""},
        {K::Key, "", "only value"},
        {K::Key, "key", "a=b;c  "},
        {K::Key, "bare key", ""},
        {K::Group, "Open group", ""},
        {K::Key, "k", ""},
        {K::Group, "", ""},
    };
    // This has to stop the test on a mismatch, because the loop uses the index of entries to read
    // expected.
    ASSERT_EQ(file.entries.size(), std::size(expected));
    for (size_t i = 0; i < file.entries.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(file.entries[i].kind, expected[i].kind);
        EXPECT_EQ(file.entries[i].name, expected[i].name);
        EXPECT_EQ(file.entries[i].value, expected[i].value);
    }
    EXPECT_TRUE(selectGroup(file, " spaced NAME "));
    // The stored value still ends in two blanks; readString trims them on the way out. Key names
    // match without regard to case.
    EXPECT_EQ(readString(file, "KEY", "d"), "a=b;c");
    EXPECT_EQ(readString(file, "", "d"), "only value");
    EXPECT_EQ(readInteger(file, "bare key", 9), 0);  // present but empty: 0, not the default
    // A failed selection doesn't fall back to the group selected before. The name becomes pending,
    // and a later write would add that group.
    EXPECT_FALSE(selectGroup(file, "Nowhere"));
    EXPECT_EQ(readString(file, "k", "d"), "d");  // a pending group reads defaults
    EXPECT_FALSE(examineKeys(file));
    EXPECT_TRUE(selectGroup(file, "open group"));
    EXPECT_EQ(readInteger(file, "k", 9), 0);
    EXPECT_TRUE(selectGroup(file, ""));
    EXPECT_EQ(readString(file, "key", "d"), "d");  // the top of the file holds no keys
}

TEST(PreferencesTest, WalksGroupsAndKeys) {
    const std::string text = bom + "top = 1\n[A]\na1 = x \n; note\na2 =  y\n[B]\n[C]\nc1 = z\n";
    PreferenceFile file;
    openPreferenceMemory(file, reinterpret_cast<const uint8_t*>(text.data()), text.size());
    std::string walk;
    // Starts the walk before the first group, so the first nextGroup lands on [A] and the key
    // above it is not visited.
    examineGroups(file);
    while (nextGroup(file)) {
        // currentGroup is a signed index into entries, hence the cast.
        walk += "[" + file.entries[static_cast<size_t>(file.currentGroup)].name + "]";
        // True for an empty group as well: [B] has no keys, so nextKey simply ends at once.
        ASSERT_TRUE(examineKeys(file));
        while (nextKey(file)) walk += keyName(file) + "=" + keyValue(file) + ";";
        // Asking again after the last key must stay false and not move on into the next group.
        EXPECT_FALSE(nextKey(file));
    }
    EXPECT_FALSE(nextGroup(file));
    EXPECT_EQ(walk, "[A]a1=x;a2=y;[B][C]c1=z;");
}

TEST(PreferencesTest, EditsLandWhereTheyBelong) {
    TempDir dir;
    const std::string path = dir.path + "edit.prefs";
    // Has no mark, mixed line ends and an indented key, so the result also shows that a rewrite
    // normalises the lines nobody edited.
    writeBytes(path, "\r\n top = 1\n[Alpha]\r\nOne = 1\n[Beta]\nTwo = 2\n");
    PreferenceFile file;
    ASSERT_TRUE(openPreferenceFile(file, path));
    EXPECT_TRUE(selectGroup(file, "ALPHA"));
    writeString(file, "ONE", "uno");    // existing key: new value and the call's spelling
    writeInteger(file, "Three", -7);    // new key: after the group's last entry
    writeComment(file, "after three");  // right after the entry written last
    selectGroup(file, "");
    writeString(file, "head", "h");  // top of the file: before the first group line
    selectGroup(file, "Gamma");
    writeComment(file, "new group");  // a pending group is added first
    // 2^32 | 5 is 4294967301; writing cuts it to 32 bits, which leaves 5.
    writeInteger(file, "Big", int64_t{1} << 32 | 5);
    ASSERT_TRUE(closePreferenceFile(file));
    // A rewritten file is the mark, an empty line, then one entry per line as "name = value" with
    // LF ends.
    EXPECT_EQ(readBytes(path), bom +
                                   "\ntop = 1\nhead = h\n[Alpha]\nONE = uno\nThree = -7\n; after three\n"
                                   "[Beta]\nTwo = 2\n[Gamma]\n; new group\nBig = 5\n");

    // A file that was only read is not written again.
    writeBytes(path, "[X]\r\nk=v\r\n");
    ASSERT_TRUE(openPreferenceFile(file, path));
    // Right after opening, no group is selected, so k inside [X] isn't found and the default comes
    // back.
    EXPECT_EQ(readString(file, "k", ""), "");
    selectGroup(file, "x");
    EXPECT_EQ(readString(file, "K", ""), "v");
    EXPECT_TRUE(closePreferenceFile(file));
    // The missing mark, the CR LF ends and the tight "k=v" would all have changed in a rewrite.
    EXPECT_EQ(readBytes(path), "[X]\r\nk=v\r\n");
}

TEST(PreferencesTest, SaveWritesTheExactLayout) {
    SettingsOnFile seen;  // what this copy last read or wrote
    TempDir dir;
    // The comment, the [Keep] group and its key are all dropped: a save builds its own layout and
    // doesn't edit the old text.
    writeBytes(dir.path + "Tavimo.prefs", "; old comment\r\n[Keep]\r\nunknown = 3\r\n[Settings]\r\n  Music=0\r\n");
    settings = with("en_GB", 1, 1, 100, 0, 1);
    // seen is still blank here, so the Music = 0 on disk doesn't count as another copy's change
    // and the 1 in settings wins.
    ASSERT_TRUE(savePreferences(dir.path, settings, seen));
    // The path of the running program differs between machines, so the expected text is put
    // together at run time.
    const std::string expected = bom +
                                 "\n; Tavimo Preferences\n[Info]\nTitle = Tavimo\nVersion = " TAVIMO_VERSION
                                 "\n"
                                 "Family = Pexaro\nPath = " +
                                 platform::executablePath() +
                                 "\n[Settings]\nLanguage = en_GB\nMusic = 1\nGameScreen = 0\nResolution = 1\n"
                                 "Sounds = 1\nMusicVolume = 100\n";
    EXPECT_EQ(readBytes(dir.path + "Tavimo.prefs"), expected);

    settings = with("hu_HU", 0, 1, -3, 2, 42);
    ASSERT_TRUE(savePreferences(dir.path, settings, seen));
    // Clears the values in memory, so that the checks below can only pass on what the file holds.
    settings = PlayerSettings{};
    ASSERT_TRUE(loadPreferences(dir.path, seen));
    EXPECT_EQ(settings.Language, "hu_HU");
    EXPECT_EQ(settings.Music, 0);
    EXPECT_EQ(settings.MusicVolume, -3);
    EXPECT_EQ(settings.GameScreen, ScreenMode::Borderless);
    EXPECT_EQ(settings.Resolution, 42);
    // Nothing but the prefs file is left in the directory.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), std::filesystem::directory_iterator()), 1);
    settings = PlayerSettings{};
}

// Another copy of the game saved its change since this one read the file: a save here writes only
// what this copy changed, so the other copy's change stays. A setting both changed ends as the
// saver's own.
TEST(PreferencesTest, SaveKeepsWhatAnotherCopyChangedMeanwhile) {
    SettingsOnFile seen;  // what this copy last read or wrote
    TempDir dir;
    const std::string path = dir.path + "Tavimo.prefs";
    writeBytes(path, bom + "[Settings]\nLanguage = en_GB\nMusic = 1\nSounds = 1\nMusicVolume = 100\n");
    // Fills seen with the starting point for the comparison: Music 1, Sounds 1, MusicVolume 100.
    ASSERT_TRUE(loadPreferences(dir.path, seen));
    // The other copy: music off, volume 40.
    writeBytes(path, bom + "[Settings]\nLanguage = en_GB\nMusic = 0\nSounds = 1\nMusicVolume = 40\n");
    // This copy: sounds off, volume 70.
    settings.Sounds = 0;
    settings.MusicVolume = 70;
    // Opens the file anew on each call, so every check sees the bytes now on disk.
    auto onDisk = [&] {
        PreferenceFile file;
        EXPECT_TRUE(openPreferenceFile(file, path));
        return settingsInFile(file, ScreenMode::Fullscreen);
    };
    // Music is still 1 here, as it was read, so the other copy's 0 stays. Sounds went from 1 to 0
    // and is written. MusicVolume went from 100 to 70 and replaces the other copy's 40.
    ASSERT_TRUE(savePreferences(dir.path, settings, seen));
    EXPECT_EQ(onDisk().Music, 0);
    EXPECT_EQ(onDisk().Sounds, 0);
    EXPECT_EQ(onDisk().MusicVolume, 70);
    // A later save of this copy, with nothing more changed, keeps it so.
    ASSERT_TRUE(savePreferences(dir.path, settings, seen));
    // Holds only if the first save left seen in a state where this copy's Music doesn't look like
    // a change of its own.
    EXPECT_EQ(onDisk().Music, 0);
    settings = PlayerSettings{};
}

TEST(PreferencesTest, SaveIntoMissingDirectoryWritesNothing) {
    SettingsOnFile seen;  // what this copy last read or wrote
    TempDir dir;
    EXPECT_FALSE(savePreferences(dir.path + "missing/", settings, seen));
    // The save must not create the folder on its own.
    EXPECT_FALSE(std::filesystem::exists(dir.path + "missing"));
    std::filesystem::create_directory(dir.path + "Tavimo.prefs");  // a directory in the file's place
    EXPECT_FALSE(savePreferences(dir.path, settings, seen));
    EXPECT_TRUE(std::filesystem::is_directory(dir.path + "Tavimo.prefs"));
}

TEST(PreferencesTest, OldFileStaysWholeUntilTheNewOneIsComplete) {
    TempDir dir;
    const std::string path = dir.path + "Tavimo.prefs";
    const std::string old = bom + "\n[Settings]\nMusic = 0\n";
    writeBytes(path, old);

    // Between create and close the old file is untouched.
    PreferenceFile file;
    ASSERT_TRUE(createPreferenceFile(file, path));
    EXPECT_EQ(readBytes(path), old);
    // Far more than the 4096 bytes allowed below, so the write can't finish.
    writeString(file, "k", std::string(200000, 'v'));

    // The disk fills up during the write: the save fails and the old file is still whole.
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error, much as on a full disk.
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered; the hard one stays, so the old value can be put back without
    // privileges.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and checked only after the limit and the handler are restored, so that
    // the test framework's own output doesn't run into the limit.
    const bool closed = closePreferenceFile(file);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_FALSE(closed);
    EXPECT_EQ(readBytes(path), old);
    // The failed save must also clean up after itself: the old file is the only entry left.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), std::filesystem::directory_iterator()), 1);

    // The directory vanishes between create and close: the close fails and nothing appears.
    TempDir gone;
    // The same object is used again, so a failed close must leave it ready for a new file.
    ASSERT_TRUE(createPreferenceFile(file, gone.path + "Tavimo.prefs"));
    std::filesystem::remove_all(gone.path);
    EXPECT_FALSE(closePreferenceFile(file));
    EXPECT_FALSE(std::filesystem::exists(gone.path));
}
