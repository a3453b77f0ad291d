// Logo, mouse pointer and the screen shade.
#include <pango/pangocairo.h>

#include <cmath>
#include <vector>

#include "art.h"
#include "lettering.h"

namespace {

struct Letter {
    const char* text;
    Rgb colour;
    double lift;   // pixels up (bouncy baseline)
    double angle;  // degrees
};

// The word mark: "Tavimo" in rounded bold letters of different colours, each tilted a little, on a cream
// sticker outline so it reads over any part of the title picture.
void drawLogo(Canvas& canvas, double size, double cx, double cy, double outline) {
    const Letter letters[] = {
        {"T", rgb255(226, 66, 86), 6, -7}, {"a", rgb255(246, 138, 44), -10, 5}, {"v", rgb255(240, 186, 30), 12, -4},
        {"i", rgb255(86, 176, 88), -6, 6}, {"m", rgb255(40, 156, 170), 8, -5},  {"o", rgb255(130, 96, 204), -8, 7},
    };
    cairo_t* cr = canvas.cr;
    const double spacing = size * 0.045;
    // Letter positions from the word's own layout.
    std::vector<double> widths;
    double total = 0;
    for (const Letter& l : letters) {
        TextBox box = measureText(cr, l.text, size, true);
        widths.push_back(box.width);
        total += box.width;
    }
    total += spacing * (std::size(letters) - 1);

    auto letterPaths = [&](cairo_t* c, int only) {
        double x = cx - total / 2;
        for (size_t i = 0; i < std::size(letters); ++i) {
            double lx = x + widths[i] / 2;
            x += widths[i] + spacing;
            if (only >= 0 && static_cast<size_t>(only) != i) continue;
            // Each letter turns about a point a little above its baseline.
            double pivot = cy + size * 0.2 - letters[i].lift;
            cairo_save(c);
            cairo_translate(c, lx, pivot);
            cairo_rotate(c, letters[i].angle * M_PI / 180);
            textPathOnBaseline(c, letters[i].text, size, true, 0, size * 0.1);
            cairo_restore(c);
        }
    };

    softShadow(
        canvas,
        [&](cairo_t* m) {
            letterPaths(m, -1);
            cairo_set_line_width(m, outline);
            cairo_set_line_join(m, CAIRO_LINE_JOIN_ROUND);
            cairo_stroke_preserve(m);
        },
        size * 0.035, size * 0.01, size * 0.045, wine, 0.55);

    cairo_save(cr);
    letterPaths(cr, -1);
    cairo_set_line_width(cr, outline);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    setColour(cr, rgb255(255, 250, 238));
    cairo_stroke(cr);
    cairo_restore(cr);

    for (size_t i = 0; i < std::size(letters); ++i) {
        cairo_save(cr);
        letterPaths(cr, int(i));
        cairo_pattern_t* fill = cairo_pattern_create_linear(0, cy - size * 0.4, 0, cy + size * 0.35);
        addStop(fill, 0, mix(letters[i].colour, white, 0.28));
        addStop(fill, 1, letters[i].colour);
        cairo_set_source(cr, fill);
        cairo_fill(cr);
        cairo_pattern_destroy(fill);
        cairo_restore(cr);
    }
}

void drawPointer(Canvas& canvas) {
    // Tip at the top-left pixel: the game puts the picture's corner at the mouse position.
    auto arrow = [](cairo_t* c) {
        cairo_move_to(c, 0, 0);
        cairo_line_to(c, 0, 37);
        cairo_line_to(c, 9.5, 29);
        cairo_line_to(c, 16.5, 43);
        cairo_line_to(c, 23.5, 39.5);
        cairo_line_to(c, 16.5, 26);
        cairo_line_to(c, 28.5, 26);
        cairo_close_path(c);
    };
    softShadow(
        canvas,
        [&](cairo_t* m) {
            cairo_translate(m, 1.5, 1.5);
            arrow(m);
        },
        2.5, 2, 3, rgb255(40, 16, 24), 0.55);
    cairo_t* cr = canvas.cr;
    cairo_save(cr);
    cairo_translate(cr, 1.5, 1.5);
    arrow(cr);
    cairo_pattern_t* fill = cairo_pattern_create_linear(0, 0, 20, 40);
    addStop(fill, 0, white);
    addStop(fill, 1, rgb255(255, 236, 214));
    cairo_set_source(cr, fill);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(fill);
    cairo_set_line_width(cr, 3);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    setColour(cr, wine);
    cairo_stroke(cr);
    cairo_restore(cr);
    // Make sure the very tip is a solid pixel.
    cairo_rectangle(cr, 0, 0, 2, 2);
    setColour(cr, wine);
    cairo_fill(cr);
}

}  // namespace

bool drawSprites(const ArtJob& job) {
    bool ok = true;
    {
        Canvas canvas = makeCanvas(1500, 600);
        drawLogo(canvas, 400, 750, 290, 56);
        ok &= savePicture(job, canvas, "logo.png", PngKind::Rgba);
        freeCanvas(canvas);
    }
    {
        Canvas canvas = makeCanvas(48, 48);
        drawPointer(canvas);
        ok &= savePicture(job, canvas, "pointer.png", PngKind::Rgba);
        freeCanvas(canvas);
    }
    {
        // Stretched over the whole screen to dim the board behind the in-game panels.
        Canvas canvas = makeCanvas(16, 16);
        cairo_set_source_rgba(canvas.cr, 34 / 255.0, 16 / 255.0, 26 / 255.0, 128 / 255.0);
        cairo_paint(canvas.cr);
        ok &= savePicture(job, canvas, "shadow.png", PngKind::Rgba);
        freeCanvas(canvas);
    }
    return ok;
}
