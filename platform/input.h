// The window system's events read once a frame; keyboard and mouse snapshots, the pointer, and
// scripted input for tests and benchmarks.
#pragma once

#include <cstdint>

namespace platform {

// The arrows, Enter, keypad Enter and Space steer the menus and the board without the mouse.
enum class Key { F2, M, N, Escape, KeypadPlus, KeypadMinus, Up, Down, Left, Right, Enter, KeypadEnter, Space };
enum class MouseButton { Left = 1, Right = 2 };

bool initKeyboard();
bool initMouse();

// Reads every event the window system has delivered since the last pump: the mouse and the keys,
// the controllers (gamepad.h), the window's events and focus (window.h, screen.h). The main loop
// pumps once a frame, before it acts on input; everything below (and the flip) reads what the
// last pump left, so one frame acts on one consistent set of events.
void pumpEvents();

// A snapshot per call. A button pressed and released between two snapshots still reads as
// down once, so a quick click is never lost.
void examineMouse();
int64_t mouseX();
int64_t mouseY();
bool mouseButtonDown(MouseButton button);

// Every press of a button since it was last asked, oldest first, each where it happened: a press
// and its release within one frame, or several presses between two frames, all count. False when
// none is left.
struct ButtonPress {
    int64_t x = 0;
    int64_t y = 0;
};
bool nextButtonPress(MouseButton button, ButtonPress& press);
// Drops the presses not yet asked for (they came while the game was not listening).
void forgetButtonPresses();

void releasePointer();  // the system pointer goes back to the desktop
// The game holds the pointer: the system pointer is hidden over the game's surface (only the
// game's own pointer sprite shows) and kept inside a window.
void capturePointer();
// True while the game holds the pointer (captured last, system pointer hidden).
bool pointerHeld();
void movePointer(int64_t x, int64_t y);

// A snapshot per call: released is true once after the key went up, held while it is down.
void examineKeyboard();
bool keyReleased(Key key);
bool keyHeld(Key key);
// Every press of the steering keys (arrows, Enter, keypad Enter, Space) since it was last asked,
// oldest first; an arrow held down repeats at the desktop's own rate. False when none is left.
bool nextKeyPress(Key& key);
// Drops the key presses not yet asked for.
void forgetKeyPresses();

// Scripted input: queued as real window-system events, delivered by the next pump.
void injectMouseMove(int64_t x, int64_t y);
void injectMouseButton(MouseButton button, bool down);
void injectKey(Key key, bool down);

}  // namespace platform
