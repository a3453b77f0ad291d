// Full-screen pictures of one aspect variant: the title scene, the studio splash and the card table.
#include <cmath>
#include <cstdio>

#include "art.h"
#include "emoji.h"
#include "lettering.h"

namespace {

// Paints three pictures for one named screen shape and saves each under a name ending in that
// variant. The variant's pixel size is looked up first, then each scene gets a fresh canvas, is
// painted from back to front and is freed before the next begins. Lengths are derived from the
// canvas height, mostly through a unit of 1/1080 of it, so things keep their size relative to the
// height while a wider shape just shows more at the sides. Later shapes cover earlier ones, so the
// order of the drawing calls is part of the picture.
struct VariantSize {
    const char* name;
    int width, height;
};

// Each variant at its true shape; wide enough for sharp pictures on large screens within the 4 MiB limit.
const VariantSize variantSizes[] = {
    {"3x2", 2880, 1920}, {"4x3", 2560, 1920}, {"5x4", 2400, 1920}, {"16x9", 3840, 2160}, {"16x10", 3072, 1920},
};

// A soft cloud made of overlapping circles, centred on (cx, cy) with width w.
void cloudPath(cairo_t* cr, double cx, double cy, double w) {
    // Each row is x offset, y offset and radius as fractions of w. The rounded bar added below
    // them gives the cloud a flatter base.
    const double parts[][3] = {
        {-0.32, 0.06, 0.2}, {-0.12, -0.08, 0.27}, {0.14, -0.04, 0.24}, {0.34, 0.08, 0.17}, {0.0, 0.1, 0.22}};
    for (const auto& p : parts) circlePath(cr, cx + p[0] * w, cy + p[1] * w, p[2] * w);
    roundedRect(cr, cx - 0.45 * w, cy + 0.02 * w, 0.9 * w, 0.22 * w, 0.11 * w);
}

void drawCloud(Canvas& canvas, double cx, double cy, double w, double u) {
    cairo_t* cr = canvas.cr;
    cairo_save(cr);
    // The cloud is painted into a group first and then laid down as a whole at 92 percent, so the
    // sky shines through evenly.
    cairo_push_group(cr);
    cloudPath(cr, cx, cy, w);
    // With the winding rule the overlapping circles fill as one shape; the even-odd rule would
    // leave holes where two overlap.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_pattern_t* fill = cairo_pattern_create_linear(0, cy - 0.3 * w, 0, cy + 0.25 * w);
    addStop(fill, 0, white);
    addStop(fill, 1, rgb255(244, 240, 250));
    cairo_set_source(cr, fill);
    cairo_fill(cr);
    cairo_pattern_destroy(fill);
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, 0.92);
    cairo_restore(cr);
    (void)u;
}

// A band of rolling hills whose top follows a sum of gentle waves.
void hillPath(cairo_t* cr, double w, double h, double base, double amplitude, double phase, double waves) {
    cairo_move_to(cr, 0, h);
    for (int i = 0; i <= 200; ++i) {
        double x = w * i / 200.0;
        double t = x / w * waves * 2 * M_PI;
        // The weights 0.65 and 0.35 add up to 1, so the top stays within base plus or minus
        // amplitude. The factor 2.3 is not whole, which keeps the hills from repeating with each
        // wave.
        double y = base - amplitude * (0.65 * std::sin(t + phase) + 0.35 * std::sin(2.3 * t + phase * 1.7));
        cairo_line_to(cr, x, y);
    }
    cairo_line_to(cr, w, h);
    cairo_close_path(cr);
}

// The gradient begins at base - amplitude, the highest point the hill can reach, and ends at the
// bottom of the picture.
void fillHill(cairo_t* cr, double w, double h, double base, double amplitude, double phase, double waves, Rgb top,
              Rgb bottom) {
    hillPath(cr, w, h, base, amplitude, phase, waves);
    cairo_pattern_t* fill = cairo_pattern_create_linear(0, base - amplitude, 0, h);
    addStop(fill, 0, top);
    addStop(fill, 1, bottom);
    cairo_set_source(cr, fill);
    cairo_fill(cr);
    cairo_pattern_destroy(fill);
}

