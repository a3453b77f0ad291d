// The real game started on damaged or hostile data: a broken font face, broken music, damaged
// pictures, huge or odd language files, named pipes where files belong. Every case must end in its
// own way (the asset error with exit status 1, or a game that runs and stops on SIGTERM), log what happened,
// never hang, and leave the player's files as they were. Time to the ready screen and peak memory
// are printed beside the untouched installation's.
#include <gtest/gtest.h>

#include <archive.h>
#include <archive_entry.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "settings/strings.h"
#include "support/installation.h"
#include "support/pictures.h"
#include "support/process.h"

namespace fs = std::filesystem;

namespace {

const std::string build = TAVIMO_BUILD_DIR;
const std::string keptPrefs =
    "\xEF\xBB\xBF\n[Settings]\nLanguage = en_GB\nGameScreen = 1\nResolution = 0\nMusicVolume = 37\n";

//---- Data makers ------------------------------------------------------------------------------

struct ZipEntry {
    std::string name;
    std::string bytes;
};

std::vector<ZipEntry> builtLanguages() {
    std::vector<ZipEntry> entries;
    archive* reader = archive_read_new();
    archive_read_support_format_zip(reader);
    EXPECT_EQ(archive_read_open_filename(reader, (build + "/Tavimo.languages").c_str(), 65536), ARCHIVE_OK);
    archive_entry* entry = nullptr;
    while (archive_read_next_header(reader, &entry) == ARCHIVE_OK) {
        ZipEntry e{archive_entry_pathname(entry), std::string(static_cast<size_t>(archive_entry_size(entry)), '\0')};
        archive_read_data(reader, e.bytes.data(), e.bytes.size());
        entries.push_back(std::move(e));
    }
    archive_read_free(reader);
    return entries;
}

void writeZip(const std::string& path, const std::vector<ZipEntry>& entries) {
    archive* writer = archive_write_new();
    archive_write_set_format_zip(writer);
    archive_write_set_options(writer, "zip:compression=deflate");
    ASSERT_EQ(archive_write_open_filename(writer, path.c_str()), ARCHIVE_OK);
    for (const ZipEntry& e : entries) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, e.name.c_str());
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_perm(entry, 0644);
        archive_entry_set_size(entry, static_cast<la_int64_t>(e.bytes.size()));
        archive_write_header(writer, entry);
        archive_write_data(writer, e.bytes.data(), e.bytes.size());
        archive_entry_free(entry);
    }
    archive_write_close(writer);
    archive_write_free(writer);
}

// Replaces the installation's language archive.
void useLanguageArchive(Installation& i, const std::vector<ZipEntry>& entries) {
    fs::remove(i.dir + "Tavimo.languages");
    writeZip(i.dir + "Tavimo.languages", entries);
}

// Replaces it with a directory of the built language files.
void useLanguageDirectory(Installation& i) {
    fs::remove(i.dir + "Tavimo.languages");
    fs::create_directory(i.dir + "Tavimo.languages");
    for (const ZipEntry& e : builtLanguages()) writeTextFile(i.dir + "Tavimo.languages/" + e.name, e.bytes);
}

