// Card back, card shadow and the thirty card faces: rounded squares of one outline, faces with one emoji each.
#include <cmath>
#include <cstdio>

#include "art.h"
#include "emoji.h"

namespace {

// Paints cards with cairo into a square at (x, y) with side s, taking measures as fractions of s,
// so the same routines serve the 512-pixel files and the smaller cards of the panels and the
// application icon. drawCards gives each picture a fresh canvas, draws, saves and frees it, and
// carries on after a failed save while remembering the failure. A face is its ground, then a
// blurred shadow of the subject, then the subject itself, so setEmojiDirectory has to run first.
constexpr int cardPixels = 512;

// Thirty subjects that differ in shape as well as colour: animals, fruit, vehicles and things.
const char* const subjects[cardCount] = {
    "turtle",   "octopus",    "butterfly",   "snail",          "elephant",  "giraffe",    "penguin",    "tropical-fish",
    "owl",      "crab",       "lady-beetle", "spouting-whale", "banana",    "strawberry", "watermelon", "grapes",
    "cherries", "carrot",     "mushroom",    "sailboat",       "rocket",    "locomotive", "helicopter", "tractor",
    "umbrella", "teddy-bear", "rainbow",     "house",          "sunflower", "snowflake",
};

// Soft pastel halos behind the subjects, in a repeating order.
const Rgb halos[6] = {rgb255(255, 214, 214), rgb255(255, 232, 190), rgb255(214, 240, 204),
                      rgb255(204, 232, 246), rgb255(232, 218, 246), rgb255(255, 222, 236)};

// Alternates outer and inner corners, starting straight up because y grows downwards. Five points
// give ten corners 36 degrees apart. It only adds the path; the caller fills or strokes it.
void starPath(cairo_t* cr, double cx, double cy, double outer, double inner, int points) {
    for (int i = 0; i < points * 2; ++i) {
        double angle = -M_PI / 2 + i * M_PI / points;
        double r = (i % 2 == 0) ? outer : inner;
        if (i == 0)
            cairo_move_to(cr, cx + r * std::cos(angle), cy + r * std::sin(angle));
        else
            cairo_line_to(cr, cx + r * std::cos(angle), cy + r * std::sin(angle));
    }
    cairo_close_path(cr);
}

}  // namespace

// Shared by back, faces and shadow so that their corners coincide: 66.56 px on a 512 px card.
double cardRadius(double size) { return size * 0.13; }

void drawCardBack(Canvas& canvas, double x, double y, double s) {
    cairo_t* cr = canvas.cr;
    cairo_save(cr);
    // Raspberry body, lighter at the top left.
    roundedRect(cr, x, y, s, s, cardRadius(s));
    cairo_pattern_t* body = cairo_pattern_create_linear(x, y, x + s, y + s);
    addStop(body, 0, rgb255(236, 92, 104));
    addStop(body, 1, rgb255(176, 40, 74));
    cairo_set_source(cr, body);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(body);
    // The outline kept by cairo_fill_preserve becomes the clip, which cuts off lattice diamonds
    // that reach over the card's edge.
    cairo_clip(cr);

    // A quiet lattice of small diamonds.
    double step = s * 0.125;
    setColour(cr, cream, 0.16);
    for (int row = -1; row <= 9; ++row)
        for (int col = -1; col <= 9; ++col) {
            // Odd rows move half a step sideways. Row -1 does too, since -1 % 2 is -1 in C++ and
            // counts as true.
            double cx = x + (col + (row % 2 ? 0.5 : 0.0)) * step;
            double cy = y + row * step;
            double d = s * 0.028;
            cairo_move_to(cr, cx, cy - d);
            cairo_line_to(cr, cx + d, cy);
            cairo_line_to(cr, cx, cy + d);
            cairo_line_to(cr, cx - d, cy);
            cairo_close_path(cr);
        }
    cairo_fill(cr);

    // Inner frame.
    double inset = s * 0.075;
    roundedRect(cr, x + inset, y + inset, s - 2 * inset, s - 2 * inset, cardRadius(s) * 0.6);
    setColour(cr, cream, 0.9);
    cairo_set_line_width(cr, s * 0.022);
    cairo_stroke(cr);

    // Medallion with a golden star.
    double cx = x + s / 2, cy = y + s / 2;
    // Larger and lower than the disc, so it shows only as a shadow around the sides and below: it
    // reaches 0.203 s above the centre, where the disc covers 0.205 s, but 0.227 s below.
    circlePath(cr, cx, cy + s * 0.012, s * 0.215);
    setColour(cr, wine, 0.35);
    cairo_fill(cr);
    circlePath(cr, cx, cy, s * 0.205);
    cairo_pattern_t* disc = cairo_pattern_create_radial(cx - s * 0.06, cy - s * 0.08, s * 0.02, cx, cy, s * 0.21);
    addStop(disc, 0, rgb255(255, 252, 244));
    addStop(disc, 1, rgb255(250, 232, 204));
    cairo_set_source(cr, disc);
    cairo_fill(cr);
    cairo_pattern_destroy(disc);
    starPath(cr, cx, cy + s * 0.008, s * 0.14, s * 0.062, 5);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, s * 0.03);
    setColour(cr, rgb255(246, 176, 52));
    // Stroking the filled star in its own colour with round joins blunts the tips and adds half
    // the line width, taking them from 0.14 s to 0.155 s.
    cairo_fill_preserve(cr);
    cairo_stroke(cr);

    // Gentle gloss on the upper half.
    cairo_reset_clip(cr);
    // The earlier clip is gone, so the gloss needs the card outline again; cairo_restore below
    // brings back the caller's clip.
    roundedRect(cr, x, y, s, s, cardRadius(s));
    cairo_pattern_t* gloss = cairo_pattern_create_linear(x, y, x, y + s);
    addStop(gloss, 0, white, 0.16);
    addStop(gloss, 0.5, white, 0.0);
    cairo_set_source(cr, gloss);
    cairo_fill(cr);
    cairo_pattern_destroy(gloss);
    cairo_restore(cr);
}

