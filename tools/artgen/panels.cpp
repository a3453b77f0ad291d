// Menu panels (main menu, in-game menu, quit, settings, help and credits) and the label canvases.
// The game draws the titles and texts onto these pictures, so text areas stay plain and light,
// titles sit on a coloured band, and the clickable icons are painted exactly in their click boxes.
#include <cmath>
#include <cstdio>

#include "art.h"
#include "screens/panel_geometry.h"

namespace {

struct Box {
    double left, top, right, bottom;
    double cx() const { return (left + right) / 2; }
    double cy() const { return (top + bottom) / 2; }
    double size() const { return std::min(right - left, bottom - top); }
};

constexpr double panelRadius = 60;

// The panel's card: drop shadow, parchment body, warm rim, and a raspberry title band whose scalloped lower
// edge ends at bandBottom.
void drawPanelBody(Canvas& canvas, double bandBottom) {
    cairo_t* cr = canvas.cr;
    const double x = 16, y = 12, w = canvas.width - 32, h = canvas.height - 44;
    softShadow(
        canvas, [&](cairo_t* m) { roundedRect(m, x, y, w, h, panelRadius); }, 14, 0, 14, rgb255(70, 28, 24), 0.4);

    // Golden rim.
    roundedRect(cr, x, y, w, h, panelRadius);
    cairo_pattern_t* rim = cairo_pattern_create_linear(0, y, 0, y + h);
    addStop(rim, 0, rgb255(250, 196, 104));
    addStop(rim, 1, rgb255(232, 150, 76));
    cairo_set_source(cr, rim);
    cairo_fill(cr);
    cairo_pattern_destroy(rim);

    // Parchment body.
    const double r = 10;
    roundedRect(cr, x + r, y + r, w - 2 * r, h - 2 * r, panelRadius - r);
    cairo_pattern_t* body = cairo_pattern_create_linear(0, y, 0, y + h);
    addStop(body, 0, rgb255(255, 250, 238));
    addStop(body, 1, rgb255(252, 238, 212));
    cairo_set_source(cr, body);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(body);

    // Title band, clipped to the body.
    cairo_save(cr);
    cairo_clip(cr);
    auto bandPath = [&](cairo_t* c) {
        const double scallop = 34;
        const int count = int(std::ceil(w / (2 * scallop))) + 1;
        const double start = canvas.width / 2.0 - count * scallop;
        cairo_move_to(c, 0, 0);
        cairo_line_to(c, canvas.width, 0);
        cairo_line_to(c, canvas.width, bandBottom - scallop * 0.4);
        for (int i = count - 1; i >= 0; --i) {
            double cx = start + (2 * i + 1) * scallop;
            cairo_arc(c, cx, bandBottom - scallop * 0.4, scallop, 0, M_PI * 0.999);
        }
        cairo_line_to(c, 0, bandBottom - scallop * 0.4);
        cairo_close_path(c);
    };
    softShadow(canvas, bandPath, 8, 0, 6, rgb255(120, 40, 40), 0.25);
    bandPath(cr);
    cairo_pattern_t* band = cairo_pattern_create_linear(0, y, 0, bandBottom);
    addStop(band, 0, rgb255(240, 96, 104));
    addStop(band, 1, rgb255(208, 56, 82));
    cairo_set_source(cr, band);
    cairo_fill(cr);
    cairo_pattern_destroy(band);
    // A lighter line just inside the band's top for a soft sheen.
    cairo_restore(cr);

    // Fine inner line along the rim.
    roundedRect(cr, x + r + 7, y + r + 7, w - 2 * r - 14, h - 2 * r - 14, panelRadius - r - 7);
    setColour(cr, white, 0.45);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
}

// Small star used as an ornament.
void ornamentStar(cairo_t* cr, double cx, double cy, double r, Rgb colour, double alpha) {
    for (int i = 0; i < 10; ++i) {
        double angle = -M_PI / 2 + i * M_PI / 5;
        double radius = (i % 2 == 0) ? r : r * 0.45;
        double px = cx + radius * std::cos(angle), py = cy + radius * std::sin(angle);
        if (i == 0)
            cairo_move_to(cr, px, py);
        else
            cairo_line_to(cr, px, py);
    }
    cairo_close_path(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, r * 0.25);
    setColour(cr, colour, alpha);
    cairo_fill_preserve(cr);
    cairo_stroke(cr);
}

// A quiet divider between text rows: a fading line with a small diamond in the middle.
void divider(cairo_t* cr, double cx, double y, double halfWidth) {
    cairo_pattern_t* line = cairo_pattern_create_linear(cx - halfWidth, 0, cx + halfWidth, 0);
    addStop(line, 0, rgb255(214, 150, 96), 0);
    addStop(line, 0.5, rgb255(214, 150, 96), 0.55);
    addStop(line, 1, rgb255(214, 150, 96), 0);
    cairo_set_source(cr, line);
    cairo_rectangle(cr, cx - halfWidth, y - 1.5, 2 * halfWidth, 3);
    cairo_fill(cr);
    cairo_pattern_destroy(line);
    cairo_move_to(cr, cx, y - 9);
    cairo_line_to(cr, cx + 9, y);
    cairo_line_to(cr, cx, y + 9);
    cairo_line_to(cr, cx - 9, y);
    cairo_close_path(cr);
    setColour(cr, rgb255(236, 132, 96), 0.8);
    cairo_fill(cr);
}

// A round badge with a white ring and a soft shadow, filling the click box.
void badge(Canvas& canvas, const Box& box, Rgb light, Rgb dark) {
    cairo_t* cr = canvas.cr;
    const double r = box.size() / 2 - 2;
    softShadow(
        canvas, [&](cairo_t* m) { circlePath(m, box.cx(), box.cy(), r); }, 5, 0, 5, rgb255(90, 30, 30), 0.45);
    circlePath(cr, box.cx(), box.cy(), r);
    setColour(cr, white);
    cairo_fill(cr);
    circlePath(cr, box.cx(), box.cy(), r - 6);
    cairo_pattern_t* fill = cairo_pattern_create_linear(0, box.cy() - r, 0, box.cy() + r);
    addStop(fill, 0, light);
    addStop(fill, 1, dark);
    cairo_set_source(cr, fill);
    cairo_fill(cr);
    cairo_pattern_destroy(fill);
    // Gloss on the upper half.
    cairo_save(cr);
    circlePath(cr, box.cx(), box.cy(), r - 6);
    cairo_clip(cr);
    cairo_pattern_t* gloss = cairo_pattern_create_linear(0, box.cy() - r, 0, box.cy());
    addStop(gloss, 0, white, 0.3);
    addStop(gloss, 1, white, 0.0);
    cairo_set_source(cr, gloss);
    cairo_paint(cr);
    cairo_pattern_destroy(gloss);
    cairo_restore(cr);
}

void glyphStroke(cairo_t* cr, Rgb colour, double width) {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, width);
    setColour(cr, colour);
    cairo_stroke(cr);
}

