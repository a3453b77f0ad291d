// The panels' pictures as the art generator paints them and the game places and hits them: each
// picture's size and, in its own pixels, where its labels lie and the boxes of its icons. Written
// once here; tools/artgen draws from it, and the screens scale it to the panel's size on screen.
#pragma once

#include <cstdint>

namespace panelGeometry {

// A box on a panel's picture, in the picture's pixels.
struct Box {
    int64_t left, top, right, bottom;
};

struct Size {
    int64_t width, height;
};

// Main menu: the labels' tops, one per item (start, settings, help, credits, quit).
constexpr Size mainMenuSize = {1030, 1404};
constexpr int64_t mainMenuLabelY[6] = {0, 260, 460, 660, 860, 1060};

// In-game menu (resume, restart, quit) and the finished screen (new game, menu) share one picture.
constexpr Size inGameMenuSize = {1030, 1118};
constexpr int64_t inGameMenuLabelY[4] = {0, 360, 520, 680};
constexpr int64_t finishedLabelY[3] = {0, 520, 680};

// Quit confirmation: the confirm and cancel icons.
constexpr Size quitSize = {1030, 1118};
constexpr Box quitConfirmIcon = {132, 826, 232, 924};
constexpr Box quitCancelIcon = {794, 826, 890, 924};

// Settings: the five rows' tops, the rows' left and right edge, the apply and back icons.
constexpr Size settingsSize = {1262, 1120};
constexpr int64_t settingsRowY[6] = {0, 280, 380, 480, 580, 680};
constexpr int64_t settingsRowLeft = 90;
constexpr int64_t settingsRowRight = 1172;
constexpr Box settingsApplyIcon = {94, 830, 192, 928};
constexpr Box settingsBackIcon = {1066, 830, 1162, 928};

// Help and credits share one picture, closed by the icon at its top right.
constexpr Size readingSize = {1272, 1601};
constexpr Box readingCloseIcon = {1138, 100, 1254, 220};

// The transparent canvases labels are drawn on: a menu label and a settings row.
constexpr Size menuLabelSize = {1030, 90};
constexpr Size settingsRowSize = {1262, 65};

}  // namespace panelGeometry
