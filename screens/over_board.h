// What the panels that take the main menu's width share (the in-game menu, the quit confirmation
// and the finished screen): their scale, their resting place near the centre, and the label
// buttons of the two menus among them.
#pragma once

#include <cstdint>

#include "platform/screen.h"
#include "screens/screens.h"

namespace screens {

struct LabelItem {
    const char* key;
    int64_t designY;  // of the picture's height
    int64_t normalSprite;
};

// The panel's height when it has the main menu's width: single precision, as it is also the base
// of the label height.
float heightAtMainMenuWidth(int64_t w, int64_t h);
// Scales the panel to the main menu's width and F high.
void scaleToMainMenuWidth(platform::SpriteId sprite, float f);
// The step of a panel that comes to rest near the centre of the screen.
int64_t centreStep(int64_t hd);

// The label sprites of items 1 to count, each normal and hovered, for a panel F high.
void renderLabels(const LabelItem* items, int64_t count, float f);
// The label buttons of a menu over the board: hit edges from the resting place, ...
void placeLabels(Panel& panel, const LabelItem* items, int64_t wd, int64_t hd);
// ... sprites and drawing places from the panel's place below the screen.
void fillLabelRecords(Panel& panel, const LabelItem* items, int64_t hd);
// Item lit up (0 for none), the others normal.
void highlightLabels(Panel& panel, const LabelItem* items, int64_t item);

}  // namespace screens
