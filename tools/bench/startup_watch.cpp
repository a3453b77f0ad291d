// Start-up as the player sees it: spawns the real game and a bare SDL program of our own, polls the
// X server's screen from outside every few milliseconds until it is no longer black, and reports
// the time from spawn to the first picture (median of several rounds) and the peak memory of both.
//
//   tavimo-startup-bench GAME [OTHER-GAME...]   under an X server with a black root (Xvfb -br);
//                                                 other builds of the game are measured beside it
//   tavimo-startup-bench bare WIDTH HEIGHT full|window [opengl]   the bare program itself
#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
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

namespace {

double nowMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

//---- The bare program -------------------------------------------------------------------------

// True when the X server offers direct rendering by a graphics card (DRI3, DRI2 or NVIDIA's GLX);
// without it OpenGL would run on the processor. The game chooses its renderer by the same rule.
bool graphicsCard() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return false;
    int op = 0, event = 0, error = 0;
    const bool card = XQueryExtension(display, "DRI3", &op, &event, &error) ||
                      XQueryExtension(display, "DRI2", &op, &event, &error) ||
                      XQueryExtension(display, "NV-GLX", &op, &event, &error);
    XCloseDisplay(display);
    return card;
}

// The least a program can do to show a picture: a window like the game's, the best renderer for
// the machine (or OpenGL when asked), one clear and one present; then it waits to be ended.
int bare(int width, int height, bool full, bool opengl) {
    if (opengl) {
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    } else if (!graphicsCard()) {
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    const Uint32 flags = full ? SDL_WINDOW_FULLSCREEN_DESKTOP : SDL_WINDOW_HIDDEN;
    SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (window == nullptr) return 1;
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
    if (renderer == nullptr) return 1;
    if (!full) SDL_ShowWindow(window);
    SDL_SetRenderDrawColor(renderer, 200, 180, 150, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    for (;;) {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (e.type == SDL_QUIT) return 0;
        SDL_Delay(10);
    }
}

//---- The watcher ------------------------------------------------------------------------------

struct XScreenView {
    Display* display = nullptr;
    Window root = 0;
    int width = 0, height = 0;
};

// Whether any of a few rows spread over the screen shows something other than black.
bool showsPicture(const XScreenView& screen) {
    for (int i = 1; i <= 16; ++i) {
        const int y = screen.height * i / 17;
        XImage* row =
            XGetImage(screen.display, screen.root, 0, y, static_cast<unsigned>(screen.width), 1, AllPlanes, ZPixmap);
        if (row == nullptr) continue;
        bool lit = false;
        for (int x = 0; x < screen.width && !lit; ++x) lit = (XGetPixel(row, x, 0) & 0xF0F0F0) != 0;
        XDestroyImage(row);
        if (lit) return true;
    }
    return false;
}

struct Run {
    bool ok = false;
    double ms = 0;      // spawn to the first picture
    long firstKiB = 0;  // peak resident memory when the picture appeared
    long peakKiB = 0;   // peak resident memory over the whole run
};

long peakOf(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

// Spawns a program, watches the screen until it shows a picture, lets the program run on for
// `afterMs` (the game decodes the rest of its pictures during the splash), then ends it. A run counts
// only when the screen was black before it and the program ended cleanly when asked: a game that
// could not start shows its message box, which would look like a picture at once, and stays in it.
Run watch(const XScreenView& screen, const std::vector<std::string>& args, const std::string& home, double afterMs) {
    Run run;
    const double start = nowMs();
    while (showsPicture(screen)) {  // the last run's window gone
        if (nowMs() - start > 10000) {
            std::fprintf(stderr, "tavimo-startup-bench: the screen stayed lit before %s started\n", args[0].c_str());
            return run;
        }
        usleep(5000);
    }
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const double spawn = nowMs();
    const pid_t pid = fork();
    if (pid == 0) {
        // A group of its own, ended whole: SDL shows a message box from a child process of its own.
        setpgid(0, 0);
        setenv("HOME", home.c_str(), 1);
        execv(argv[0], argv.data());
        _exit(127);
    }
    if (pid < 0) return run;
    int status = 0;
    bool ended = false;
    while (nowMs() - spawn < 60000) {
        if (showsPicture(screen)) {
            run.ms = nowMs() - spawn;
            run.firstKiB = peakOf(pid);
            run.ok = true;
            break;
        }
        if (waitpid(pid, &status, WNOHANG) == pid) {
            ended = true;
            break;
        }
        usleep(5000);
    }
    if (!ended) {
        const double until = nowMs() + (run.ok ? afterMs : 0);
        while (nowMs() < until) usleep(20000);
        kill(pid, SIGTERM);
        rusage usage{};
        const double killAt = nowMs();
        while (wait4(pid, &status, WNOHANG, &usage) == 0) {
            if (nowMs() - killAt > 10000) kill(pid, SIGKILL);
            usleep(10000);
        }
        run.peakKiB = usage.ru_maxrss;
    }
    kill(-pid, SIGKILL);  // whatever it left behind
    if (run.ok && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
        std::fprintf(stderr, "tavimo-startup-bench: %s did not end cleanly (status %d): its run is left out\n",
                     args[0].c_str(), status);
        run.ok = false;
    }
    return run;
}

std::string makeHome(int gameScreen, int resolution) {
    char pattern[] = "/tmp/tavimo-startup-XXXXXX";
    const std::string home = mkdtemp(pattern);
    std::filesystem::create_directories(home + "/.Quellora/Tavimo");
    std::ofstream prefs(home + "/.Quellora/Tavimo/Tavimo.prefs", std::ios::binary);
    prefs << "\xEF\xBB\xBF\n[Settings]\nLanguage = en_GB\nMusic = 1\nGameScreen = " << gameScreen
          << "\nResolution = " << resolution << "\nSounds = 1\nMusicVolume = 100\n";
    return home;
}

struct Summary {
    double ms = 0;
    long firstKiB = 0, peakKiB = 0;
    size_t runs = 0;
};

Summary summarise(const std::vector<Run>& runs) {
    Summary s;
    std::vector<double> times;
    for (const Run& r : runs) {
        if (!r.ok) continue;
        times.push_back(r.ms);
        s.firstKiB = std::max(s.firstKiB, r.firstKiB);
        s.peakKiB = std::max(s.peakKiB, r.peakKiB);
    }
    s.runs = times.size();
    if (times.empty()) return s;
    std::sort(times.begin(), times.end());
    s.ms = times[times.size() / 2];
    return s;
}

void printRow(const char* what, const Summary& s, double bare) {
    if (s.runs == 0) {
        std::printf("  %-30s no picture appeared\n", what);
        return;
    }
    std::printf("  %-30s %7.0f ms  x%5.2f   peak RSS at first picture %6.1f MiB, whole run %6.1f MiB\n", what, s.ms,
                s.ms / bare, static_cast<double>(s.firstKiB) / 1024.0, static_cast<double>(s.peakKiB) / 1024.0);
}

// Re-opening after Apply: clicks where the pointer is (xdotool, as a player's click arrives) and
// returns the milliseconds until the root window's pixel at x, y shows something; -1 after 60 s.
double clickUntilLit(const XScreenView& screen, int x, int y) {
    XScreenView spot = screen;
    auto lit = [&] {
        XImage* image = XGetImage(spot.display, spot.root, x, y, 4, 4, AllPlanes, ZPixmap);
        if (image == nullptr) return false;
        bool shows = false;
        for (int j = 0; j < 4 && !shows; ++j)
            for (int i = 0; i < 4 && !shows; ++i) shows = (XGetPixel(image, i, j) & 0xF0F0F0) != 0;
        XDestroyImage(image);
        return shows;
    };
    if (lit()) return -1;
    const double start = nowMs();
    const pid_t pid = fork();
    if (pid == 0) {
        execlp("xdotool", "xdotool", "click", "1", static_cast<char*>(nullptr));
        _exit(127);
    }
    if (pid < 0) return -1;
    double seen = -1;
    while (nowMs() - start < 60000) {
        if (lit()) {
            seen = nowMs() - start;
            break;
        }
        usleep(2000);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return seen;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 5 && std::strcmp(argv[1], "bare") == 0)
        return bare(std::atoi(argv[2]), std::atoi(argv[3]), std::strcmp(argv[4], "full") == 0,
                    argc > 5 && std::strcmp(argv[5], "opengl") == 0);
    if (argc == 4 && std::strcmp(argv[1], "click-until-lit") == 0) {
        XScreenView screen;
        screen.display = XOpenDisplay(nullptr);
        if (screen.display == nullptr) return 1;
        screen.root = DefaultRootWindow(screen.display);
        const double ms = clickUntilLit(screen, std::atoi(argv[2]), std::atoi(argv[3]));
        XCloseDisplay(screen.display);
        if (ms < 0) return 1;
        std::printf("%.0f\n", ms);
        return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "bare-windowed") == 0) {
        // The bare program opening a window of that size: median of 5, spawn to picture.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        XScreenView screen;
        screen.display = XOpenDisplay(nullptr);
        if (screen.display == nullptr) return 1;
        screen.root = DefaultRootWindow(screen.display);
        screen.width = DisplayWidth(screen.display, DefaultScreen(screen.display));
        screen.height = DisplayHeight(screen.display, DefaultScreen(screen.display));
        const std::string self = std::filesystem::canonical("/proc/self/exe").string();
        std::vector<Run> runs;
        for (int round = 0; round < 5; ++round)
            runs.push_back(watch(screen, {self, "bare", argv[2], argv[3], "window"}, "/", 0));
        XCloseDisplay(screen.display);
        const Summary s = summarise(runs);
        if (s.runs == 0) return 1;
        std::printf("%.0f\n", s.ms);
        return 0;
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: tavimo-startup-bench GAME [OTHER-GAME...]\n");
        return 2;
    }
    const std::vector<std::string> builds(argv + 1, argv + argc);
    const int rounds = 5;
    const std::string self = std::filesystem::canonical("/proc/self/exe").string();
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);

    XScreenView screen;
    screen.display = XOpenDisplay(nullptr);
    if (screen.display == nullptr) {
        std::fprintf(stderr, "tavimo-startup-bench: no X display\n");
        return 1;
    }
    screen.root = DefaultRootWindow(screen.display);
    screen.width = DisplayWidth(screen.display, DefaultScreen(screen.display));
    screen.height = DisplayHeight(screen.display, DefaultScreen(screen.display));
    if (showsPicture(screen)) {
        std::fprintf(stderr, "tavimo-startup-bench: the screen is not black (start Xvfb with -br)\n");
        return 1;
    }

    struct Case {
        const char* name;
        int gameScreen, resolution, width, height;
    };
    const Case cases[] = {{"full screen", 0, 1, screen.width, screen.height}, {"windowed", 1, 1, 1280, 720}};
    std::printf("Start-up seen from outside: spawn to the first picture on the X server (median of %d)\n", rounds);
    for (const Case& c : cases) {
        const std::string home = makeHome(c.gameScreen, c.resolution);
        const std::string w = std::to_string(c.width), h = std::to_string(c.height);
        const char* mode = c.gameScreen == 0 ? "full" : "window";
        std::vector<std::vector<Run>> games(builds.size());
        std::vector<Run> bares, opengls, firstStarts;
        for (int round = 0; round < rounds; ++round) {
            // A first start: nothing kept in the cache yet (the splash decoded and kept).
            std::filesystem::remove_all(home + "/.cache");
            firstStarts.push_back(watch(screen, {builds[0]}, home, 2500));
            for (size_t i = 0; i < builds.size(); ++i) games[i].push_back(watch(screen, {builds[i]}, home, 2500));
            bares.push_back(watch(screen, {self, "bare", w, h, mode}, home, 0));
            opengls.push_back(watch(screen, {self, "bare", w, h, mode, "opengl"}, home, 0));
        }
        std::filesystem::remove_all(home);
        const Summary b = summarise(bares), o = summarise(opengls);
        std::printf("%s %dx%d:\n", c.name, c.width, c.height);
        for (size_t i = 0; i < builds.size(); ++i)
            printRow(i == 0 ? "game: studio splash (kept)" : ("  " + builds[i]).c_str(), summarise(games[i]), b.ms);
        printRow("game: first start", summarise(firstStarts), b.ms);
        printRow("bare SDL, best renderer", b, b.ms);
        printRow("bare SDL, OpenGL renderer", o, b.ms);
    }
    XCloseDisplay(screen.display);
    return 0;
}