void tickIcon(Canvas& canvas, const Box& box) {
    badge(canvas, box, rgb255(128, 206, 112), rgb255(56, 150, 78));
    cairo_t* cr = canvas.cr;
    const double s = box.size();
    cairo_move_to(cr, box.cx() - 0.22 * s, box.cy() + 0.01 * s);
    cairo_line_to(cr, box.cx() - 0.06 * s, box.cy() + 0.17 * s);
    cairo_line_to(cr, box.cx() + 0.23 * s, box.cy() - 0.15 * s);
    glyphStroke(cr, white, 0.12 * s);
}

void crossIcon(Canvas& canvas, const Box& box, Rgb mark, bool lightBadge) {
    if (lightBadge)
        badge(canvas, box, rgb255(255, 252, 244), rgb255(250, 228, 200));
    else
        badge(canvas, box, rgb255(242, 100, 112), rgb255(196, 44, 72));
    cairo_t* cr = canvas.cr;
    const double s = box.size(), d = 0.17 * s;
    cairo_move_to(cr, box.cx() - d, box.cy() - d);
    cairo_line_to(cr, box.cx() + d, box.cy() + d);
    cairo_move_to(cr, box.cx() + d, box.cy() - d);
    cairo_line_to(cr, box.cx() - d, box.cy() + d);
    glyphStroke(cr, mark, 0.12 * s);
}

void backIcon(Canvas& canvas, const Box& box) {
    badge(canvas, box, rgb255(255, 182, 84), rgb255(236, 122, 44));
    cairo_t* cr = canvas.cr;
    const double s = box.size();
    const double cx = box.cx(), cy = box.cy();
    // An arrow pointing left: shaft and head.
    cairo_move_to(cr, cx + 0.22 * s, cy);
    cairo_line_to(cr, cx - 0.18 * s, cy);
    cairo_move_to(cr, cx - 0.03 * s, cy - 0.16 * s);
    cairo_line_to(cr, cx - 0.2 * s, cy);
    cairo_line_to(cr, cx - 0.03 * s, cy + 0.16 * s);
    glyphStroke(cr, white, 0.12 * s);
}

