// What the panels that take the main menu's width share: their scale, their resting place near
// the centre, and the menus' label buttons.
#include "screens/over_board.h"

#include "display/display.h"
#include "display/sprite_slots.h"
#include "platform/text.h"
#include "screens/panel_drawing.h"
#include "screens/panel_geometry.h"
#include "settings/strings.h"

namespace screens {

namespace {

// Sizes and places panels as wide as the main menu, and manages label buttons for the menus among
// them. The scale comes from the current width of the MainMenuPanel sprite, so the main menu must
// have been rendered first. For a menu, renderLabels makes the sprites, placeLabels sets the hit
// edges and fillLabelRecords completes the records from both, so it has to come last. Item lists
// start at index 1, like the panel's buttons.
void setLabelEdges(MenuButton& button, const LabelItem& item, int64_t panelX, int64_t wd, int64_t hd, int64_t b) {
    const int64_t tw = platform::textWidth(lookupText(item.key));
    button.left = labelLeft(panelX, wd, tw);
    button.top = b + hd * item.designY / panelGeometry::inGameMenuSize.height;
    button.right = labelRight(panelX, wd, tw);
}

}  // namespace

// With the main menu 515 wide, a 1030 x 1118 picture becomes 515 * 1118 / 1030 = 559 high.
float heightAtMainMenuWidth(int64_t w, int64_t h) {
    const int64_t wm = platform::spriteWidth(MainMenuPanel);
    return static_cast<float>(static_cast<double>(wm) * static_cast<double>(h) / static_cast<double>(w));
}

void scaleToMainMenuWidth(platform::SpriteId sprite, float f) {
    platform::zoomSprite(sprite, platform::spriteWidth(MainMenuPanel), nearest(f));
}

int64_t centreStep(int64_t hd) {
    const int64_t screenHeight = display.ScreenHeight;
    // The distance from the screen's bottom to the top of a centred panel: 1080 - (540 - 279) =
    // 819 for a height of 559. Rounding the step down leaves the panel slightly below the exact
    // centre.
    return (screenHeight - (screenHeight / 2 - hd / 2)) / slideFrames;
}

void renderLabels(const LabelItem* items, int64_t count, float f) {
    const int64_t width = platform::spriteWidth(MainMenuPanel);
    const int64_t height = labelHeight(f);
    for (int64_t i = 1; i <= count; ++i) {
        const std::string text = lookupText(items[i].key);
        renderLabelSprite(items[i].normalSprite, text, normalColour, width, height);
        renderLabelSprite(items[i].normalSprite + 1, text, hoverColour, width, height);
    }
}

void placeLabels(Panel& panel, const LabelItem* items, int64_t wd, int64_t hd) {
    const int64_t b = restingBase(panel);
    for (int64_t i = 1; i <= panel.ridingButtons; ++i) setLabelEdges(panel.buttons[i], items[i], panel.x, wd, hd, b);
}

void fillLabelRecords(Panel& panel, const LabelItem* items, int64_t hd) {
    for (int64_t i = 1; i <= panel.ridingButtons; ++i) {
        MenuButton& button = panel.buttons[i];
        button.sprite = items[i].normalSprite;
        button.x = panel.x;
        button.y = panel.y + hd * items[i].designY / panelGeometry::inGameMenuSize.height;
        // Uses the top that placeLabels stored; y is no substitute, as it still lies below the
        // screen.
        button.bottom = button.top + platform::spriteHeight(items[i].normalSprite);
    }
}

void highlightLabels(Panel& panel, const LabelItem* items, int64_t item) {
    for (int64_t i = 1; i <= panel.ridingButtons; ++i) panel.buttons[i].sprite = items[i].normalSprite;
    if (item >= 1 && item <= panel.ridingButtons) panel.buttons[item].sprite = items[item].normalSprite + 1;
}

}  // namespace screens
