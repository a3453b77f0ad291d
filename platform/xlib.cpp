// Xlib's functions by name, for the few questions SDL does not ask the X server for the game.
#include <SDL.h>

#include "platform/internal.h"

namespace platform {

void* xlibFunction(const char* name) {
    // SDL loads Xlib at run time; the game does the same rather than linking it, once, and keeps it
    // loaded for the run.
    static void* const xlib = SDL_LoadObject("libX11.so.6");
    return xlib != nullptr ? SDL_LoadFunction(xlib, name) : nullptr;
}

}  // namespace platform