// Needs only a cairo context and no blur, so it also works on the SVG surface of the application
// icon. The index must not be negative; it wraps over the six halos, so card 8 gets halos[2].
void drawCardFaceGround(cairo_t* cr, int index, double x, double y, double s) {
    // Warm rim and a light face.
    roundedRect(cr, x, y, s, s, cardRadius(s));
    setColour(cr, rgb255(234, 206, 164));
    cairo_fill(cr);
    double rim = s * 0.028;
    // Taking the rim off the radius keeps both corners concentric, so the rim is equally wide
    // around the bends.
    roundedRect(cr, x + rim, y + rim, s - 2 * rim, s - 2 * rim, cardRadius(s) - rim);
    cairo_pattern_t* face = cairo_pattern_create_linear(x, y, x, y + s);
    addStop(face, 0, rgb255(255, 253, 246));
    addStop(face, 1, rgb255(250, 240, 220));
    cairo_set_source(cr, face);
    cairo_fill(cr);
    cairo_pattern_destroy(face);

    // Pastel halo behind the subject.
    double cx = x + s / 2, cy = y + s / 2;
    Rgb halo = halos[index % 6];
    cairo_pattern_t* glow = cairo_pattern_create_radial(cx, cy, s * 0.05, cx, cy, s * 0.42);
    addStop(glow, 0, halo, 0.95);
    addStop(glow, 0.75, halo, 0.7);
    // Reaches zero exactly at the circle's radius, so the halo ends without a visible edge.
    addStop(glow, 1, halo, 0.0);
    cairo_set_source(cr, glow);
    circlePath(cr, cx, cy, s * 0.42);
    cairo_fill(cr);
    cairo_pattern_destroy(glow);
}

// The index must lie in 0..cardCount - 1; it is not checked here.
const char* cardSubject(int index) { return subjects[index]; }

void drawCardFace(Canvas& canvas, int index, double x, double y, double s) {
    cairo_t* cr = canvas.cr;
    cairo_save(cr);
    drawCardFaceGround(cr, index, x, y, s);
    // The subject with a soft shadow.
    double cx = x + s / 2, cy = y + s / 2;
    double iconSize = s * 0.7;
    double ix = cx - iconSize / 2, iy = cy - iconSize / 2;
    softShadow(
        canvas,
        [&](cairo_t* m) {
            // This callback paints instead of leaving a path: the icon is collected in a group and
            // laid down in one piece, and its shape becomes the shadow.
            cairo_push_group(m);
            drawIcon(m, subjects[index], ix, iy, iconSize);
            cairo_pop_group_to_source(m);
            cairo_paint(m);
        },
        s * 0.018, s * 0.012, s * 0.02, rgb255(120, 70, 40), 0.35);
    if (!drawIcon(cr, subjects[index], ix, iy, iconSize))
        std::fprintf(stderr, "artgen: emoji %s is missing\n", subjects[index]);
    cairo_restore(cr);
}

bool drawCards(const ArtJob& job) {
    bool ok = true;
    {
        Canvas canvas = makeCanvas(cardPixels, cardPixels);
        drawCardBack(canvas, 0, 0, cardPixels);
        ok &= savePicture(job, canvas, "back.png", PngKind::Rgba);
        freeCanvas(canvas);
    }
    {
        // The game draws this 3 px right and down at half opacity: a solid card outline.
        Canvas canvas = makeCanvas(cardPixels, cardPixels);
        roundedRect(canvas.cr, 0, 0, cardPixels, cardPixels, cardRadius(cardPixels));
        setColour(canvas.cr, rgb255(46, 24, 16), 0.9);
        cairo_fill(canvas.cr);
        ok &= savePicture(job, canvas, "cardshadow.png", PngKind::Rgba);
        freeCanvas(canvas);
    }
    for (int i = 0; i < cardCount; ++i) {
        Canvas canvas = makeCanvas(cardPixels, cardPixels);
        drawCardFace(canvas, i, 0, 0, cardPixels);
        char name[32];
        // File numbers start at 1 while indices start at 0: the owl, index 8, goes to tile09.png.
        std::snprintf(name, sizeof name, "tile%02d.png", i + 1);
        ok &= savePicture(job, canvas, name, PngKind::Rgba);
        freeCanvas(canvas);
    }
    return ok;
}
