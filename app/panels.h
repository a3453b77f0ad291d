// The menu panels' machinery: slides with their exit actions, hover, clicks and Escape per screen.
#pragma once

#include <cstdint>

// One slide step of the current panel state's panel, in the fixed order of the panel states; a
// state entered by an exit action is stepped in the same frame when it comes later in that order.
void advancePanels();
// The hovered button of the current state, only while its panel rests.
void updateHover(int64_t px, int64_t py);
// A left press at (px, py): acts on the current state's hovered button, or turns a card.
void dispatchClick(int64_t px, int64_t py);
// A released Escape key, by state.
void dispatchEscape();
// Opens the settings screen on copies of the current settings.
void enterSettings();
