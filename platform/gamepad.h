// Game controllers (SDL's game-controller layer): plugged in or out at any time, their buttons
// and left sticks read as snapshots, and scripted controllers for tests.
#pragma once

#include <cstdint>

namespace platform {

enum class PadButton { A, B, Start, Up, Down, Left, Right };

// Starts the controller layer; controllers present now or plugged in later are opened as their
// arrival is seen. False when the layer cannot start (the game then plays without them).
bool initGamepads();
// Controllers open, as the last pumpEvents (input.h) left them.
int64_t padCount();

// A snapshot per call: a button is held while it is down on any controller, and once after a
// press and release that both came between two snapshots.
void examineGamepads();
bool padHeld(PadButton button);
// The left stick of the controller pushed furthest, each axis from -32768 to 32767 (right and down
// positive).
int64_t padStickX();
int64_t padStickY();
// Every press of A, B or Start since it was last asked, oldest first. False when none is left.
bool nextPadPress(PadButton& button);
// Drops the presses not yet asked for (they came while the game was not listening).
void forgetPadPresses();

// Scripted controllers: SDL virtual joysticks with a game-controller mapping, so they arrive,
// press and leave through the same events as real ones. attachScriptedPad returns a handle, or
// -1 when SDL cannot make one.
int64_t attachScriptedPad();
void detachScriptedPad(int64_t pad);
void setScriptedPadButton(int64_t pad, PadButton button, bool down);
void setScriptedPadStick(int64_t pad, int64_t x, int64_t y);

}  // namespace platform