// One card lying tilted in the scene, with a soft shadow.
void floatingCard(Canvas& canvas, int face, double cx, double cy, double size, double degrees) {
    cairo_t* cr = canvas.cr;
    softShadow(
        canvas,
        [&](cairo_t* m) {
            // The outline takes the same shift and turn as the card below; if one is changed, the
            // other must follow, or the shadow no longer fits.
            cairo_translate(m, cx, cy);
            cairo_rotate(m, degrees * M_PI / 180);
            roundedRect(m, -size / 2, -size / 2, size, size, cardRadius(size));
        },
        size * 0.06, size * 0.03, size * 0.06, rgb255(60, 40, 60), 0.35);
    cairo_save(cr);
    // Shifting to the centre, turning and then stepping back by half the size makes the card turn
    // about its middle. In another order it would swing around a corner or the picture's origin.
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, degrees * M_PI / 180);
    cairo_translate(cr, -size / 2, -size / 2);
    // The card is drawn upright on its own canvas, then laid into the scene turned.
    Canvas cardCanvas = makeCanvas(int(std::ceil(size)), int(std::ceil(size)));
    // A negative face asks for the back. The canvas size is rounded up, so a size of 337.8 gets
    // 338 px and no edge is cut off.
    if (face < 0)
        drawCardBack(cardCanvas, 0, 0, size);
    else
        drawCardFace(cardCanvas, face, 0, 0, size);
    cairo_set_source_surface(cr, cardCanvas.surface, 0, 0);
    cairo_paint(cr);
    freeCanvas(cardCanvas);
    cairo_restore(cr);
}

void drawTitleScene(Canvas& canvas) {
    cairo_t* cr = canvas.cr;
    // The unit u is one pixel of a picture 1080 high. At 2160 it is 2, so a cloud of 300 * u is
    // 600 px wide.
    const double w = canvas.width, h = canvas.height, u = h / 1080.0;

    // Morning sky fading to a warm horizon.
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, h);
    // Below the last stop at 0.78 the gradient keeps its colour, so the sky stays warm down to
    // where the hills cover it.
    addStop(sky, 0, rgb255(122, 196, 228));
    addStop(sky, 0.5, rgb255(186, 226, 238));
    addStop(sky, 0.78, rgb255(255, 236, 208));
    cairo_set_source(cr, sky);
    cairo_paint(cr);
    cairo_pattern_destroy(sky);

    // A broad soft glow behind the logo keeps the centre calm and bright.
    cairo_pattern_t* glow = cairo_pattern_create_radial(w / 2, h * 0.34, 0, w / 2, h * 0.34, h * 0.62);
    addStop(glow, 0, rgb255(255, 250, 232), 0.85);
    addStop(glow, 0.55, rgb255(255, 246, 226), 0.3);
    addStop(glow, 1, rgb255(255, 246, 226), 0.0);
    cairo_set_source(cr, glow);
    cairo_paint(cr);
    cairo_pattern_destroy(glow);

    // Clouds along the sides.
    drawCloud(canvas, w * 0.12, h * 0.16, 300 * u, u);
    drawCloud(canvas, w * 0.86, h * 0.11, 360 * u, u);
    drawCloud(canvas, w * 0.95, h * 0.36, 220 * u, u);
    drawCloud(canvas, w * 0.03, h * 0.42, 240 * u, u);

    // Rolling hills, far to near.
    fillHill(cr, w, h, h * 0.74, 40 * u, 0.6, w / (900 * u), rgb255(178, 220, 168), rgb255(160, 208, 150));
    fillHill(cr, w, h, h * 0.82, 46 * u, 2.2, w / (1200 * u), rgb255(132, 198, 122), rgb255(112, 182, 106));
    fillHill(cr, w, h, h * 0.92, 36 * u, 4.1, w / (1500 * u), rgb255(98, 172, 96), rgb255(80, 152, 84));

    // Little flowers scattered on the near hill, away from the centre.
    Random random(7);
    const Rgb petals[] = {rgb255(255, 255, 255), rgb255(255, 206, 84), rgb255(255, 150, 170), rgb255(200, 170, 255)};
    for (int i = 0; i < 70; ++i) {
        double x = random.uniform(0, w);
        // Leaves the middle 40 percent of the width free, from 1152 to 2688 at 3840 px, so fewer
        // than 70 flowers may appear.
        if (std::fabs(x - w / 2) < w * 0.2) continue;
        double y = random.uniform(h * 0.9, h * 0.99);
        double r = random.uniform(5, 9) * u;
        Rgb colour = petals[random.next() % 4];
        // The petals form one path and are filled once; filled singly, their overlaps would show
        // at 95 percent opacity.
        for (int p = 0; p < 5; ++p) {
            double a = p * 2 * M_PI / 5;
            circlePath(cr, x + std::cos(a) * r, y + std::sin(a) * r, r * 0.75);
        }
        setColour(cr, colour, 0.95);
        cairo_fill(cr);
        circlePath(cr, x, y, r * 0.6);
        setColour(cr, rgb255(246, 170, 40));
        cairo_fill(cr);
    }

    // Cards drifting down both sides of the sky (x as a fraction of the width from the centre).
    struct Drift {
        double x, y, size, angle;
        int face;  // -1 for a card back
    };
    const Drift drifts[] = {
        {-0.33, 0.30, 190, -14, -1}, {-0.41, 0.60, 170, 10, 7}, {-0.25, 0.72, 150, -6, 12},
        {0.33, 0.32, 180, 12, 0},    {0.41, 0.62, 165, -9, -1}, {0.26, 0.74, 150, 7, 20},
    };
    // For the first card at 3840x2160 the centre is 3840 * 0.17 = 652.8 and 2160 * 0.30 = 648,
    // with a size of 380 px.
    for (const Drift& d : drifts) floatingCard(canvas, d.face, w * (0.5 + d.x), h * d.y, d.size * u, d.angle);
}

