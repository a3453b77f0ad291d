// The frame benchmark, seen from outside: the real game in full screen on the X server it is run
// under (run-bench.sh starts Xvfb at each size), driven as a player drives it (the pointer moved
// by the X server, clicks and keys from xdotool), with the frames it actually puts on the screen
// counted by a preloaded counter (present_counter.c) and the processor time of the game and of the
// X server read from /proc. Beside it the bare program (bare_frames.cpp) on the same renderer and
// pixel format, redrawing the full frame and redrawing only what changed.
//
//   tavimo-frames-bench GAME BARE COUNTER.so
//
// TAVIMO_BENCH_XPID: the X server's process id; TAVIMO_BENCH_RENDER_DRIVER: a renderer the game is
// asked for by name (opengl); TAVIMO_BENCH_NO_BARE, TAVIMO_BENCH_NO_FINISH: leave out the bare
// program, or playing every pair to the finished panel.
//
// Figures per state: frames presented per second, the game's and the X server's share of one core.
// A state measured over a span (pointer moving, resting) counts presents over the span; a state
// that ends by itself (a slide, a fade, a wrong pair turning back) is measured from its first
// present to its last, so the rest after it does not dilute the figures.
#include <X11/Xlib.h>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "game/game.h"
#include "platform/shuffle.h"

