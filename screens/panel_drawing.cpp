// Shared panel rendering: rounding, title banners, label and row sprites, wrapped text, the time text.
#include "screens/panel_drawing.h"

#include <locale.h>
#include <wctype.h>

#include <cmath>
#include <vector>

#include "display/display.h"
#include "display/sprite_slots.h"
#include "platform/text.h"
#include "screens/panel_geometry.h"
#include "screens/screens.h"
#include "settings/strings.h"

namespace screens {

// Gives the panels their common drawing steps: a fresh picture with its title, label and row
// sprites, wrapped text, and the conversion from picture pixels to screen positions. Text is drawn
// at the picture's own size and the sprite is scaled afterwards, so hit boxes are scaled by the
// same proportions. Measuring and drawing both depend on the font selected last, which is why
// useFont precedes them. Upper-casing and time formatting work on plain values and touch no
// sprite.
void useFont(FontSlot slot) { platform::drawingFont(static_cast<int64_t>(slot)); }

int64_t nearest(float value) { return static_cast<int64_t>(std::nearbyint(value)); }
int64_t nearest(double value) { return static_cast<int64_t>(std::nearbyint(value)); }

bool beginPanel(const PanelLook& look, int64_t& w, int64_t& h) {
    // Starting again from the picture keeps a repeated render, for instance with other texts, from
    // drawing over the old ones.
    platform::freeSprite(look.panel);
    platform::copySprite(look.picture, look.panel);
    // Read before the early return, so a caller can still work out the panel's scale when drawing
    // could not begin.
    w = platform::spritePixelWidth(look.panel);
    h = platform::spritePixelHeight(look.panel);
    if (!platform::beginDrawing(look.panel)) return false;
    useFont(look.titleFont);
    drawTitleBanner(look.panel, look.titleKey, look.shadowY, look.titleY);
    useFont(look.textFont);
    return true;
}

void placeBelowScreen(Panel& panel, int64_t wd, int64_t step) {
    // A panel 515 wide on a screen of 1920 starts at 960 - 257 = 703.
    panel.x = display.ScreenWidth / 2 - wd / 2;
    panel.y = display.ScreenHeight + 1;
    panel.slideStep = step;
}

void drawTitleBanner(platform::SpriteId panel, const std::string& key, int64_t shadowY, int64_t titleY) {
    const std::string title = lookupText(key);
    const int64_t tw = platform::textWidth(title);
    const int64_t th = platform::textHeight(title);
    const int64_t p = platform::spriteWidth(panel);
    // The shadow goes first so that the title covers it where they overlap. Both y values are
    // vertical centres, hence the subtraction of half the text height.
    platform::drawText(p / 2 - tw / 2 + 10, shadowY - th / 2, title, shadowColour);
    platform::drawText(p / 2 - tw / 2, titleY - th / 2, title);
}

void placeIcon(MenuButton& button, const panelGeometry::Box& box, panelGeometry::Size size, int64_t x, int64_t b,
               int64_t wd, int64_t hd) {
    // Multiplying before dividing keeps the integer result from collapsing to 0: an edge at 132 of
    // 1030 on a panel 515 wide lands at 66.
    button.left = x + wd * box.left / size.width;
    button.top = b + hd * box.top / size.height;
    button.right = x + wd * box.right / size.width;
    button.bottom = b + hd * box.bottom / size.height;
}

void renderLabelSprite(platform::SpriteId slot, const std::string& text, uint32_t colour, int64_t width,
                       int64_t height) {
    platform::copySprite(ButtonPicture, slot);
    if (platform::beginDrawing(slot)) {
        useFont(FontSlot::Label);
        // 515 is half the 1030-wide label canvas, the same centre that labelLeft and labelRight
        // assume for the hit edges.
        platform::drawText(515 - platform::textWidth(text) / 2, 0, text, colour);
        platform::endDrawing();
    }
    platform::zoomSprite(slot, width, height);
}

platform::SpriteId renderRowSprite(platform::SpriteId target, const std::string& label, const std::string& value,
                                   uint32_t colour, int64_t width) {
    // The returned number is used from here on, since target may ask for a new sprite instead of
    // naming a slot. With 0 there is nothing to draw on or scale, and the caller gets the 0 back.
    const platform::SpriteId sprite = platform::copySprite(RowPicture, target);
    if (sprite != 0 && platform::beginDrawing(sprite)) {
        useFont(FontSlot::SettingsRow);
        platform::drawText(panelGeometry::settingsRowLeft, 0, label, colour);
        platform::drawText(panelGeometry::settingsRowRight - platform::textWidth(value), 0, value, colour);
        platform::endDrawing();
    }
    if (sprite != 0)
        platform::zoomSprite(sprite, width, width * panelGeometry::settingsRowSize.height / panelGeometry::settingsRowSize.width);
    return sprite;
}

int64_t labelHeight(float f) {
    // A value of 515 gives 515 * 90 / 1030 = 45.
    return nearest(static_cast<double>(f) * static_cast<double>(panelGeometry::menuLabelSize.height) /
                   static_cast<double>(panelGeometry::menuLabelSize.width));
}

int64_t labelLeft(int64_t panelX, int64_t panelWidth, int64_t tw) {
    constexpr int64_t w = panelGeometry::menuLabelSize.width;
    return panelX + panelWidth * (w / 2 - tw / 2) / w;
}

int64_t labelRight(int64_t panelX, int64_t panelWidth, int64_t tw) {
    constexpr int64_t w = panelGeometry::menuLabelSize.width;
    // tw - tw / 2 is the larger half of an odd width, so no pixel is lost: for 301 the edges are
    // 365 and 666 on the canvas, exactly 301 apart.
    return panelX + panelWidth * (tw - tw / 2 + w / 2) / w;
}

//---- Upper case --------------------------------------------------------------------------------

namespace {

// Upper case for the Latin letters when the system offers no Unicode locale.
uint32_t latinUpper(uint32_t c) {
    if (c >= 'a' && c <= 'z') return c - 32;
    // In this block lower case lies 32 above upper case, so 0xE9 becomes 0xC9. 0xF7 is the
    // division sign and has no case.
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 32;
    if (c == 0xFF) return 0x178;
    if (c >= 0x100 && c <= 0x17F) {
        // Here the two cases are neighbours, but which one is odd depends on the range: 0x151
        // becomes 0x150, while 0x17E becomes 0x17D.
        const bool oddLower = (c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177);
        const bool evenLower = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        if (oddLower && (c & 1) == 1) return c - 1;
        if (evenLower && (c & 1) == 0) return c - 1;
    }
    return c;
}

uint32_t upperCodePoint(uint32_t c) {
    // Created on the first call and kept for later ones. Passing it to towupper_l leaves the
    // program's own locale untouched; if it can't be created, latinUpper takes over.
    static locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    if (unicode != static_cast<locale_t>(nullptr))
        return static_cast<uint32_t>(towupper_l(static_cast<wint_t>(c), unicode));
    return latinUpper(c);
}

void appendUtf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        // The lead byte carries the high bits and each following byte six more: 0xC9 becomes 0xC3
        // 0x89.
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

std::string upperCase(const std::string& utf8) {
    std::string out;
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        size_t length = 0;
        uint32_t c = 0;
        if (lead < 0x80) {
            length = 1;
            c = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            c = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            c = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            c = lead & 0x07;
        }
        // The length stays 0 for a byte that can't start a character. The second test stops a
        // character cut off at the end of the text from being read past it.
        bool valid = length > 0 && i + length <= utf8.size();
        for (size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + k]);
            if ((next & 0xC0) != 0x80)
                valid = false;
            else
                c = (c << 6) | (next & 0x3F);
        }
        if (!valid) {  // not UTF-8: keep the byte as it is
            out += utf8[i];
            // Moving on by one byte lets decoding pick up again at the next valid lead byte.
            ++i;
            continue;
        }
        appendUtf8(out, upperCodePoint(c));
        i += length;
    }
    return out;
}

}  // namespace screens

