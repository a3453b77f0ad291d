// What every panel renderer shares: rounding, title banners, label and row sprites.
#pragma once

#include <cstdint>
#include <string>

#include "display/sprite_slots.h"
#include "platform/screen.h"
#include "screens/panel_geometry.h"
#include "screens/screens.h"

namespace screens {

// Selects the font the next texts are measured and drawn with.
void useFont(FontSlot slot);

// The nearest integer, a half going to the even one.
int64_t nearest(float value);
int64_t nearest(double value);

// What a panel's render starts from: its slot and clean picture, and its title.
struct PanelLook {
    platform::SpriteId panel;
    platform::SpriteId picture;
    FontSlot titleFont;
    const char* titleKey;
    int64_t shadowY;  // of the title's shadow and the title itself, in picture pixels
    int64_t titleY;
    FontSlot textFont;  // selected for what the panel draws next
};

// The start every panel render shares: the panel slot becomes a fresh copy of its clean picture
// (w and h are the picture's pixel size), drawing on it begins, the title banner is drawn and the
// text font selected. False when the panel cannot be drawn on; otherwise the caller ends drawing.
bool beginPanel(const PanelLook& look, int64_t& w, int64_t& h);

// The banner of a panel: the title in white with its shadow 10 px right of and below it.
// The title font must be selected; the panel must be the sprite being drawn on.
void drawTitleBanner(platform::SpriteId panel, const std::string& key, int64_t shadowY, int64_t titleY);

// A panel of displayed width wd, centred, one pixel below the screen, rising step pixels a frame.
void placeBelowScreen(Panel& panel, int64_t wd, int64_t step);

// The hit box of an icon at box on a picture of the given size, shown wd x hd at panel x, with the
// panel resting at b (restingBase).
void placeIcon(MenuButton& button, const panelGeometry::Box& box, panelGeometry::Size size, int64_t x, int64_t b,
               int64_t wd, int64_t hd);

// Copies ButtonPicture into slot and draws the label centred on x 515 in the Label font, then
// scales the sprite (also when it could not be drawn on).
void renderLabelSprite(platform::SpriteId slot, const std::string& text, uint32_t colour, int64_t width,
                       int64_t height);

// Copies RowPicture into target (a slot or NewSprite), draws label at x 90 and value right-aligned at
// x 1172 in the SettingsRow font, and scales it to width x width * 65 / 1262. Returns the sprite number.
platform::SpriteId renderRowSprite(platform::SpriteId target, const std::string& label, const std::string& value,
                                   uint32_t colour, int64_t width);

// Left and right hit edges of a label of width tw drawn centred on a 1030-wide picture.
// The height of a menu label on a panel F wide: the label canvas's proportions.
int64_t labelHeight(float f);
int64_t labelLeft(int64_t panelX, int64_t panelWidth, int64_t tw);
int64_t labelRight(int64_t panelX, int64_t panelWidth, int64_t tw);

// Every character mapped to its upper-case form.
std::string upperCase(const std::string& utf8);

}  // namespace screens
