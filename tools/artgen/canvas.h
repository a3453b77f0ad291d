// Drawing helpers shared by all pictures: canvases, colours, shapes, soft shadows and PNG output.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <string>

struct Rgb {
    double r, g, b;
};

// Colour from 0..255 channels.
constexpr Rgb rgb255(int r, int g, int b) { return Rgb{r / 255.0, g / 255.0, b / 255.0}; }

// The game's own text colours, which set the palette of every picture.
constexpr Rgb brownInk = rgb255(108, 49, 17);
constexpr Rgb raspberry = rgb255(219, 63, 81);
constexpr Rgb wine = rgb255(145, 32, 64);
constexpr Rgb cream = rgb255(255, 248, 232);
constexpr Rgb parchment = rgb255(251, 236, 208);
constexpr Rgb gold = rgb255(244, 180, 64);
constexpr Rgb teal = rgb255(42, 157, 143);
constexpr Rgb leaf = rgb255(92, 178, 96);
constexpr Rgb white = rgb255(255, 255, 255);

Rgb mix(Rgb a, Rgb b, double t);

// An ARGB canvas with its cairo context.
struct Canvas {
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    int width = 0;
    int height = 0;
};

Canvas makeCanvas(int width, int height);
void freeCanvas(Canvas& canvas);

void setColour(cairo_t* cr, Rgb colour, double alpha = 1.0);
void addStop(cairo_pattern_t* pattern, double offset, Rgb colour, double alpha = 1.0);

// Paths.
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r);
void circlePath(cairo_t* cr, double cx, double cy, double r);

// Fills the shape that buildPath draws (or whatever it paints), blurred by radius pixels and moved by
// (dx, dy), in colour at alpha: a soft drop shadow or glow under whatever is drawn next.
void softShadow(Canvas& canvas, const std::function<void(cairo_t*)>& buildPath, double radius, double dx, double dy,
                Rgb colour, double alpha);

// Deterministic pseudo-random numbers (fixed seeds give the same pictures on every build).
struct Random {
    uint64_t state;
    explicit Random(uint64_t seed) : state(seed * 0x9E3779B97F4A7C15ull + 1) {}
    uint32_t next();
    double uniform(double lo, double hi);
};

enum class PngKind {
    Rgba,     // 8-bit RGBA
    Rgb,      // 8-bit RGB, for opaque pictures
    Palette,  // 256 colours with alpha, for large panels
};

// Writes the canvas as a PNG (no time stamp) at a zlib level: 9 squeezes the large panels under their limit,
// 6 is many times faster for everything else. Returns the file size, or -1.
long writePng(const Canvas& canvas, const std::string& path, PngKind kind, int level = 6);
