// The application icon: a face-down card and a turned card with an owl, fanned out, as one vector drawing
// (the scalable icon) and as PNGs at the sizes desktops ask for. At 16 and 32 px, where the owl and the
// tilt would blur into a smudge, the same two cards are drawn upright on whole pixels with one plain pip.
#include <cairo-svg.h>

#include <cmath>
#include <cstdio>

#include "art.h"
#include "emoji.h"

namespace {

constexpr int iconSubject = 8;  // the owl: a clear round shape even at 16 px
constexpr int pngSizes[] = {16, 32, 48, 64, 128, 256, 512};

// A flat, slightly offset shadow (a vector drawing has no blur): two layers give it a soft edge.
void cardShadow(cairo_t* cr, double s) {
    for (int layer = 0; layer < 2; ++layer) {
        double grow = s * 0.012 * layer;
        roundedRect(cr, -s / 2 - grow + s * 0.015, -s / 2 - grow + s * 0.035, s + 2 * grow, s + 2 * grow,
                    cardRadius(s) + grow);
        setColour(cr, rgb255(70, 30, 20), 0.18);
        cairo_fill(cr);
    }
}

// One card centred at (cx, cy), turned by `degrees`; drawn by `draw` in the card's own square at (0, 0).
template <typename Draw>
void placedCard(cairo_t* cr, double cx, double cy, double s, double degrees, Draw draw) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, degrees * M_PI / 180);
    cardShadow(cr, s);
    cairo_translate(cr, -s / 2, -s / 2);
    draw();
    cairo_restore(cr);
}

// The whole icon on a square of `size` units; false when the subject is missing.
bool drawIconPicture(Canvas& canvas, double size) {
    cairo_t* cr = canvas.cr;
    const double card = size * 0.6;
    placedCard(cr, size * 0.39, size * 0.4, card, -12, [&] { drawCardBack(canvas, 0, 0, card); });
    bool ok = true;
    placedCard(cr, size * 0.6, size * 0.58, card, 8, [&] {
        drawCardFaceGround(cr, iconSubject, 0, 0, card);
        const double subject = card * 0.72;
        ok = drawIcon(cr, cardSubject(iconSubject), (card - subject) / 2, (card - subject) / 2, subject);
    });
    return ok;
}

// One upright card on whole pixels: filled, then outlined inside its edge with lines `line` wide.
void pixelCard(cairo_t* cr, double x, double y, double w, double h, double line, Rgb fill, Rgb edge) {
    roundedRect(cr, x, y, w, h, line * 2);
    setColour(cr, fill);
    cairo_fill(cr);
    roundedRect(cr, x + line / 2, y + line / 2, w - line, h - line, line * 1.5);
    cairo_set_line_width(cr, line);
    setColour(cr, edge);
    cairo_stroke(cr);
}

// The small icon on a grid of 16 units (one unit a pixel at 16 px, two at 32 px): the raspberry back of
// one card behind the cream face of another, which shows a single diamond pip.
void drawSmallIconPicture(Canvas& canvas, int size) {
    cairo_t* cr = canvas.cr;
    const double u = size / 16.0;
    pixelCard(cr, 1 * u, 1 * u, 9 * u, 12 * u, u, raspberry, wine);
    if (size >= 32) {
        // Room for the back's inner frame.
        roundedRect(cr, 3.5 * u, 3.5 * u, 4 * u, 7 * u, u);
        cairo_set_line_width(cr, u);
        setColour(cr, cream, 0.55);
        cairo_stroke(cr);
    }
    pixelCard(cr, 6 * u, 3 * u, 9 * u, 12 * u, u, cream, brownInk);
    const double cx = 10.5 * u, cy = 9 * u;
    cairo_move_to(cr, cx, cy - 3.5 * u);
    cairo_line_to(cr, cx + 2.5 * u, cy);
    cairo_line_to(cr, cx, cy + 3.5 * u);
    cairo_line_to(cr, cx - 2.5 * u, cy);
    cairo_close_path(cr);
    setColour(cr, raspberry);
    cairo_fill(cr);
}

}  // namespace

bool drawAppIcon(const ArtJob& job) {
    bool ok = true;
    {
        // The scalable icon: cairo writes the same paths as SVG (no time stamps, stable ids).
        const std::string path = job.outDir + "/tavimo.svg";
        Canvas canvas;
        canvas.width = canvas.height = 512;
        canvas.surface = cairo_svg_surface_create(path.c_str(), 512, 512);
        cairo_svg_surface_set_document_unit(canvas.surface, CAIRO_SVG_UNIT_PX);
        canvas.cr = cairo_create(canvas.surface);
        ok &= drawIconPicture(canvas, 512);
        cairo_destroy(canvas.cr);
        cairo_surface_finish(canvas.surface);
        ok &= cairo_surface_status(canvas.surface) == CAIRO_STATUS_SUCCESS;
        cairo_surface_destroy(canvas.surface);
        if (!ok) std::fprintf(stderr, "artgen: cannot draw %s\n", path.c_str());
    }
    for (int size : pngSizes) {
        Canvas canvas = makeCanvas(size, size);
        if (size <= 32)
            drawSmallIconPicture(canvas, size);
        else
            ok &= drawIconPicture(canvas, size);
        char name[32];
        std::snprintf(name, sizeof name, "tavimo-%d.png", size);
        ok &= savePicture(job, canvas, name, PngKind::Rgba);
        freeCanvas(canvas);
    }
    return ok;
}