// Depends on the step set by placeBelowScreen, so hit boxes can be worked out only after the panel
// has been placed.
int64_t restingBase(const Panel& panel) { return display.ScreenHeight - slideFrames * panel.slideStep; }

//---- Wrapped text and the game time ----------------------------------------------------------------

int64_t drawWrappedText(int64_t x, int64_t y, int64_t width, int64_t lineHeight, const std::string& text,
                        uint32_t colour) {
    const int64_t centre = x + width / 2;
    std::vector<std::string> words;
    size_t start = 0;
    for (;;) {
        const size_t space = text.find(' ', start);
        if (space == std::string::npos) {
            // The rest of the text is added even when empty, so words[0] exists for an empty text
            // too.
            words.push_back(text.substr(start));
            break;
        }
        words.push_back(text.substr(start, space - start));
        start = space + 1;
    }
    std::string line = words[0];
    for (size_t i = 1; i < words.size(); ++i) {
        const std::string longer = line + " " + words[i];
        // A word is never split: one wider than the column gets a line of its own and sticks out
        // equally on both sides.
        if (platform::textWidth(longer) > width) {
            platform::drawText(centre - platform::textWidth(line) / 2, y, line, colour);
            line = words[i];
            y += lineHeight;
        } else {
            line = longer;
        }
    }
    // The last line is still pending when the loop ends. The returned y is its top, so three lines
    // from 276 at a spacing of 80 return 436.
    platform::drawText(centre - platform::textWidth(line) / 2, y, line, colour);
    return y;
}

namespace {

// Decimal digits without sign, at least two of them.
std::string twoDigits(int64_t value) {
    // Negating as unsigned also works for the lowest int64_t, whose positive value would not fit.
    const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    std::string digits = std::to_string(magnitude);
    if (digits.size() == 1) digits = "0" + digits;
    return digits;
}

}  // namespace

std::string formatGameTime(int64_t gameTimeMs) {
    int64_t s = gameTimeMs / 1000;
    const int64_t m = s / 60;
    // Fractions of a second are dropped: 6125000 ms is 6125 s, so 102 minutes and 5 seconds, shown
    // as "102:05".
    s = s - 60 * m;
    // Minutes are shown in full, so a game of 100 minutes or more reads "100:00", never "10:00".
    std::string seconds = twoDigits(s);
    if (seconds.size() > 2) seconds.resize(2);
    return twoDigits(m) + ":" + seconds;
}
