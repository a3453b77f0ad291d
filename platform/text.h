// TrueType text: fonts in numbered slots, measuring, and drawing text into sprite pixels.
// Sizes are points at 96 dpi (a point is 96/72 pixels).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

bool initText();

// Registers a font face from memory under a family name (the bytes are kept for the run).
bool registerFont(const std::string& family, bool bold, std::vector<uint8_t> bytes);
// Loads a font of a registered family into a slot; bold uses the family's bold face when one was
// registered, else a synthetic bold. False when the family is unknown or the face does not open.
bool loadFont(int64_t slot, const std::string& family, int64_t points, bool bold);
void freeAllFonts();

// Selects the font for the following measurements and drawing.
void drawingFont(int64_t slot);
int64_t textWidth(const std::string& utf8);
int64_t textHeight(const std::string& utf8);
// Draws into the sprite being drawn on (screen.h beginDrawing): top-left at (x, y), transparent
// background, glyphs blended by colour alpha; pixels outside the sprite are clipped.
// rgba: red in the lowest byte, alpha in the highest.
void drawText(int64_t x, int64_t y, const std::string& utf8, uint32_t rgba = 0xFFFFFFFFu);

}  // namespace platform
