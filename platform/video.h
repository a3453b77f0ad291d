// The game's window or full screen and the renderer drawing it, as the other screen files see them
// (internal to platform/).
#pragma once

#include <cstdint>

struct SDL_Renderer;
struct SDL_Window;

namespace platform {

struct OpenScreen {
    SDL_Renderer* renderer = nullptr;  // null while no screen is open
    int64_t width = 0;                  // of the renderer's output
    int64_t height = 0;
    // SDL's software renderer, drawing into the window's own surface (see frame.cpp).
    bool software = false;
};

// Written only by video.cpp, as the screen opens and closes.
const OpenScreen& openScreen();

}  // namespace platform
