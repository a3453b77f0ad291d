// The frame loop's state: frame counters, quitting, the pointer and who steers.
#pragma once

#include <cstdint>

#include "app/navigation.h"
#include "base/failure.h"

struct Loop {
    int64_t frameCounter = 0;
    bool quitRequested = false;
    bool pointerReleased = false;
    bool screenActive = true;  // false from the first inactive frame until the screen is active again
    // The keys or a controller were used last: no pointer sprite, hover follows the keys, and the
    // board shows its focus. Moving the mouse hands the hover back to the pointer.
    bool keysSteer = false;
    int64_t lastMouseX = 0, lastMouseY = 0;
    RepeatState padRepeat;  // the controller's held direction and its repeat
    int64_t desktopFrames = 0;  // frames counted towards the next look at the desktop's size
    // Apply re-opened the screen: the focus it takes away once must not minimise the new window.
    bool screenReopened = false;
    // A step of the frame that cannot go on (a picture found damaged, a screen that would not open
    // again) leaves its failure here; the frame then ends the run with it.
    Failed failure;
};