namespace {

struct PresentCounter {
    volatile uint64_t presents;
    volatile uint64_t lastNs;
};

Display* x = nullptr;
int screenW = 0, screenH = 0;
pid_t xServer = 0;
pid_t watched = 0;
PresentCounter* counter = nullptr;
std::string counterPath;

double now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }
void pause(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

// Processor time of every thread of a process, in seconds (nanoseconds from schedstat).
double cpuOf(pid_t pid) {
    if (pid <= 0) return 0;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    double total = 0;
    if (DIR* dir = opendir(tasks.c_str())) {
        while (dirent* entry = readdir(dir)) {
            if (entry->d_name[0] == '.') continue;
            std::ifstream stat(tasks + "/" + entry->d_name + "/schedstat");
            double ns = 0;
            if (stat >> ns) total += ns / 1e9;
        }
        closedir(dir);
    }
    return total;
}

struct Sample {
    double t, game, server;
    uint64_t presents;
};
Sample sample() { return {now(), cpuOf(watched), cpuOf(xServer), counter != nullptr ? counter->presents : 0}; }

void movePointer(int px, int py) {
    XWarpPointer(x, None, DefaultRootWindow(x), 0, 0, 0, 0, px, py);
    XFlush(x);
}

// Clicks and keys go through one xdotool that reads its commands from a pipe, as a window system
// delivers them (press and release in one instant, like `xdotool click 1`), and without the 100 ms
// that `xdotool click` waits after each click or the start of a new xdotool each time: the hand
// keeps moving meanwhile, as a player's does. Each command is answered by the pointer's place,
// read back once the X server has done it.
struct Xdotool {
    pid_t pid = 0;
    FILE* to = nullptr;
    FILE* from = nullptr;
};
Xdotool xdo;

bool startXdotool() {
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return false;
    xdo.pid = fork();
    if (xdo.pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        close(in[1]);
        close(out[0]);
        execlp("xdotool", "xdotool", "-", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    xdo.to = fdopen(in[1], "w");
    xdo.from = fdopen(out[0], "r");
    return xdo.pid > 0 && xdo.to != nullptr && xdo.from != nullptr;
}

void stopXdotool() {
    if (xdo.to != nullptr) fclose(xdo.to);
    if (xdo.from != nullptr) fclose(xdo.from);
    if (xdo.pid > 0) waitpid(xdo.pid, nullptr, 0);
    xdo = Xdotool{};
}

void xdotool(const std::string& command) {
    // The pointer moved on this connection is where the X server has it before xdotool acts.
    XSync(x, False);
    char answer[256];
    if (xdo.to == nullptr || std::fprintf(xdo.to, "%s\ngetmouselocation\n", command.c_str()) < 0 ||
        std::fflush(xdo.to) != 0 || std::fgets(answer, sizeof answer, xdo.from) == nullptr)
        std::fprintf(stderr, "frames-bench: xdotool %s failed\n", command.c_str());
}
void click(int px, int py) {
    movePointer(px, py);
    xdotool("click --delay 0 1");
}
void key(const char* name) { xdotool(std::string("key --delay 0 ") + name); }

// A click that shows: waits (up to 30 s) for the frame it changes, then for the screen to rest.
void clickSeen(int px, int py) {
    const uint64_t before = counter->presents;
    click(px, py);
    movePointer(2, 2);
    for (const double end = now() + 30; counter->presents == before && now() < end;) pause(0.005);
}

// Waits until no frame has been presented for `quiet` seconds (at most `limit`).
void waitQuiet(double quiet, double limit = 300) {
    const double end = now() + limit;
    uint64_t seen = counter->presents;
    double since = now();
    while (now() < end) {
        pause(0.005);
        if (counter->presents != seen) {
            seen = counter->presents;
            since = now();
        } else if (now() - since >= quiet) {
            return;
        }
    }
}

struct Row {
    std::string state;
    std::string figures;
};
std::vector<Row> rows;

void report(const std::string& who, const std::string& state, const Sample& a, const Sample& b,
            const std::string& extra = "") {
    const double wall = std::max(1e-6, b.t - a.t);
    // The game's processor time per frame put on the screen tells what the machine's other load
    // does not: above 16 ms no frame rate of 60 can be had.
    const uint64_t presents = b.presents - a.presents;
    char perFrame[32] = "";
    if (presents > 0) std::snprintf(perFrame, sizeof perFrame, "%6.1f ms", 1000 * (b.game - a.game) / static_cast<double>(presents));
    char text[256];
    std::snprintf(text, sizeof text, "%7.1f fps  game %5.1f %%  X %5.1f %%  game CPU a frame %9s  (%llu presents in %.2f s)%s",
                  static_cast<double>(presents) / wall, 100 * (b.game - a.game) / wall, 100 * (b.server - a.server) / wall,
                  perFrame, static_cast<unsigned long long>(presents), wall, extra.c_str());
    std::printf("%dx%d  %-6s %-44s %s\n", screenW, screenH, who.c_str(), state.c_str(), text);
    std::fflush(stdout);
}

// Presents counted over `seconds` while `each` runs every 8 ms (it is given the tick number).
void span(const std::string& who, const std::string& state, double seconds, const std::function<void(int)>& each) {
    const Sample a = sample();
    for (int tick = 0; now() - a.t < seconds; ++tick) {
        each(tick);
        pause(0.008);
    }
    report(who, state, a, sample());
}

// A state that ends by itself: started by `start`, measured from the first present seen to the
// last one before `quiet` seconds pass without any.
void burst(const std::string& who, const std::string& state, int times, const std::function<void(int)>& start,
           double quiet = 1.5) {
    Sample total{0, 0, 0, 0};
    for (int i = 0; i < times; ++i) {
        const uint64_t before = counter->presents;
        start(i);
        Sample first{}, last{};
        bool any = false;
        for (double end = now() + 120; now() < end;) {
            if (counter->presents != (any ? last.presents : before)) {
                // The span runs from the first present seen to the last; the first one's frame is
                // not counted, its work lies before the span.
                last = sample();
                if (!any) first = last;
                any = true;
            } else if (any && now() - last.t >= quiet) {
                break;
            }
            pause(0.002);
        }
        if (!any) continue;
        total.t += last.t - first.t;
        total.game += last.game - first.game;
        total.server += last.server - first.server;
        total.presents += last.presents - first.presents;
        (void)before;
    }
    report(who, state, Sample{0, 0, 0, 0}, total);
}

pid_t spawn(const std::vector<std::string>& command, const std::vector<std::string>& environment) {
    const pid_t pid = fork();
    if (pid == 0) {
        for (const std::string& setting : environment) putenv(strdup(setting.c_str()));
        std::vector<char*> argv;
        for (const std::string& part : command) argv.push_back(strdup(part.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

void stop(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 200 && waitpid(pid, &status, WNOHANG) == 0; ++i) pause(0.05);
    if (waitpid(pid, &status, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
}

void resetCounter() {
    counterPath = "/tmp/tavimo-presents-" + std::to_string(getpid());
    const int fd = open(counterPath.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || ftruncate(fd, sizeof(PresentCounter)) != 0) std::exit(1);
    if (counter != nullptr) munmap(counter, sizeof(PresentCounter));
    counter = static_cast<PresentCounter*>(mmap(nullptr, sizeof(PresentCounter), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
    close(fd);
}

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

int64_t logged(const std::string& log, const std::string& name) {
    const size_t at = log.find("\n" + name + ": ");
    return at == std::string::npos ? -1 : std::atoll(log.c_str() + at + name.size() + 3);
}

// The bare program in one scene: the pointer moving (board) or the panel sliding (slide).
void bare(const std::string& program, const std::string& preload, const std::string& scene, const std::string& how) {
    resetCounter();
    watched = spawn({program, scene, how}, {"LD_PRELOAD=" + preload, "TAVIMO_PRESENT_COUNTER=" + counterPath});
    for (double end = now() + 60; counter->presents == 0 && now() < end;) pause(0.01);
    pause(1.0);
    const std::string what = scene == "board" ? "board, pointer moving" : "panel sliding up and down";
    span("bare-" + how, what, 4.0, [](int tick) {
        movePointer(screenW / 5 + (tick * 7) % (screenW * 3 / 5), screenH / 3 + (tick * 3) % (screenH / 3));
    });
    if (scene == "board") span("bare-" + how, "board, resting", 3.0, [](int) {});
    stop(watched);
    watched = 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s GAME BARE COUNTER.so\n", argv[0]);
        return 2;
    }
    const std::string game = argv[1], bareProgram = argv[2], preload = argv[3];
    x = XOpenDisplay(nullptr);
    if (x == nullptr) return 1;
    screenW = DisplayWidth(x, DefaultScreen(x));
    screenH = DisplayHeight(x, DefaultScreen(x));
    if (const char* pid = getenv("TAVIMO_BENCH_XPID")) xServer = std::atoi(pid);
    const bool withBare = getenv("TAVIMO_BENCH_NO_BARE") == nullptr;
    if (!startXdotool()) {
        std::fprintf(stderr, "frames-bench: xdotool does not start\n");
        return 1;
    }

    // A private home: full screen, no music, a seeded deal.
    char pattern[] = "/tmp/tavimo-frames-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        std::perror("frames-bench: a private home");
        return 1;
    }
    const std::string home = pattern;
    const std::string save = home + "/.Quellora/Tavimo";
    std::error_code error;
    std::filesystem::create_directories(save, error);
    std::ofstream(save + "/Tavimo.prefs", std::ios::binary)
        << "\xEF\xBB\xBF\n[Settings]\nLanguage = en_GB\nMusic = 0\nGameScreen = 0\nResolution = 1\nSounds = 0\n"
           "MusicVolume = 100\n";
    setenv("TAVIMO_TEST_SEED", "4242", 1);
    platform::seedShuffle();
    int64_t faces[pictureCount];
    for (int64_t i = 0; i < pictureCount; ++i) faces[i] = i + 1;
    int64_t deck[boardColumns * boardRows];
    dealDeck(deck, faces, platform::shuffleArray);

    resetCounter();
    movePointer(2, 2);
    std::vector<std::string> environment = {"HOME=" + home, "LD_PRELOAD=" + preload,
                                            "TAVIMO_PRESENT_COUNTER=" + counterPath, "SDL_AUDIODRIVER=dummy",
                                            "MESA_SHADER_CACHE_DISABLE=true"};
    // The OpenGL path (on Mesa's llvmpipe here) is measured by asking for it by name.
    if (const char* driver = getenv("TAVIMO_BENCH_RENDER_DRIVER"))
        environment.push_back(std::string("SDL_RENDER_DRIVER=") + driver);
    watched = spawn({game, "/LOG"}, environment);
    // The main menu at rest: the logo's 25 frames presented, then nothing for a second.
    for (double end = now() + 300; counter->presents < 20 && now() < end;) pause(0.05);
    waitQuiet(1.0);
    std::string log;
    for (double end = now() + 60; logged(log, "OffsetY") < 0 && now() < end; pause(0.1)) {
        log.clear();
        if (DIR* dir = opendir(save.c_str())) {
            while (dirent* entry = readdir(dir))
                if (std::strncmp(entry->d_name, "Log ", 4) == 0) log += readFile(save + "/" + entry->d_name);
            closedir(dir);
        }
    }
    const int64_t tile = logged(log, "TileSize"), offsetX = logged(log, "OffsetX"), offsetY = logged(log, "OffsetY");
    if (tile <= 0) {
        std::fprintf(stderr, "frames-bench: the game's layout was not logged\n");
        stop(watched);
        return 1;
    }
    // Which renderer the game drew with: OpenGL maps Mesa's libraries, SDL's software renderer none.
    const std::string maps = readFile("/proc/" + std::to_string(watched) + "/maps");
    std::printf("%dx%d  the game draws with %s\n", screenW, screenH,
                maps.find("libGL") != std::string::npos ? "OpenGL (libGL mapped)" : "SDL's software renderer (no libGL mapped)");
    const int w = screenW, h = screenH;
    const int hd = h / 100 * 65, step = hd / 25 + 1, menuTop = h + 1 - 25 * step;
    auto menuItem = [&](int item) { return menuTop + hd * (260 + 200 * (item - 1) + 45) / 1404; };
    auto cardAt = [&](int k, int& px, int& py) {
        const int64_t column = k / boardRows, row = k % boardRows;
        px = static_cast<int>(offsetX + column * (tile + 10) + tile / 2);
        py = static_cast<int>(offsetY + row * (tile + 10) + tile / 2);
    };
    auto mateOf = [&](int k) {
        for (int j = 0; j < boardColumns * boardRows; ++j)
            if (j != k && deck[j] == deck[k]) return j;
        return k;
    };
    auto otherThan = [&](int k) {
        for (int j = 0; j < boardColumns * boardRows; ++j)
            if (deck[j] != deck[k]) return j;
        return k;
    };
    // Zig-zag over an area, a few pixels a tick, as a hand moves.
    auto wander = [](int left, int top, int width, int height) {
        return [=](int tick) {
            const int span = std::max(1, width);
            const int along = (tick * 9) % (2 * span);
            movePointer(left + (along < span ? along : 2 * span - along), top + (tick * 5) % std::max(1, height));
        };
    };

    span("game", "main menu, resting", 3.0, [](int) {});
    span("game", "main menu, pointer moving", 4.0, wander(w / 2 - hd / 3, menuTop, hd * 2 / 3, hd));
    movePointer(2, 2);
    waitQuiet(0.5);
    // Help in (the menu slides out, the help panel in), Escape (out, and the menu in).
    burst("game", "panels sliding (help in and out)", 4, [&](int i) {
        if (i % 2 == 0) {
            click(w / 2, menuItem(3));
            movePointer(2, 2);
        } else {
            key("Escape");
        }
    });
    waitQuiet(0.5);
    // Start: the menu slides out and the board comes.
    click(w / 2, menuItem(1));
    movePointer(2, 2);
    waitQuiet(1.0);
    span("game", "board, resting", 3.0, [](int) {});
    span("game", "board, pointer moving", 4.0, wander(static_cast<int>(offsetX), static_cast<int>(offsetY),
                                                      static_cast<int>((tile + 10) * 10), static_cast<int>((tile + 10) * 6)));
    movePointer(2, 2);
    waitQuiet(0.5);
    burst("game", "in-game menu sliding in and out", 4, [&](int) { key("Escape"); });
    waitQuiet(0.5);
    // A wrong pair: the first card, then one of another picture; measured from the second click
    // until both have turned back (the wait is counted in frames).
    int px = 0, py = 0;
    for (int i = 0; i < 2; ++i) {
        cardAt(0, px, py);
        clickSeen(px, py);
        waitQuiet(0.3);
        burst(
            "game", "a wrong pair turning back", 1,
            [&](int) {
                cardAt(otherThan(0), px, py);
                click(px, py);
                movePointer(2, 2);
            },
            2.5);
    }
    // Every pair in the deal's order; the last few are found under a moving hand.
    std::vector<bool> done(boardColumns * boardRows, false);
    std::vector<int> firsts;
    for (int k = 0; k < boardColumns * boardRows; ++k)
        if (!done[k]) {
            done[k] = done[mateOf(k)] = true;
            firsts.push_back(k);
        }
    int pairs = static_cast<int>(firsts.size());
    {
        // A pair a cycle: its cards clicked as the pointer passes, then it fades while the
        // pointer goes on wandering.
        auto moving = wander(static_cast<int>(offsetX), static_cast<int>(offsetY), static_cast<int>((tile + 10) * 10),
                             static_cast<int>((tile + 10) * 6));
        int mateToClick = -1;
        span("game", "cards turning and fading, pointer moving", 5.0, [&](int tick) {
            if (tick % 160 == 0 && pairs > 4) {
                cardAt(firsts[pairs - 1], px, py);
                click(px, py);
                mateToClick = mateOf(firsts[pairs - 1]);
            } else if (tick % 160 == 40 && mateToClick >= 0) {
                cardAt(mateToClick, px, py);
                click(px, py);
                mateToClick = -1;
                --pairs;
            } else {
                moving(tick);
            }
        });
        // A pair begun as the span ended is finished, so that no card is left face up.
        if (mateToClick >= 0) {
            cardAt(mateToClick, px, py);
            click(px, py);
            --pairs;
        }
        movePointer(2, 2);
        waitQuiet(2.0);
    }
    // The other pairs, each from the second click through its fade; the last one ends the game
    // and the finished panel slides in.
    const bool whole = getenv("TAVIMO_BENCH_NO_FINISH") == nullptr;
    for (int i = 0; i < (whole ? pairs : 3); ++i) {
        const int k = firsts[i];
        cardAt(k, px, py);
        clickSeen(px, py);
        waitQuiet(0.3);
        const bool last = i == pairs - 1;
        auto second = [&](int) {
            cardAt(mateOf(k), px, py);
            click(px, py);
            movePointer(2, 2);
        };
        if (i < 3)
            burst("game", "a pair fading", 1, second, 0.5);
        else if (last)
            burst("game", "last pair fading, finished panel sliding in", 1, second, 1.5);
        else {
            second(0);
            waitQuiet(0.5);
        }
    }
    if (whole) {
        span("game", "finished panel, resting", 3.0, [](int) {});
        const int fh = hd;  // about the panel's size
        span("game", "finished panel, pointer moving", 4.0, wander(w / 2 - fh / 3, h / 2 - fh / 3, fh * 2 / 3, fh * 2 / 3));
    }
    stop(watched);
    watched = 0;
    std::filesystem::remove_all(home, error);
    if (withBare) {
        bare(bareProgram, preload, "board", "full");
        bare(bareProgram, preload, "board", "rects");
        bare(bareProgram, preload, "slide", "full");
        bare(bareProgram, preload, "slide", "rects");
    }
    unlink(counterPath.c_str());
    stopXdotool();
    return 0;
}
