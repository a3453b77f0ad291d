// Card subjects: emoji drawings of the Fluent Emoji Flat set, one SVG file per subject, drawn with librsvg.
#pragma once

#include <cairo.h>

#include <string>

// The folder holding one "<name>.svg" per subject; false when it cannot be opened.
bool setEmojiDirectory(const std::string& directory);

// Draws icon `name` into the square (x, y, size); false when the icon is unknown or does not render.
bool drawIcon(cairo_t* cr, const std::string& name, double x, double y, double size);

// Draws an SVG file (one of the game's own sources) into the rectangle (x, y, w, h).
bool drawSvgFile(cairo_t* cr, const std::string& file, double x, double y, double w, double h);
