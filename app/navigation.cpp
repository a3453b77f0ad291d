// Steering without the mouse: the arrows' moves between a panel's buttons and the controller's
// dead zone and repeat.
#include "app/navigation.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The shift limits button numbers to 0 through 31; a higher one would be undefined behaviour.
bool available(int64_t button, uint32_t unavailable) { return (unavailable & (1u << button)) == 0; }

// Both ends of a row are inclusive. A choice that lies in no row gives -1, which moveChoice takes
// as nothing chosen.
int64_t rowOf(const ButtonGrid& grid, int64_t choice) {
    for (int64_t r = 0; r < grid.rowCount; ++r)
        if (grid.rows[r].first <= choice && choice <= grid.rows[r].last) return r;
    return -1;
}

// The button at place `place` of row r, or the nearest one before it that can be chosen, or
// after it; 0 when the row has none.
int64_t inRow(const ButtonRow& row, int64_t place, uint32_t unavailable) {
    // Clamps to a shorter row: place 2 in a row of buttons 4 to 5 wants 6 and gets 5.
    const int64_t wanted = std::min(row.first + place, row.last);
    for (int64_t b = wanted; b >= row.first; --b)
        if (available(b, unavailable)) return b;
    for (int64_t b = wanted + 1; b <= row.last; ++b)
        if (available(b, unavailable)) return b;
    return 0;
}

}  // namespace

int64_t firstChoice(const ButtonGrid& grid, uint32_t unavailable) {
    for (int64_t r = 0; r < grid.rowCount; ++r)
        if (const int64_t b = inRow(grid.rows[r], 0, unavailable)) return b;
    return 0;
}

int64_t moveChoice(const ButtonGrid& grid, int64_t choice, Direction direction, uint32_t unavailable) {
    const int64_t r = rowOf(grid, choice);
    if (r < 0 || grid.rowCount == 0) return firstChoice(grid, unavailable);
    const ButtonRow& row = grid.rows[r];
    const int64_t width = row.last - row.first + 1;
    const int64_t place = choice - row.first;
    switch (direction) {
        case Direction::Left:
        case Direction::Right: {
            // A step of width - 1 is one to the left modulo width, and keeps the remainder from
            // going negative. From button 3 in a row 3 to 5, Left tries 5, then 4.
            const int64_t step = direction == Direction::Right ? 1 : width - 1;
            for (int64_t k = 1; k < width; ++k) {
                const int64_t b = row.first + (place + k * step) % width;
                if (available(b, unavailable)) return b;
            }
            return choice;
        }
        case Direction::Up:
        case Direction::Down: {
            const int64_t step = direction == Direction::Down ? 1 : grid.rowCount - 1;
            // The place stays that of the starting row even when a row with nothing to choose is
            // passed over. Stopping short of rowCount keeps the search from coming back to the
            // starting row.
            for (int64_t k = 1; k < grid.rowCount; ++k) {
                if (const int64_t b = inRow(grid.rows[(r + k * step) % grid.rowCount], place, unavailable)) return b;
            }
            return choice;
        }
    }
    return choice;
}

std::optional<Direction> heldDirection(const PadDirections& pad) {
    if (pad.up) return Direction::Up;
    if (pad.down) return Direction::Down;
    if (pad.left) return Direction::Left;
    if (pad.right) return Direction::Right;
    const int64_t ax = std::llabs(pad.stickX), ay = std::llabs(pad.stickY);
    if (std::max(ax, ay) <= stickDeadZone) return std::nullopt;
    // A tie between the axes goes to the vertical one.
    if (ax > ay) return pad.stickX > 0 ? Direction::Right : Direction::Left;
    return pad.stickY > 0 ? Direction::Down : Direction::Up;
}

std::optional<Direction> repeatStep(RepeatState& state, std::optional<Direction> held) {
    // A release also lands here and returns no step, so pressing the same direction again steps at
    // once.
    if (held != state.held) {
        state.held = held;
        state.frames = 0;
        return held;
    }
    if (!held) return std::nullopt;
    state.frames += 1;
    const int64_t past = state.frames - repeatDelayFrames;
    // Steps fall on frames 24, 30, 36 and so on. Without the past >= 0 test, frames 6, 12 and 18
    // would step too, since -6 % 6 is also 0.
    if (past >= 0 && past % repeatIntervalFrames == 0) return held;
    return std::nullopt;
}
