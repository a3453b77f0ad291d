// Steering without the mouse: how the hovered choice of a panel moves under the arrows, and how a
// controller's d-pad and stick become steps with a dead zone and a repeat.
#pragma once

#include <cstdint>
#include <optional>

#include "game/board.h"
#include "screens/screens.h"

// The choice after one arrow. With nothing chosen any arrow chooses the first button that can be
// chosen. Up and down go to the row above or below, wrapping from the last row to the first, at the
// same place in the row as far as the row reaches; left and right go along the row, wrapping.
// Buttons whose bit (1 << number) is set in unavailable are passed over.
int64_t moveChoice(const ButtonGrid& grid, int64_t choice, Direction direction, uint32_t unavailable = 0);
// The first button that can be chosen; 0 when there is none.
int64_t firstChoice(const ButtonGrid& grid, uint32_t unavailable = 0);

// A stick must be pushed further than this (of 32767) from the centre to count.
constexpr int64_t stickDeadZone = 12000;
// A held direction steps at once, again after the delay, then every interval (frames).
constexpr int64_t repeatDelayFrames = 24;
constexpr int64_t repeatIntervalFrames = 6;

struct PadDirections {
    bool up = false, down = false, left = false, right = false;  // the d-pad
    int64_t stickX = 0, stickY = 0;                              // the left stick
};
// The direction held: the d-pad first, else the stick's stronger axis outside the dead zone.
std::optional<Direction> heldDirection(const PadDirections& pad);

struct RepeatState {
    std::optional<Direction> held;
    int64_t frames = 0;  // frames the direction has been held
};
// One frame of a held direction: the step to take this frame, if any.
std::optional<Direction> repeatStep(RepeatState& state, std::optional<Direction> held);
