// Card subjects: emoji drawings read from the Fluent Emoji Flat icon set (Iconify JSON) and drawn with librsvg.
#pragma once

#include <cairo.h>

#include <string>

// Reads the icon set file; false when it cannot be read.
bool loadIconSet(const std::string& jsonFile);

// Draws icon `name` into the square (x, y, size); false when the icon is unknown or does not render.
bool drawIcon(cairo_t* cr, const std::string& name, double x, double y, double size);

// Draws an SVG file (one of the game's own sources) into the rectangle (x, y, w, h).
bool drawSvgFile(cairo_t* cr, const std::string& file, double x, double y, double w, double h);
