// Glue shared by the platform's own source files (never included outside platform/).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/files.h"

struct SDL_Renderer;
struct SDL_Window;
union SDL_Event;

namespace platform {

// The window the screen is shown in (window 0 or the full screen); null when none is open.
SDL_Window* gameWindow();
// Sets the hint that keeps SDL from installing its own SIGINT/SIGTERM handlers.
void keepSdlOutOfSignals();
// Blocks of the C heap from 512 KiB up (pictures too small for allocateBlock's own mappings) get
// mappings of their own too (memory.cpp; set once, as the sprites start).
void mapPictureSizedBlocks();
// Writes every byte to the descriptor, resuming after interruptions; false on an error.
bool writeAllBytes(int fd, const uint8_t* bytes, size_t length);

// Whether the tracked focus says the game has the keyboard (used by the offscreen drivers).
bool trackedFocus();
void setTrackedFocus(bool focused);
// Forgets the held keys and buttons (a new screen starts with nothing pressed).
void resetInputState();
// The game controllers' share of the pump: plugging, unplugging, buttons and sticks.
void handlePadEvent(const SDL_Event& event);

// Pixels of the sprite being drawn on (straight RGBA, rows top to bottom); false when no
// drawing is in progress. Drawing into them must be followed by spritePixelsChanged().
bool drawingTarget(uint8_t*& pixels, int64_t& width, int64_t& height);
void drawingTargetChanged();

// A picture size the platform takes: both sides from 1 to 16384.
inline bool sizeAllowed(int64_t width, int64_t height) {
    return width > 0 && height > 0 && width <= 16384 && height <= 16384;
}

// The renderer for the screen's window: OpenGL on a graphics card, else SDL's software renderer
// drawing into the window (also on the headless drivers), or the one SDL_RENDER_DRIVER names.
SDL_Renderer* chooseRenderer(SDL_Window* window, bool headlessDriver);

// A function of Xlib (libX11, loaded on first use), null when Xlib or the function is not there.
void* xlibFunction(const char* name);

// Once the video system is up: a broken connection to the X server ends the game through
// whenDisplayLost's action instead of Xlib's own exit.
void watchDisplayConnection();

}  // namespace platform
