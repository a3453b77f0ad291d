// Which of SDL's renderers draws the game's screen.
#include <SDL.h>
#include <SDL_syswm.h>
#include <unistd.h>
#include <cstdlib>

#include "platform/internal.h"

namespace platform {

namespace {

SDL_Renderer* newRenderer(SDL_Window* window) {
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
    if (renderer == nullptr) renderer = SDL_CreateRenderer(window, -1, 0);
    return renderer;
}

// True when the OpenGL renderer runs on Mesa's processor rasteriser (no graphics card).
bool openglOnProcessor(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || info.name == nullptr || SDL_strcmp(info.name, "opengl") != 0)
        return false;
    using GetString = const unsigned char* (*)(unsigned int);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (getString == nullptr) return false;
    const unsigned char* name = getString(0x1F01);  // GL_RENDERER
    if (name == nullptr) return false;
    const char* text = reinterpret_cast<const char*>(name);
    return SDL_strstr(text, "llvmpipe") != nullptr || SDL_strstr(text, "softpipe") != nullptr ||
           SDL_strstr(text, "Software Rasterizer") != nullptr;
}

// Whether OpenGL would be drawn by a graphics card. On X the server tells without any OpenGL being
// started: only a card's driver offers direct rendering (DRI3, DRI2, or NVIDIA's own GLX); elsewhere
// a card shows as a render node. Asking OpenGL itself (GL_RENDERER) would cost Mesa's whole start-up
// on a machine without a card, a third of a second before the first picture.
bool graphicsCardPresent(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
        using QueryExtension = int (*)(Display*, const char*, int*, int*, int*);
        const auto query = reinterpret_cast<QueryExtension>(xlibFunction("XQueryExtension"));
        if (query == nullptr) return true;  // cannot tell: OpenGL decides below
        int op = 0, event = 0, error = 0;
        return query(info.info.x11.display, "DRI3", &op, &event, &error) ||
               query(info.info.x11.display, "DRI2", &op, &event, &error) ||
               query(info.info.x11.display, "NV-GLX", &op, &event, &error);
    }
    for (const char* node : {"/dev/dri/renderD128", "/dev/dri/renderD129", "/dev/nvidia0"})
        if (access(node, F_OK) == 0) return true;
    return false;
}

SDL_Renderer* softwareRenderer(SDL_Window* window) {
    // Drawing straight into the window: by default SDL would put even the software renderer's
    // window surface on OpenGL.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    return newRenderer(window);
}

}  // namespace

// OpenGL with a graphics card is the fastest and synchronises with the display. Without one,
// SDL's own software renderer drawing straight into the window is about twice as fast as OpenGL
// emulated on the processor and starts in a fraction of the time, so it is used unless a renderer
// was asked for by name.
SDL_Renderer* chooseRenderer(SDL_Window* window, bool headlessDriver) {
    if (getenv("SDL_RENDER_DRIVER") != nullptr) return newRenderer(window);
    if (headlessDriver || !graphicsCardPresent(window)) return softwareRenderer(window);
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    SDL_Renderer* renderer = newRenderer(window);
    // A card was announced, yet OpenGL may still run on the processor (an odd driver setup).
    if (renderer != nullptr && openglOnProcessor(renderer)) {
        SDL_DestroyRenderer(renderer);
        renderer = softwareRenderer(window);
    }
    return renderer;
}

}  // namespace platform