void drawStudioSplash(Canvas& canvas, const ArtJob& job) {
    cairo_t* cr = canvas.cr;
    const double w = canvas.width, h = canvas.height;

    // The radius is larger than the distance to the farthest corner, so the gradient runs on to
    // the edges without a visible ring.
    cairo_pattern_t* back = cairo_pattern_create_radial(w / 2, h * 0.45, 0, w / 2, h * 0.45, std::hypot(w, h) * 0.6);
    addStop(back, 0, rgb255(255, 251, 242));
    addStop(back, 1, rgb255(246, 222, 194));
    cairo_set_source(cr, back);
    cairo_paint(cr);
    cairo_pattern_destroy(back);

    const std::string mark = job.artDir + "/quellora-mark.svg";
    double size = h * 0.3;
    double mx = w / 2 - size / 2, my = h * 0.40 - size / 2;
    softShadow(
        canvas,
        [&](cairo_t* m) {
            cairo_push_group(m);
            drawSvgFile(m, mark, mx, my, size, size);
            cairo_pop_group_to_source(m);
            cairo_paint(m);
        },
        h * 0.012, 0, h * 0.012, wine, 0.3);
    // A mark that cannot be drawn is reported here, but the splash goes on with the lettering and
    // does not pass the failure to its caller.
    if (!drawSvgFile(cr, mark, mx, my, size, size)) std::fprintf(stderr, "artgen: cannot draw %s\n", mark.c_str());

    double textSize = h * 0.15;
    double baseline = h * 0.73;
    softShadow(
        canvas,
        [&](cairo_t* m) { textPathOnBaseline(m, "Quellora", textSize, true, w / 2, baseline, textSize * 0.01); },
        h * 0.006, h * 0.004, h * 0.008, wine, 0.25);
    // The path is built again with the same values as in the shadow, so lettering and shadow line
    // up. It is then filled with a gradient that turns to wine at the baseline.
    textPathOnBaseline(cr, "Quellora", textSize, true, w / 2, baseline, textSize * 0.01);
    cairo_pattern_t* ink = cairo_pattern_create_linear(0, baseline - textSize * 0.6, 0, baseline);
    addStop(ink, 0, rgb255(206, 60, 86));
    addStop(ink, 1, wine);
    cairo_set_source(cr, ink);
    cairo_fill(cr);
    cairo_pattern_destroy(ink);
}

