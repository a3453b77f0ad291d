// Lettering in Baloo 2 through pango: registering the font files and laying out single lines.
#pragma once

#include <cairo.h>

#include <string>

// Makes the Baloo 2 faces in fontDir known to fontconfig; false when a file is missing.
bool registerFonts(const std::string& regularFile, const std::string& boldFile);

struct TextBox {
    double width, height;  // ink extents
    double inkX, inkY;     // ink origin relative to the layout origin
};

// Adds the outline of one line of text to the current path, with the ink box centred on (cx, cy).
// Returns the ink box measured before placing.
TextBox textPath(cairo_t* cr, const std::string& text, double pixelSize, bool bold, double cx, double cy,
                 double letterSpacing = 0);

// Ink size of a line without drawing it.
TextBox measureText(cairo_t* cr, const std::string& text, double pixelSize, bool bold, double letterSpacing = 0);

// Adds the outline of one line of text with its ink centred on x and its baseline on y.
TextBox textPathOnBaseline(cairo_t* cr, const std::string& text, double pixelSize, bool bold, double cx,
                           double baseline, double letterSpacing = 0);
