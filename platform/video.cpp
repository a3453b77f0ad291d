// The video system and the game's screen: window 0 or the full screen, the renderer drawing it
// (chosen in renderer_choice.cpp), the desktop's size as the X server has it, and the focus.
#include "platform/video.h"

#include <cstdlib>

#include <SDL.h>
#include <SDL_syswm.h>

#include "platform/desktop.h"
#include "platform/frame.h"
#include "platform/internal.h"
#include "platform/screen.h"
#include "platform/sprite_table.h"

namespace platform {

namespace {

struct VideoState {
    bool ready = false;
    bool headlessDriver = false;       // offscreen or dummy: focus is tracked from events
    SDL_Window* window0 = nullptr;     // window 0 (windowed and borderless modes)
    SDL_Window* fullscreen = nullptr;  // the full-screen display's window
    OpenScreen open;
    bool desktopChanged = false;  // the X screen's size is no longer the one SDL measured
};

// Never destroyed: the renderer must outlive the textures released at exit.
VideoState& video = *new VideoState;

SDL_Window* screenWindow() { return video.fullscreen != nullptr ? video.fullscreen : video.window0; }

// The X screen's whole size as the server has it now (SDL keeps the sizes it found when it started);
// false when the screen is not on X or cannot be asked.
bool rootSizeNow(SDL_Window* window, int64_t& width, int64_t& height) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    using GetGeometry = int (*)(Display*, Drawable, Window*, int*, int*, unsigned*, unsigned*, unsigned*, unsigned*);
    static const auto getGeometry = reinterpret_cast<GetGeometry>(xlibFunction("XGetGeometry"));
    if (getGeometry == nullptr) return false;
    Display* display = info.info.x11.display;
    Window root = 0;
    int x = 0, y = 0;
    unsigned w = 0, h = 0, border = 0, depth = 0;
    if (getGeometry(display, DefaultRootWindow(display), &root, &x, &y, &w, &h, &border, &depth) == 0) return false;
    width = w;
    height = h;
    return true;
}

bool createRenderer(SDL_Window* window) {
    video.open.renderer = chooseRenderer(window, video.headlessDriver);
    if (video.open.renderer == nullptr) return false;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(video.open.renderer, &w, &h);
    video.open.width = w;
    video.open.height = h;
    SDL_RendererInfo info{};
    video.open.software = SDL_GetRendererInfo(video.open.renderer, &info) == 0 && info.name != nullptr &&
                          SDL_strcmp(info.name, "software") == 0;
    forgetFrames();
    setTrackedFocus(true);
    resetInputState();
    return true;
}

void destroyRenderer() {
    forgetFrames();
    dropTextures();
    if (video.open.renderer != nullptr) SDL_DestroyRenderer(video.open.renderer);
    video.open.renderer = nullptr;
    video.open.width = 0;
    video.open.height = 0;
}

bool driverIs(const char* name) {
    const char* current = SDL_GetCurrentVideoDriver();
    return current != nullptr && SDL_strcasecmp(current, name) == 0;
}

}  // namespace

const OpenScreen& openScreen() { return video.open; }

SDL_Window* gameWindow() { return screenWindow(); }

void keepSdlOutOfSignals() { SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1"); }

bool initVideo() {
    if (video.ready) return true;
    keepSdlOutOfSignals();
    // Only a real display unless the offscreen or dummy driver is asked for by name.
    if (getenv("SDL_VIDEODRIVER") == nullptr) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,wayland");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    video.ready = true;
    video.headlessDriver = driverIs("offscreen") || driverIs("dummy");
    watchDisplayConnection();
    SDL_EventState(SDL_DROPFILE, SDL_DISABLE);
    SDL_EventState(SDL_DROPTEXT, SDL_DISABLE);
    return true;
}

bool desktopIsShown() { return initVideo() && !video.headlessDriver; }

bool desktopResized() {
    int64_t width = 0, height = 0;
    if (video.desktopChanged || !rootSizeNow(screenWindow(), width, height)) return video.desktopChanged;
    // What SDL measured when its video system started: the box around every display it knows.
    SDL_Rect known{0, 0, 0, 0};
    for (int i = 0, count = SDL_GetNumVideoDisplays(); i < count; ++i) {
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(i, &bounds) == 0) SDL_UnionRect(&known, &bounds, &known);
    }
    video.desktopChanged = known.w > 0 && known.h > 0 && (width != known.w || height != known.h);
    return video.desktopChanged;
}