// Three small cards in a fan: a back between two faces.
void cardFan(Canvas& canvas, double cx, double cy, double size, int leftFace, int rightFace) {
    cairo_t* cr = canvas.cr;
    struct Placed {
        double dx, dy, angle;
        int face;
    };
    const Placed cards[] = {{-0.62, 0.08, -14, leftFace}, {0.62, 0.08, 14, rightFace}, {0, 0, 0, -1}};
    for (const Placed& p : cards) {
        double x = cx + p.dx * size, y = cy + p.dy * size;
        softShadow(
            canvas,
            [&](cairo_t* m) {
                cairo_translate(m, x, y);
                cairo_rotate(m, p.angle * M_PI / 180);
                roundedRect(m, -size / 2, -size / 2, size, size, cardRadius(size));
            },
            size * 0.05, size * 0.02, size * 0.05, rgb255(90, 40, 30), 0.35);
        Canvas card = makeCanvas(int(std::ceil(size)), int(std::ceil(size)));
        if (p.face < 0)
            drawCardBack(card, 0, 0, size);
        else
            drawCardFace(card, p.face, 0, 0, size);
        cairo_save(cr);
        cairo_translate(cr, x, y);
        cairo_rotate(cr, p.angle * M_PI / 180);
        cairo_set_source_surface(cr, card.surface, -size / 2, -size / 2);
        cairo_paint(cr);
        cairo_restore(cr);
        freeCanvas(card);
    }
}

bool saveSmall(const ArtJob& job, const Canvas& canvas, const std::string& name) {
    // Panels must stay under 200 KiB: full colour when it fits, otherwise a 256-colour palette with alpha.
    const long limit = 204800;
    if (!savePicture(job, canvas, name, PngKind::Rgba, 9)) return false;
    FILE* file = std::fopen((job.outDir + "/" + name).c_str(), "rb");
    if (!file) return false;
    std::fseek(file, 0, SEEK_END);
    long size = std::ftell(file);
    std::fclose(file);
    if (size <= limit) return true;
    std::printf("artgen: %s is over 200 KiB in full colour, writing it with a palette\n", name.c_str());
    return savePicture(job, canvas, name, PngKind::Palette, 9);
}

}  // namespace

// The panels' sizes and icon boxes are the game's own (screens/panel_geometry.h).
Canvas makeCanvas(panelGeometry::Size size) { return makeCanvas(static_cast<int>(size.width), static_cast<int>(size.height)); }
Box boxOf(const panelGeometry::Box& b) {
    return Box{static_cast<double>(b.left), static_cast<double>(b.top), static_cast<double>(b.right),
               static_cast<double>(b.bottom)};
}

bool drawPanels(const ArtJob& job) {
    using namespace panelGeometry;
    bool ok = true;

    {  // Main menu: title on y 117, labels at 260, 460, 660, 860, 1060.
        Canvas c = makeCanvas(mainMenuSize);
        drawPanelBody(c, 222);
        for (double y : {405.0, 605.0, 805.0, 1005.0}) divider(c.cr, c.width / 2.0, y, 300);
        cardFan(c, c.width / 2.0, 1272, 118, 8, 21);
        ok &= saveSmall(job, c, "mainmenu.png");
        freeCanvas(c);
    }
    {  // In-game menu and finished screen: title on y 117, labels at 360, 520, 680.
        Canvas c = makeCanvas(inGameMenuSize);
        drawPanelBody(c, 212);
        for (double y : {485.0, 645.0}) divider(c.cr, c.width / 2.0, y, 260);
        cardFan(c, c.width / 2.0, 910, 120, 25, 2);
        ok &= saveSmall(job, c, "ingamemenu.png");
        freeCanvas(c);
    }
    {  // Quit confirmation: title on y 108, question from y 276, confirm and cancel icons.
        Canvas c = makeCanvas(quitSize);
        drawPanelBody(c, 204);
        tickIcon(c, boxOf(quitConfirmIcon));
        crossIcon(c, boxOf(quitCancelIcon), white, false);
        ok &= saveSmall(job, c, "quit.png");
        freeCanvas(c);
    }
    {  // Settings: title on y 115, rows at 280..680, apply and back icons.
        Canvas c = makeCanvas(settingsSize);
        drawPanelBody(c, 212);
        for (double y : {367.0, 467.0, 567.0, 667.0}) divider(c.cr, c.width / 2.0, y, 420);
        tickIcon(c, boxOf(settingsApplyIcon));
        backIcon(c, boxOf(settingsBackIcon));
        ok &= saveSmall(job, c, "settings.png");
        freeCanvas(c);
    }
    {  // Help and credits: title on y 116-118, text column 90..1182 from y 284, close icon at the top right.
        Canvas c = makeCanvas(readingSize);
        drawPanelBody(c, 214);
        crossIcon(c, boxOf(readingCloseIcon), raspberry, true);
        for (double x : {436.0, 636.0, 836.0}) ornamentStar(c.cr, x, 1460, 14, rgb255(240, 160, 90), 0.55);
        ok &= saveSmall(job, c, "credits.png");
        freeCanvas(c);
    }
    {  // Label canvases: transparent, so labels of any length sit cleanly on the panels.
        Canvas c = makeCanvas(menuLabelSize);
        ok &= savePicture(job, c, "menu_template.png", PngKind::Rgba);
        freeCanvas(c);
        Canvas r = makeCanvas(settingsRowSize);
        ok &= savePicture(job, r, "settings_template.png", PngKind::Rgba);
        freeCanvas(r);
    }
    return ok;
}