void drawTable(Canvas& canvas) {
    cairo_t* cr = canvas.cr;
    const double w = canvas.width, h = canvas.height, u = h / 1080.0;

    // Soft sage felt, a little lighter in the middle.
    cairo_pattern_t* felt = cairo_pattern_create_radial(w / 2, h / 2, 0, w / 2, h / 2, std::hypot(w, h) / 2);
    addStop(felt, 0, rgb255(112, 166, 150));
    addStop(felt, 1, rgb255(78, 128, 116));
    cairo_set_source(cr, felt);
    cairo_paint(cr);
    cairo_pattern_destroy(felt);

    // A faint woven lattice.
    double step = 64 * u;
    cairo_set_line_width(cr, 3 * u);
    setColour(cr, white, 0.035);
    // Each step adds one diagonal to the right and one to the left. Starting at -h and running to
    // w + h lets lines that begin outside the picture reach the lower corners.
    for (double x = -h; x < w + h; x += step) {
        cairo_move_to(cr, x, 0);
        cairo_line_to(cr, x + h, h);
        cairo_move_to(cr, x, 0);
        cairo_line_to(cr, x - h, h);
    }
    // One stroke for the whole lattice keeps the crossings as faint as the lines; separate strokes
    // would add up there.
    cairo_stroke(cr);

    // Stitched seam near the edge.
    double inset = 16 * u;
    roundedRect(cr, inset, inset, w - 2 * inset, h - 2 * inset, 40 * u);
    double dashes[] = {18 * u, 12 * u};
    cairo_set_dash(cr, dashes, 2, 0);
    cairo_set_line_width(cr, 3 * u);
    setColour(cr, rgb255(236, 246, 226), 0.22);
    cairo_stroke(cr);
    // The dash pattern stays in the context until it is cleared, so later strokes would be dashed
    // as well.
    cairo_set_dash(cr, nullptr, 0, 0);

    // Darker corners.
    cairo_pattern_t* vignette = cairo_pattern_create_radial(w / 2, h / 2, h * 0.45, w / 2, h / 2, std::hypot(w, h) / 2);
    addStop(vignette, 0, rgb255(20, 40, 36), 0.0);
    addStop(vignette, 1, rgb255(20, 40, 36), 0.22);
    cairo_set_source(cr, vignette);
    cairo_paint(cr);
    cairo_pattern_destroy(vignette);
}

}  // namespace

bool drawScenes(const ArtJob& job, const std::string& variant) {
    const VariantSize* size = nullptr;
    // The loop takes references because size keeps a pointer to the entry; a copy would be gone
    // after its turn. An unknown name leaves the pointer null, and the function returns before
    // anything is drawn.
    for (const VariantSize& v : variantSizes)
        if (variant == v.name) size = &v;
    if (!size) {
        std::fprintf(stderr, "artgen: unknown variant %s\n", variant.c_str());
        return false;
    }
    bool ok = true;
    {
        // Freeing each canvas before the next is made keeps one full-size scene in memory at a
        // time.
        Canvas canvas = makeCanvas(size->width, size->height);
        drawTitleScene(canvas);
        ok &= savePicture(job, canvas, "title_" + variant + ".png", PngKind::Rgb);
        freeCanvas(canvas);
    }
    {
        Canvas canvas = makeCanvas(size->width, size->height);
        drawStudioSplash(canvas, job);
        ok &= savePicture(job, canvas, "quellora_" + variant + ".png", PngKind::Rgb);
        freeCanvas(canvas);
    }
    {
        Canvas canvas = makeCanvas(size->width, size->height);
        drawTable(canvas);
        ok &= savePicture(job, canvas, "03_" + variant + ".png", PngKind::Rgb);
        freeCanvas(canvas);
    }
    return ok;
}
