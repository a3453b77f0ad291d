// Benchmark: the time from process start to the first presented frame with the peak memory, for
// the game and a bare SDL program; the peak memory of a whole game; what checking the pictures'
// checksums costs. The frames are measured from outside (frames_watch.cpp).
//
// Run it under an X server (scripts start Xvfb): tavimo-bench [all|startup|memory|pictures]
#include <SDL.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/loop.h"
#include "app/run.h"
#include "game/board.h"
#include "pack/pack.h"
#include "platform/clock.h"
#include "platform/image.h"
#include "platform/input.h"
#include "platform/memory.h"
#include "screens/screens.h"

namespace {

// The run this benchmark plays (one per process).
Run run;

double nowSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

long peakRssKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Seconds since this process started (from /proc, so loading the program counts too).
double sinceProcessStart() {
    std::ifstream stat("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    std::vector<std::string> fields;
    size_t at = close + 2;
    while (at < text.size()) {
        const size_t space = text.find(' ', at);
        fields.push_back(text.substr(at, space - at));
        if (space == std::string::npos) break;
        at = space + 1;
    }
    const double startTicks = std::stod(fields[19]);  // field 22 of the whole line
    timespec boot{};
    clock_gettime(CLOCK_BOOTTIME, &boot);
    return static_cast<double>(boot.tv_sec) + static_cast<double>(boot.tv_nsec) / 1e9 -
           startTicks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

std::string prepareHome(int64_t gameScreen, int64_t resolution) {
    char pattern[] = "/tmp/tavimo-bench-XXXXXX";
    const std::string home = mkdtemp(pattern);
    std::filesystem::create_directories(home + "/.Quellora/Tavimo");
    std::ofstream prefs(home + "/.Quellora/Tavimo/Tavimo.prefs", std::ios::binary);
    prefs << "\xEF\xBB\xBF\n[Settings]\nLanguage = en_GB\nMusic = 0\nGameScreen = " << gameScreen
          << "\nResolution = " << resolution << "\nSounds = 0\nMusicVolume = 100\n";
    setenv("HOME", home.c_str(), 1);
    return home;
}

void startGame(int64_t resolution) {
    prepareHome(1, resolution);
    startUp(run, RunOptions{false, std::string(TAVIMO_BUILD_DIR) + "/"});
}

// Resident memory now and at its peak, from /proc (KiB).
long statusKiB(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const size_t length = std::strlen(field);
    while (std::getline(status, line))
        if (line.compare(0, length, field) == 0) return std::atol(line.c_str() + length);
    return 0;
}

void runUntil(bool (*done)(), int limit) {
    for (int i = 0; i < limit && !done(); ++i) runFrame(run);
}

void clickAt(int64_t x, int64_t y) {
    platform::injectMouseMove(x, y);
    runFrame(run);
    platform::injectMouseButton(platform::MouseButton::Left, true);
    runFrame(run);
    platform::injectMouseButton(platform::MouseButton::Left, false);
    runFrame(run);
}

void clickButton(const MenuButton& button) {
    clickAt((button.left + button.right) / 2, (button.top + button.bottom) / 2);
}

void tapKey(platform::Key key) {
    platform::injectKey(key, true);
    runFrame(run);
    platform::injectKey(key, false);
    runFrame(run);
}

bool atRestInMainMenu() { return run.flow.screenState == ScreenState::MainMenu && run.flow.menus.mainMenu.slide == 0; }

// A panel of the main menu opened, left with Escape, back at the menu at rest.
void visitFromMainMenu(int64_t item) {
    runUntil(atRestInMainMenu, 2000);
    clickButton(run.flow.menus.mainMenu.buttons[item]);
    for (int i = 0; i < 60; ++i) runFrame(run);
    tapKey(platform::Key::Escape);
    runUntil(atRestInMainMenu, 2000);
}

// One whole game in full screen at the desktop's size on the real main loop (a fast clock: the
// frames are not paced): splash, title, the settings, help and credits panels, a deal with a wrong
// pair, the in-game menu, every pair, the finished panel, a screenshot, and back to the menu.
// Prints the peak resident memory after start-up, after the title and over the whole game.
void wholeGameMemory() {
    prepareHome(0, 1);
    platform::useFastClock(true);
    startUp(run, RunOptions{false, std::string(TAVIMO_BUILD_DIR) + "/"});
    const long atStart = statusKiB("VmHWM:");
    runUntil(atRestInMainMenu, 2000);
    const long atMenu = statusKiB("VmHWM:");
    visitFromMainMenu(2);  // settings
    visitFromMainMenu(3);  // help
    visitFromMainMenu(4);  // credits
    clickButton(run.flow.menus.mainMenu.buttons[1]);
    runUntil([] { return run.flow.screenState == ScreenState::Playing; }, 2000);
    auto faceDown = [](CardPosition& at) {
        for (int64_t c = 0; c < boardColumns; ++c)
            for (int64_t r = 0; r < boardRows; ++r)
                if (run.board.board[c][r].state == CardState::FaceDown) {
                    at = {c, r};
                    return true;
                }
        return false;
    };
    auto clickCard = [](CardPosition at) {
        const Card& card = run.board.board[at.column][at.row];
        clickAt((card.left + card.right) / 2, (card.top + card.bottom) / 2);
    };
    tapKey(platform::Key::Escape);  // the in-game menu, and back
    for (int i = 0; i < 60; ++i) runFrame(run);
    tapKey(platform::Key::Escape);
    runUntil([] { return run.flow.screenState == ScreenState::Playing; }, 2000);
    bool wrongPairShown = false;
    CardPosition card;
    for (int turns = 0; turns < 200 && run.flow.screenState == ScreenState::Playing && faceDown(card); ++turns) {
        CardPosition mate = card;
        for (int64_t c = 0; c < boardColumns; ++c)
            for (int64_t r = 0; r < boardRows; ++r)
                if ((c != card.column || r != card.row) && run.board.board[c][r].state == CardState::FaceDown &&
                    (run.board.board[c][r].face == run.board.board[card.column][card.row].face) != !wrongPairShown)
                    mate = {c, r};
        wrongPairShown = true;
        clickCard(card);
        clickCard(mate);
        for (int i = 0; i < 120 && run.board.turnedCount != 0; ++i) runFrame(run);
    }
    runUntil([] { return run.flow.screenState == ScreenState::Finished; }, 2000);
    for (int i = 0; i < 60; ++i) runFrame(run);
    tapKey(platform::Key::F2);
    for (int i = 0; i < 10; ++i) runFrame(run);
    clickButton(run.flow.menus.finished.buttons[2]);
    for (int i = 0; i < 120; ++i) runFrame(run);
    std::printf(
        "%dx%d %s: peak RSS after start-up %6.1f MiB, at the menu %6.1f MiB, whole game %6.1f MiB (now %6.1f MiB)\n",
        static_cast<int>(display.ScreenWidth), static_cast<int>(display.ScreenHeight),
        run.flow.screenState == ScreenState::MainMenu ? "game played through" : "GAME DID NOT FINISH",
        static_cast<double>(atStart) / 1024.0, static_cast<double>(atMenu) / 1024.0,
        static_cast<double>(statusKiB("VmHWM:")) / 1024.0, static_cast<double>(statusKiB("VmRSS:")) / 1024.0);
}

// The bare program: SDL, the same pictures decoded the same way, drawn every frame.
struct Bare {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::vector<SDL_Texture*> textures;
};

SDL_Texture* bareTexture(Bare& bare, Pack* pack, const char* entry) {
    std::vector<uint8_t> bytes;
    platform::Image image;
    if (!extractEntryToMemory(pack, entry, bytes) || !platform::decodeImage(bytes.data(), bytes.size(), image))
        return nullptr;
    SDL_Texture* texture = SDL_CreateTexture(bare.renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC,
                                             static_cast<int>(image.width), static_cast<int>(image.height));
    SDL_UpdateTexture(texture, nullptr, image.pixels.data(), static_cast<int>(image.width * 4));
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    bare.textures.push_back(texture);
    return texture;
}

void bareOpen(Bare& bare, int width, int height, const char* title, const char* panel, bool full) {
    SDL_Init(SDL_INIT_VIDEO);
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    bare.window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, 0);
    bare.renderer = SDL_CreateRenderer(bare.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    PackHandle pack = openPack(std::string(TAVIMO_BUILD_DIR) + "/Tavimo.data");
    bareTexture(bare, pack, title);
    if (full) {
        bareTexture(bare, pack, "logo.png");
        bareTexture(bare, pack, panel);
        for (int i = 0; i < 5; ++i) bareTexture(bare, pack, "menu_template.png");
        bareTexture(bare, pack, "pointer.png");
    }
}

void bareDraw(Bare& bare, int width, int height) {
    SDL_RenderClear(bare.renderer);
    SDL_Rect screen{0, 0, width, height};
    SDL_RenderCopy(bare.renderer, bare.textures[0], nullptr, &screen);
    for (size_t i = 1; i < bare.textures.size(); ++i) {
        SDL_Rect place{width / 3, height / 4 + static_cast<int>(i) * 30, width / 3, height / 2};
        SDL_RenderCopy(bare.renderer, bare.textures[i], nullptr, &place);
    }
    SDL_RenderPresent(bare.renderer);
}

void gameStartup() {
    startGame(3);  // 1920x1080 windowed
    runFrame(run);  // presents nothing yet: the first picture is drawn in this frame
    runFrame(run);  // presents the studio splash
    std::printf("%.1f %ld\n", sinceProcessStart() * 1000.0, peakRssKiB());
}

void bareStartup() {
    Bare bare;
    bareOpen(bare, 1920, 1080, "quellora_16x9.png", "", false);
    bareDraw(bare, 1920, 1080);
    std::printf("%.1f %ld\n", sinceProcessStart() * 1000.0, peakRssKiB());
}

// Runs this program again in a mode and reads its "milliseconds peak-KiB" line.
bool child(const char* self, const char* mode, double& ms, long& kib) {
    std::string command = std::string("\"") + self + "\" " + mode;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return false;
    const int read = std::fscanf(pipe, "%lf %ld", &ms, &kib);
    pclose(pipe);
    return read == 2;
}

void startupComparison(const char* self) {
    std::vector<double> game, bare;
    long gameKiB = 0, bareKiB = 0;
    for (int round = 0; round < 5; ++round) {
        double ms = 0;
        long kib = 0;
        if (child(self, "startup-game", ms, kib)) {
            game.push_back(ms);
            gameKiB = std::max(gameKiB, kib);
        }
        if (child(self, "startup-bare", ms, kib)) {
            bare.push_back(ms);
            bareKiB = std::max(bareKiB, kib);
        }
    }
    if (game.empty() || bare.empty()) {
        std::printf("start-up: a run failed\n");
        return;
    }
    std::sort(game.begin(), game.end());
    std::sort(bare.begin(), bare.end());
    const double g = game[game.size() / 2], b = bare[bare.size() / 2];
    std::printf("start-up to first presented frame, 1920x1080 (median of %zu):\n", game.size());
    std::printf("  game      %8.1f ms  peak RSS %7.1f MiB\n", g, static_cast<double>(gameKiB) / 1024.0);
    std::printf("  bare SDL  %8.1f ms  peak RSS %7.1f MiB\n", b, static_cast<double>(bareKiB) / 1024.0);
    std::printf("  ratio     %8.2f\n", g / b);
}

// What checking the pictures' checksums costs: every PNG of the pack decoded by the game's own
// decoder with libpng's chunk and zlib checksums on (as the game runs) and off, best of 5 each,
// plus the chunk check made at load.
void checksumCost() {
    std::vector<std::vector<uint8_t>> pictures;
    {
        const PackHandle pack = openPack(std::string(TAVIMO_BUILD_DIR) + "/Tavimo.data");
        for (examinePack(pack); nextEntry(pack);) {
            const std::string name = entryName(pack);
            std::vector<uint8_t> bytes;
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0 &&
                extractEntryToMemory(pack, name, bytes))
                pictures.push_back(std::move(bytes));
        }
    }
    auto decodeAll = [&pictures](bool checksums) {
        double best = 1e30;
        for (int round = 0; round < 5; ++round) {
            const double start = nowSeconds();
            for (const std::vector<uint8_t>& png : pictures) {
                platform::ImageDecoder decoder;
                if (!decoder.start(png.data(), png.size(), 0, 0, checksums)) continue;
                platform::PixelBuffer pixels;
                pixels.resize(static_cast<size_t>(decoder.width() * decoder.height() * 4));
                decoder.step(pixels.data(), INT64_MAX);
            }
            best = std::min(best, nowSeconds() - start);
        }
        return best * 1000.0;
    };
    const double off = decodeAll(false), on = decodeAll(true);
    double chunks = 1e30;
    for (int round = 0; round < 5; ++round) {
        const double start = nowSeconds();
        for (const std::vector<uint8_t>& png : pictures) platform::pngChunksIntact(png.data(), png.size());
        chunks = std::min(chunks, (nowSeconds() - start) * 1000.0);
    }
    std::printf(
        "decoding all %zu pictures of the pack: checksums off %7.1f ms, on %7.1f ms (x%.3f); chunk check "
        "at load %5.1f ms\n",
        pictures.size(), off, on, on / off, chunks);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "all";
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // SDL's memory comes from where the game's own main sends it, so that memory and frames are
    // those of the game.
    platform::routeSdlMemory();
    if (mode == "startup-game") {
        gameStartup();
        std::fflush(stdout);
        std::_Exit(0);
    }
    if (mode == "startup-bare") {
        bareStartup();
        std::fflush(stdout);
        std::_Exit(0);
    }
    if (mode == "memory") {
        wholeGameMemory();
        std::fflush(stdout);
        std::_Exit(0);
    }
    if (mode == "startup") startupComparison(argv[0]);
    if (mode == "all" || mode == "pictures") checksumCost();
    return 0;
}