void remeasureDesktops() {
    if (!video.desktopChanged || video.window0 != nullptr || video.fullscreen != nullptr) return;
    // SDL measures the desktops only as its video system starts: it is started again, with no
    // window open, keeping the events system up meanwhile.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    video.ready = false;
    video.desktopChanged = false;
    initVideo();
}

bool openFullscreen(int64_t width, int64_t height, const std::string& title) {
    if (!initVideo() || width <= 0 || height <= 0) return false;
    if (video.open.renderer != nullptr) closeScreen();
    video.fullscreen =
        SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, static_cast<int>(width),
                         static_cast<int>(height), SDL_WINDOW_FULLSCREEN_DESKTOP);
    if (video.fullscreen == nullptr) return false;
    if (!createRenderer(video.fullscreen)) {
        SDL_DestroyWindow(video.fullscreen);
        video.fullscreen = nullptr;
        return false;
    }
    return true;
}

bool openWindow(int64_t width, int64_t height, bool borderless, const std::string& title) {
    if (!initVideo() || width <= 0 || height <= 0) return false;
    closeWindow();
    Uint32 flags = SDL_WINDOW_HIDDEN;
    if (borderless) flags |= SDL_WINDOW_BORDERLESS;
    video.window0 = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     static_cast<int>(width), static_cast<int>(height), flags);
    return video.window0 != nullptr;
}

bool openDrawingSurface() {
    // The full screen brings its drawing surface with it.
    if (video.fullscreen != nullptr) return video.open.renderer != nullptr || createRenderer(video.fullscreen);
    if (video.window0 == nullptr) return false;
    if (video.open.renderer != nullptr) destroyRenderer();
    return createRenderer(video.window0);
}

bool screenIsOpen() { return video.open.renderer != nullptr; }

void closeScreen() {
    dropPictureAhead();
    freeAllSprites();
    destroyRenderer();
    if (video.fullscreen != nullptr) {
        SDL_DestroyWindow(video.fullscreen);
        video.fullscreen = nullptr;
    }
}

void closeWindow() {
    if (video.window0 == nullptr) return;
    if (video.open.renderer != nullptr && video.fullscreen == nullptr) destroyRenderer();
    SDL_DestroyWindow(video.window0);
    video.window0 = nullptr;
}

bool windowExists() { return video.window0 != nullptr; }

void showWindow() {
    if (video.window0 != nullptr) SDL_ShowWindow(video.window0);
}

void activateWindow() {
    SDL_Window* window = screenWindow();
    if (window == nullptr) return;
    SDL_RaiseWindow(window);
    // Without a window manager nobody hands out the focus, so ask for it directly.
    if (!video.headlessDriver) SDL_SetWindowInputFocus(window);
}

void minimiseWindow() {
    if (video.window0 != nullptr) SDL_MinimizeWindow(video.window0);
}

int64_t openScreenWidth() { return video.open.width; }
int64_t openScreenHeight() { return video.open.height; }

bool isScreenActive() {
    SDL_Window* window = screenWindow();
    if (window == nullptr) return false;
    if (video.headlessDriver) return trackedFocus();
    return (SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

std::string rendererName() {
    SDL_RendererInfo info{};
    if (video.open.renderer == nullptr || SDL_GetRendererInfo(video.open.renderer, &info) != 0 || info.name == nullptr)
        return "";
    return info.name;
}

}  // namespace platform