// Ogg's page checksum: CRC-32 with polynomial 0x04C11DB7, no reflection, over the page with its
// checksum field zeroed.
uint32_t oggChecksum(const std::string& page) {
    uint32_t crc = 0;
    for (size_t i = 0; i < page.size(); ++i) {
        const uint8_t byte = i >= 22 && i < 26 ? 0 : static_cast<uint8_t>(page[i]);
        crc ^= static_cast<uint32_t>(byte) << 24;
        for (int bit = 0; bit < 8; ++bit) crc = crc & 0x80000000u ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

// Walks the Ogg pages of a stream: `change` gets each page, its number, where its body starts
// and where each packet begins in it; the page's checksum is set again when `fixChecksums`.
std::string rewriteOgg(const std::string& ogg, bool fixChecksums,
                       const std::function<void(std::string&, int, size_t, const std::vector<size_t>&)>& change) {
    std::string out;
    size_t at = 0;
    for (int number = 0; at + 27 <= ogg.size(); ++number) {
        const size_t segments = static_cast<uint8_t>(ogg[at + 26]);
        size_t body = 0;
        std::vector<size_t> packetStarts;
        bool startsHere = (static_cast<uint8_t>(ogg[at + 5]) & 1) == 0;  // not a continued packet
        for (size_t s = 0; s < segments; ++s) {
            const size_t lace = static_cast<uint8_t>(ogg[at + 27 + s]);
            if (startsHere && lace > 0) packetStarts.push_back(body);
            body += lace;
            startsHere = lace < 255;
        }
        std::string page = ogg.substr(at, 27 + segments + body);
        change(page, number, 27 + segments, packetStarts);
        if (fixChecksums) {
            const uint32_t crc = oggChecksum(page);
            for (int b = 0; b < 4; ++b) page[22 + static_cast<size_t>(b)] = static_cast<char>(crc >> (8 * b));
        }
        out += page;
        at += 27 + segments + body;
    }
    return out;
}

// A copy of the built pack with one entry's bytes changed.
std::string packWithChangedEntry(const std::string& name, const std::function<void(std::string&)>& change) {
    return changedPack([&](const std::string& dir, std::vector<std::string>&) {
        std::string bytes = readTextFile(dir + name);
        change(bytes);
        writeTextFile(dir + name, bytes);
    });
}

void usePack(Installation& i, const std::string& pack) {
    fs::remove(i.dir + "Tavimo.data");
    fs::create_symlink(pack, i.dir + "Tavimo.data");
}

void flipBytes(std::string& bytes, size_t from, size_t count) {
    for (size_t k = from; k < from + count && k < bytes.size(); ++k) bytes[k] = static_cast<char>(~bytes[k]);
}

// A language file of the built English texts plus `count` keys that all fall into bucket 0 of the
// text table.
std::string oneBucketLanguage(const std::string& english, int count) {
    std::string text = english + "\n[SAME BUCKET]\n";
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int n = 0, made = 0; made < count; ++n) {
        const std::string stem = "k" + std::to_string(n);
        const uint32_t h = textHash(stem);
        for (char a : alphabet) {
            const uint32_t ha = h * 65599u + static_cast<uint8_t>(a);
            const char* b = nullptr;
            for (const char& c : alphabet)
                if ((ha * 65599u + static_cast<uint8_t>(c)) % textMapBuckets == 0) b = &c;
            if (b == nullptr) continue;
            text += stem + a + *b + " = x\n";
            ++made;
            break;
        }
    }
    return text;
}

//---- Running the game -------------------------------------------------------------------------

struct GameRun {
    ProcessResult result;
    bool signalled = false;
    double seconds = 0;  // to the signal when one was sent, else to the end
    std::string log;
};

// Runs the game with "/LOG" until it ends; with `signalAfter`, SIGTERM goes once the log holds it.
GameRun runGame(const Installation& i, const std::string& signalAfter) {
    GameRun run;
    Process process = startProcess({i.dir + "tavimo", "/LOG"}, environmentFor(i));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (std::chrono::steady_clock::now() < deadline && !processEnded(process)) {
        if (!signalAfter.empty() && findLog(i.saveTo()).find(signalAfter) != std::string::npos) {
            signalProcess(process, SIGTERM);
            run.signalled = true;
            run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count() -
                          process.startedAt;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    run.result = waitProcess(process, 120);
    if (!run.signalled) run.seconds = run.result.seconds;
    run.log = findLog(i.saveTo());
    return run;
}

// Kind, size and name of everything under a path: what the game must leave alone.
std::string describeTree(const std::string& path) {
    std::string text;
    auto describe = [&text](const fs::path& p) {
        struct stat info {};
        if (lstat(p.c_str(), &info) != 0) return;
        text += p.string() + " " + std::to_string(info.st_mode & S_IFMT) + " " + std::to_string(info.st_size) + "\n";
    };
    describe(path);
    std::error_code error;
    if (fs::is_directory(fs::symlink_status(path)))
        for (const auto& entry : fs::recursive_directory_iterator(path, error)) describe(entry.path());
    return text;
}

bool isFifo(const std::string& path) { return fs::is_fifo(fs::symlink_status(path)); }

struct DamageCase {
    const char* name;
    std::function<void(Installation&)> prepare;
    int exitStatus;                           // 1: the asset error ends start-up; 0: the game runs and ends on SIGTERM
    std::vector<std::string> logHas;          // whole lines the log must hold
    std::string lastLogLine = "";             // the fatal line, when start-up ends on an error
    std::string signalAfter = "\nOffsetY: ";  // a running game gets SIGTERM once the log holds this
    int cardsLoggedOk = -1;                   // card pictures logged "OK", when counted
    bool settingsKept = true;                 // false: the game runs, ends on SIGTERM and cannot save (status 1)
};

// Flips 64 bytes inside a picture's image data, with its chunk checksum left wrong or made right
// (damage that only decoding finds).
std::function<void(Installation&)> damagedPicture(const std::string& entry, bool fixChecksum) {
    return [entry, fixChecksum](Installation& i) {
        usePack(i, packWithChangedEntry(entry, [fixChecksum](std::string& b) {
                    std::vector<uint8_t> bytes(b.begin(), b.end());
                    ASSERT_TRUE(damageImageData(bytes, 4000, 64, fixChecksum));
                    b.assign(bytes.begin(), bytes.end());
                }));
    };
}

// The built English language file.
std::string englishTexts() {
    for (const ZipEntry& e : builtLanguages())
        if (e.name == "en_GB.language") return e.bytes;
    return std::string();
}

const DamageCase damageCases[] = {
    {"untouched installation", [](Installation&) {}, 0, {"Load language (en_GB):\t\tOK"}, "", "\nOffsetY: ", 30},
    {"SIGTERM while starting", [](Installation&) {}, 0, {"[STARTING GAME]"}, "", "[STARTING GAME]"},
    {"bold face with its first 64 bytes flipped",
     [](Installation& i) {
         usePack(i, packWithChangedEntry("Baloo-Bold.ttf", [](std::string& b) { flipBytes(b, 0, 64); }));
     },
     0,
     {"Load asset (Baloo-Regular.ttf):\t\tOK",
      "Load asset (Baloo-Bold.ttf):\t\tdamaged, bold drawn from Baloo-Regular.ttf"}},
    {"regular face with its first 64 bytes flipped",
     [](Installation& i) {
         usePack(i, packWithChangedEntry("Baloo-Regular.ttf", [](std::string& b) { flipBytes(b, 0, 64); }));
     },
     1,
     {},
     "Load asset (font):\t\tFAILED"},
    {"music audio damaged, page checksums wrong",
     [](Installation& i) {
         usePack(i, packWithChangedEntry("music.ogg", [](std::string& b) {
                     // Well past the seconds decoded at load: the background check must find it.
                     b = rewriteOgg(b, false,
                                    [](std::string& page, int number, size_t body, const std::vector<size_t>&) {
                                        if (number == 200) flipBytes(page, body + 100, 64);
                                    });
                 }));
     },
     1,
     {"Load asset (music.ogg):\t\tOK"},
     "Load asset (music.ogg):\t\tFAILED"},
    {"music whose packets are all non-audio, checksums right",
     [](Installation& i) {
         usePack(i, packWithChangedEntry("music.ogg", [](std::string& b) {
                     b = rewriteOgg(
                         b, true,
                         [](std::string& page, int number, size_t body, const std::vector<size_t>& starts) {
                             // Pages 0 and 1 hold the three header packets.
                             if (number >= 2)
                                 for (size_t start : starts) page[body + start] |= 1;
                         });
                 }));
     },
     1,
     {},
     "Load asset (music.ogg):\t\tFAILED"},
    // Pictures: the splash is decoded at once, the title while the splash is shown; a card
    // that does not decode stays empty and the game runs on.
    {"splash image data flipped, chunk checksum wrong",
     damagedPicture("quellora_16x9.png", false),
     1,
     {},
     "Load asset (image - quellora):\t\tFAILED"},
    {"splash image data flipped, chunk checksum right",
     damagedPicture("quellora_16x9.png", true),
     1,
     {},
     "Load asset (image - quellora):\t\tFAILED"},
    {"title image data flipped, chunk checksum right",
     damagedPicture("title_16x9.png", true),
     1,
     {"Load asset (title):\t\tOK"},
     "Load asset (image - title):\t\tFAILED"},
    {"card image data flipped, chunk checksum wrong",
     damagedPicture("tile05.png", false),
     0,
     {"Load asset (temps):\t\tUNREADABLE"},
     "",
     "\nOffsetY: ",
     29},
    {"card image data flipped, chunk checksum right",
     damagedPicture("tile05.png", true),
     0,
     {"Load asset (temps):\t\tUNREADABLE"},
     "",
     "\nOffsetY: ",
     29},
    {"language archive with 10,000 more languages",
     [](Installation& i) {
         std::vector<ZipEntry> entries = builtLanguages();
         for (int n = 0; n < 10000; ++n)
             entries.push_back({"extra/x" + std::to_string(n) + ".language",
                                "\xEF\xBB\xBF\n[LANGUAGE FILE]\ntLangFileNAME = Extra " + std::to_string(n) +
                                    "\n[MENU]\ntMenuSTART = Go " + std::to_string(n) + "\n"});
         useLanguageArchive(i, entries);
     },
     0,
     {"Language:\t\tEnglish", "Languages left out:\t\t9975 files beyond the first 32 languages",
      "Load language (en_GB):\t\tOK"}},
    {"language file whose 60,000 keys share one bucket",
     [](Installation& i) {
         std::vector<ZipEntry> entries = builtLanguages();
         for (ZipEntry& e : entries)
             if (e.name == "en_GB.language") e.bytes = oneBucketLanguage(englishTexts(), 60000);
         useLanguageArchive(i, entries);
     },
     0,
     {"Language:\t\tEnglish", "Load language (en_GB):\t\tOK"}},
    {"language directory with a file over the size limit",
     [](Installation& i) {
         useLanguageDirectory(i);
         writeTextFile(i.dir + "Tavimo.languages/xx_XX.language", std::string(2 << 20, 'x'));
     },
     0,
     {"Language files left out:\t\t1 larger than 1048576 bytes", "Load language (en_GB):\t\tOK"}},
    {"named pipe as the preferences",
     [](Installation& i) {
         fs::remove(i.saveTo() + "Tavimo.prefs");
         ASSERT_EQ(mkfifo((i.saveTo() + "Tavimo.prefs").c_str(), 0600), 0);
     },
     1,
     {"Load language (en_GB):\t\tOK"},
     "",
     "\nOffsetY: ",
     -1,
     false},
    {"named pipe as the chosen language's file",
     [](Installation& i) {
         useLanguageDirectory(i);
         fs::remove(i.dir + "Tavimo.languages/en_GB.language");
         ASSERT_EQ(mkfifo((i.dir + "Tavimo.languages/en_GB.language").c_str(), 0600), 0);
     },
     0,
     {"Language:\t\tMagyar", "Load language (en_GB):\t\tFAILED"}},
    {"named pipe as the data pack",
     [](Installation& i) {
         fs::remove(i.dir + "Tavimo.data");
         ASSERT_EQ(mkfifo((i.dir + "Tavimo.data").c_str(), 0600), 0);
     },
     1,
     {},
     "Load asset (font):\t\tFAILED"},
};

// The untouched installation's peak memory and time to the ready screen: what every case is held
// against. Each case is a test of its own, run in a process of its own, so the figures are kept in
// the build tree for the cases that follow, beside the size and time of the game, pack and languages
// they were measured with; a case that finds none (or stale ones) measures them itself.
struct Figures {
    int64_t peakKiB = 0;
    double seconds = 0;  // to the ready screen (the signal), or to the end
};

std::string untouchedKey() {
    std::string key;
    for (const char* name : {"tavimo", "Tavimo.data", "Tavimo.languages"}) {
        struct stat info {};
        if (stat((build + "/" + name).c_str(), &info) != 0) return "";
        key += std::to_string(info.st_size) + ":" + std::to_string(info.st_mtim.tv_sec) + "." +
               std::to_string(info.st_mtim.tv_nsec) + " ";
    }
    return key;
}

const std::string untouchedFile = build + "/tests/damaged-data-untouched.txt";

void keepUntouched(const Figures& figures) {
    const std::string key = untouchedKey();
    if (key.empty()) return;
    // Written whole, then renamed: a case running beside this one reads the old figures or the new.
    const std::string temporary = untouchedFile + "." + std::to_string(getpid());
    std::ofstream(temporary) << key << "\n" << figures.peakKiB << " " << figures.seconds << "\n";
    std::error_code ignored;
    fs::rename(temporary, untouchedFile, ignored);
}

bool keptUntouched(Figures& figures) {
    std::ifstream in(untouchedFile);
    std::string key;
    if (!std::getline(in, key) || key != untouchedKey() || key.empty()) return false;
    return static_cast<bool>(in >> figures.peakKiB >> figures.seconds) && figures.peakKiB > 0;
}

void PrintTo(const DamageCase& c, std::ostream* out) { *out << c.name; }

// "bold face with its first 64 bytes flipped" -> "bold_face_with_its_first_64_bytes_flipped"
std::string caseName(const testing::TestParamInfo<DamageCase>& info) {
    std::string name;
    for (const char* c = info.param.name; *c != '\0'; ++c) {
        if (std::isalnum(static_cast<unsigned char>(*c)))
            name += *c;
        else if (!name.empty() && name.back() != '_')
            name += '_';
    }
    return name;
}

class DamagedDataCase : public testing::TestWithParam<DamageCase> {};

// Runs one case in a fresh installation and checks how it ended; returns its figures.
Figures checkCase(const DamageCase& c) {
    Installation i = install();
    writeUserPrefs(i, keptPrefs);
    c.prepare(i);
    const bool prefsWereFifo = isFifo(i.saveTo() + "Tavimo.prefs");
    const std::string languagesBefore = describeTree(i.dir + "Tavimo.languages");

    const bool runs = c.exitStatus == 0 || !c.settingsKept;
    const GameRun run = runGame(i, runs ? c.signalAfter : "");
    EXPECT_FALSE(run.result.timedOut) << "the game hung";
    EXPECT_EQ(run.result.exitStatus, c.exitStatus) << run.result.output << run.log;
    EXPECT_EQ(run.signalled, runs) << run.log;
    if (!c.settingsKept) {
        EXPECT_NE(run.result.output.find("Tavimo: the settings were not saved to " + i.saveTo() +
                                         "Tavimo.prefs (Invalid argument)"),
                  std::string::npos)
            << run.result.output;
    }
    for (const std::string& line : c.logHas)
        EXPECT_NE(("\n" + run.log).find("\n" + line + "\n"), std::string::npos) << line << "\nin:\n" << run.log;
    if (!c.lastLogLine.empty()) {
        EXPECT_EQ(lastLine(run.log), c.lastLogLine);
    }
    if (c.cardsLoggedOk >= 0) {
        int ok = 0;
        for (size_t p = run.log.find("\nLoad asset (temps):\t\tOK\n"); p != std::string::npos;
             p = run.log.find("\nLoad asset (temps):\t\tOK\n", p + 1))
            ++ok;
        EXPECT_EQ(ok, c.cardsLoggedOk) << run.log;
    }

    // The player's files: a pipe stays a pipe, a fatal start leaves the preferences as they
    // were, a normal end writes them complete; the language files are never touched.
    const std::string prefsPath = i.saveTo() + "Tavimo.prefs";
    if (prefsWereFifo)
        EXPECT_TRUE(isFifo(prefsPath));
    else if (!runs)
        EXPECT_EQ(readTextFile(prefsPath), keptPrefs);
    else
        EXPECT_NE(readTextFile(prefsPath).find("\nMusicVolume = 37\n"), std::string::npos);
    EXPECT_EQ(describeTree(i.dir + "Tavimo.languages"), languagesBefore);

    return Figures{run.result.peakKiB, run.seconds};
}

Figures untouchedFigures() {
    Figures figures;
    if (keptUntouched(figures)) return figures;
    SCOPED_TRACE(damageCases[0].name);
    figures = checkCase(damageCases[0]);
    keepUntouched(figures);
    return figures;
}

}  // namespace

// Every case starts the real game on its own damage and is a test of its own, so that the cases
// run side by side.
TEST_P(DamagedDataCase, EndsItsOwnWayAndKeepsThePlayersFiles) {
    const DamageCase& c = GetParam();
    ASSERT_FALSE(englishTexts().empty());
    const Figures run = checkCase(c);
    if (std::string(c.name) == damageCases[0].name) {
        if (!HasFailure()) keepUntouched(run);
        std::printf("[ figure   ] %-58s %6.2f s  peak %5lld MiB\n", c.name, run.seconds,
                    static_cast<long long>(run.peakKiB / 1024));
        return;
    }
    const Figures untouched = untouchedFigures();
    std::printf("[ figure   ] %-58s %6.2f s (%+6.2f s)  peak %5lld MiB (%+5lld MiB)\n", c.name, run.seconds,
                run.seconds - untouched.seconds, static_cast<long long>(run.peakKiB / 1024),
                static_cast<long long>((run.peakKiB - untouched.peakKiB) / 1024));
    // Memory stays in proportion: nothing here may cost more than a little over the untouched game.
    EXPECT_LT(run.peakKiB, untouched.peakKiB + 256 * 1024);
}

INSTANTIATE_TEST_SUITE_P(DamagedData, DamagedDataCase, testing::ValuesIn(damageCases), caseName);

// Music of any channel count reaches the speakers mixed down to stereo: a six-channel track with a
// tone in its centre channel and another in its rear-right channel, played by the real game into
// SDL's disk audio driver. The centre belongs to both sides, the rear right to the right only.
TEST(DamagedData, SixChannelMusicIsMixedDownToStereo) {
    Installation i = install(changedPack([](const std::string& dir, std::vector<std::string>&) {
        fs::copy_file(std::string(TAVIMO_SOURCE_DIR) + "/tests/fixtures/centre-and-rear-right-6ch.ogg",
                      dir + "music.ogg", fs::copy_options::overwrite_existing);
    }));
    writeUserPrefs(i, "\xEF\xBB\xBF\n[Settings]\nGameScreen = 1\nResolution = 0\nMusic = 1\nMusicVolume = 100\n");
    const std::string mixed = i.home + "/mixed.raw";
    std::vector<std::string> environment = environmentFor(i);
    environment.push_back("SDL_AUDIODRIVER=disk");
    environment.push_back("SDL_DISKAUDIOFILE=" + mixed);
    Process process = startProcess({i.dir + "tavimo", "/LOG"}, environment);
    auto written = [&mixed] {
        std::error_code error;
        const uintmax_t size = fs::file_size(mixed, error);
        return error ? 0 : size;
    };
    // The root mean square of each side over the last FRAMES frames (16-bit stereo) mixed so far.
    struct Power {
        double left = 0, right = 0;
    };
    auto lastFrames = [&mixed](size_t frames) {
        Power power;
        std::ifstream file(mixed, std::ios::binary | std::ios::ate);
        const std::streamoff size = file ? static_cast<std::streamoff>(file.tellg()) / 4 * 4 : 0;
        if (size < static_cast<std::streamoff>(frames * 4)) return power;
        std::string samples(frames * 4, '\0');
        file.seekg(size - static_cast<std::streamoff>(frames * 4));
        if (!file.read(samples.data(), static_cast<std::streamsize>(samples.size()))) return power;
        double sum[2] = {0, 0};
        for (size_t f = 0; f < frames; ++f)
            for (int side = 0; side < 2; ++side) {
                int16_t value = 0;
                std::memcpy(&value, samples.data() + f * 4 + static_cast<size_t>(side) * 2, 2);
                sum[side] += static_cast<double>(value) * value;
            }
        power.left = std::sqrt(sum[0] / static_cast<double>(frames)) / 32768.0;
        power.right = std::sqrt(sum[1] / static_cast<double>(frames)) / 32768.0;
        return power;
    };
    // The music starts as start-up ends, which takes its own time after the window opens (longer in
    // a sanitizer build on a busy machine): wait until something is heard, then one more second of
    // mixed audio (16-bit stereo at 44100 Hz) is all music.
    const uintmax_t second = 44100 * 4;
    const size_t halfSecond = 44100 / 2;
    uintmax_t wanted = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (std::chrono::steady_clock::now() < deadline && !processEnded(process) &&
           (wanted == 0 || written() < wanted)) {
        if (wanted == 0 && lastFrames(halfSecond / 10).left > 0.01) wanted = written() + second;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    signalProcess(process, SIGTERM);
    const ProcessResult result = waitProcess(process, 120);
    EXPECT_EQ(result.exitStatus, 0) << result.output;

    ASSERT_GT(wanted, 0u) << "no music was heard";
    ASSERT_GE(written(), wanted);
    // The last half second.
    const Power power = lastFrames(halfSecond);
    const double left = power.left, right = power.right;
    std::printf("[ figure   ] six-channel music mixed down: left RMS %.3f, right RMS %.3f\n", left, right);
    EXPECT_GT(left, 0.05);
    EXPECT_GT(right, left * 1.2);
}
