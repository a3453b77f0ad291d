// Preview sheets for the artist (not part of the pack): the panels with English texts placed where the game
// draws them (Baloo 2 at 96 dpi), the title screen with logo and main menu, and a dealt board at 1920x1080.
#include <pango/pangocairo.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "art.h"
#include "base/version.h"

namespace {

// Composes preview pictures from PNGs that already lie in the job's output folder and saves them
// there too. Most sheets go through one helper that loads a panel, lets a callback write texts
// over it and saves the result; the title screen and the board are put together by hand from
// several pictures. The order matters: the main menu sheet is written first and read back as a
// file for the title screen. The title background, table, logo and card pictures must also have
// been drawn before. Results are gathered in one flag, so a failed save does not stop the later
// sheets.
cairo_surface_t* load(const ArtJob& job, const std::string& name) {
    return cairo_image_surface_create_from_png((job.outDir + "/" + name).c_str());
}

// Points become pixels at 96 dpi, and the absolute size is given in Pango units: 60 points are 80
// px, passed as 80 * PANGO_SCALE. The layout copies the font description, which can therefore be
// freed at once. The caller owns the returned layout and must unref it.
PangoLayout* gameText(cairo_t* cr, const std::string& text, double points, bool bold) {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_new();
    pango_font_description_set_family(font, "Baloo 2");
    pango_font_description_set_weight(font, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_absolute_size(font, points * 96.0 / 72.0 * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    pango_layout_set_text(layout, text.c_str(), -1);
    return layout;
}

// Gives the logical size in whole pixels, line height included, not the extent of the ink. It
// builds its layout with the same function as drawAt, so a width measured here fits the text drawn
// there as long as points and weight agree.
void textSize(cairo_t* cr, const std::string& text, double points, bool bold, double& w, double& h) {
    PangoLayout* layout = gameText(cr, text, points, bold);
    int pw, ph;
    pango_layout_get_pixel_size(layout, &pw, &ph);
    w = pw;
    h = ph;
    g_object_unref(layout);
}

// The point (x, y) is the top left corner of the layout, not the baseline.
void drawAt(cairo_t* cr, const std::string& text, double points, bool bold, double x, double y, Rgb colour) {
    PangoLayout* layout = gameText(cr, text, points, bold);
    cairo_move_to(cr, x, y);
    setColour(cr, colour);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
}

// Writes the title twice, centred on the width: first a dark copy 10 px to the right, then the
// white one over it. The values s and t are the vertical middles of the two copies, so 127 and 117
// put the shadow 10 px lower.
void banner(cairo_t* cr, double width, const std::string& title, double points, double s, double t) {
    double w, h;
    textSize(cr, title, points, false, w, h);
    drawAt(cr, title, points, false, width / 2 - w / 2 + 10, s - h / 2, wine);
    drawAt(cr, title, points, false, width / 2 - w / 2, t - h / 2, white);
}

// A label sprite: text from the top of a strip of the given height, clipped to it.
void label(cairo_t* cr, const std::string& text, double points, double cx, double y, double stripHeight, Rgb colour) {
    double w, h;
    textSize(cr, text, points, true, w, h);
    // A clip can only shrink, so it has to be undone before the next label. Otherwise the second
    // strip would be cut with the first, and as the strips do not overlap, nothing more would
    // show.
    cairo_save(cr);
    cairo_rectangle(cr, 0, y, 4000, stripHeight);
    cairo_clip(cr);
    drawAt(cr, text, points, true, cx - w / 2, y, colour);
    cairo_restore(cr);
}

// The edges are moved in by half a pixel so that the 1 px line covers whole pixels instead of
// smearing over two. For l = 132 and r = 232 the line runs from 132.5 to 231.5 and its outer edges
// lie exactly on 132 and 232.
void outlineBox(cairo_t* cr, double l, double t, double r, double b) {
    cairo_rectangle(cr, l + 0.5, t + 0.5, r - l - 1, b - t - 1);
    cairo_set_source_rgba(cr, 0, 0.6, 1, 0.8);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

bool panelPreview(const ArtJob& job, const std::string& picture, const std::string& out,
                  const std::function<void(cairo_t*, double)>& texts) {
    cairo_surface_t* panel = load(job, picture);
    int w = cairo_image_surface_get_width(panel), h = cairo_image_surface_get_height(panel);
    Canvas c = makeCanvas(w, h);
    // A flat ground goes under the panel, so its transparent parts show this colour in the sheet.
    cairo_set_source_rgb(c.cr, 0.45, 0.55, 0.5);
    cairo_paint(c.cr);
    cairo_set_source_surface(c.cr, panel, 0, 0);
    cairo_paint(c.cr);
    texts(c.cr, w);
    bool ok = savePicture(job, c, out, PngKind::Rgb);
    freeCanvas(c);
    cairo_surface_destroy(panel);
    return ok;
}

}  // namespace

bool drawPreviews(const ArtJob& job) {
    bool ok = true;
    const Rgb hover = rgb255(219, 63, 81);
    // The &= evaluates its right side even when ok is already false, unlike &&, so each sheet is
    // still attempted.
    ok &= panelPreview(job, "mainmenu.png", "preview-mainmenu.png", [&](cairo_t* cr, double w) {
        banner(cr, w, "Main Menu", 130, 127, 117);
        const char* labels[] = {"Start Game", "Settings", "How to Play", "Credits", "Quit"};
        // Strips start at 260, 460, 660, 860 and 1060. The second entry takes the hover colour to
        // show that state beside the normal one.
        for (int i = 0; i < 5; ++i) label(cr, labels[i], 60, 515, 260 + 200 * i, 90, i == 1 ? hover : brownInk);
    });
    ok &= panelPreview(job, "ingamemenu.png", "preview-finished.png", [&](cairo_t* cr, double w) {
        banner(cr, w, "Well Done!", 80, 127, 117);
        double tw, th;
        textSize(cr, "Your time: 03:41", 60, true, tw, th);
        drawAt(cr, "Your time: 03:41", 60, true, 515 - tw / 2, 360, hover);
        label(cr, "Play Again", 60, 515, 520, 90, brownInk);
        label(cr, "Main Menu", 60, 515, 680, 90, brownInk);
    });
    ok &= panelPreview(job, "quit.png", "preview-quit.png", [&](cairo_t* cr, double w) {
        banner(cr, w, "Quit", 80, 118, 108);
        double tw, th;
        // Each line is measured for itself because both are centred on x = 511 and differ in
        // width.
        textSize(cr, "Do you really want", 60, true, tw, th);
        drawAt(cr, "Do you really want", 60, true, 511 - tw / 2, 276, brownInk);
        textSize(cr, "to quit?", 60, true, tw, th);
        drawAt(cr, "to quit?", 60, true, 511 - tw / 2, 356, brownInk);
        outlineBox(cr, 132, 826, 232, 924);
        outlineBox(cr, 794, 826, 890, 924);
    });
    ok &= panelPreview(job, "settings.png", "preview-settings.png", [&](cairo_t* cr, double w) {
        banner(cr, w, "Settings", 80, 125, 115);
        const char* rows[][2] = {{"Language", "ENGLISH"},
                                 {"Music", "On"},
                                 {"Sound Effects", "Off"},
                                 {"Screen Mode", "Windowed"},
                                 {"Resolution", "1920x1080"}};
        for (int i = 0; i < 5; ++i) {
            double y = 280 + 100 * i;
            cairo_save(cr);
            // One clip serves both texts of a row. At 46 points the font is about 61 px, and the
            // strip is 65 px high.
            cairo_rectangle(cr, 0, y, w, 65);
            cairo_clip(cr);
            drawAt(cr, rows[i][0], 46, true, 90, y, i == 2 ? hover : brownInk);
            double tw, th;
            textSize(cr, rows[i][1], 46, true, tw, th);
            // Values are right-aligned: subtracting the measured width makes each end at x = 1172.
            drawAt(cr, rows[i][1], 46, true, 1172 - tw, y, i == 2 ? hover : brownInk);
            cairo_restore(cr);
        }
        outlineBox(cr, 94, 830, 192, 928);
        outlineBox(cr, 1066, 830, 1162, 928);
    });
    ok &= panelPreview(job, "credits.png", "preview-credits.png", [&](cairo_t* cr, double w) {
        banner(cr, w, "Credits", 80, 126, 116);
        // The number is the top of the line. Lines of a group are 55 px apart, and a new group
        // starts after 110 px, which leaves one line empty.
        const std::vector<std::pair<int, std::string>> lines = {
            {284, productLine},
            {339, "Code & Design"},
            {394, "The Tavimo team"},
            {504, "(c) 2024 Vostrand Ltd."},
            {559, "Quellora"},
            {614, "Vostrand Ltd."},
            {669, "www.quellora.example"},
            {779, "Graphics"},
            {834, "Fluent Emoji by Microsoft, github.com/microsoft"},
            {944, "Music"},
            {999, "The Tavimo team"},
            {1109, "Sound Effects"},
            {1164, "The Tavimo team"},
            {1274, "Font"},
            {1329, "Baloo 2 by Ek Type, www.ektype.in"}};
        for (const auto& [y, text] : lines) {
            double tw, th;
            textSize(cr, text, 35, true, tw, th);
            drawAt(cr, text, 35, true, w / 2 - tw / 2, y, brownInk);
        }
        outlineBox(cr, 1138, 100, 1254, 220);
    });

    // Title screen at 1920x1080: logo half the screen wide in the middle, main menu resting at the bottom.
    {
        cairo_surface_t* title = load(job, "title_16x9.png");
        cairo_surface_t* logo = load(job, "logo.png");
        // Reads back the sheet saved at the top of this function, so the menu appears here with
        // its texts.
        cairo_surface_t* menu = load(job, "preview-mainmenu.png");
        Canvas c = makeCanvas(1920, 1080);
        cairo_save(c.cr);
        // Both axes use the factor taken from the width, so the shape is kept: a picture 3840 px
        // wide is halved. The scale must be set before the source, since cairo fixes a source to
        // the coordinates in force when it is set.
        cairo_scale(c.cr, 1920.0 / cairo_image_surface_get_width(title), 1920.0 / cairo_image_surface_get_width(title));
        cairo_set_source_surface(c.cr, title, 0, 0);
        cairo_paint(c.cr);
        cairo_restore(c.cr);
        double lw = 19 * 50, lh = lw * cairo_image_surface_get_height(logo) / cairo_image_surface_get_width(logo);
        cairo_save(c.cr);
        // The logo is drawn lw / 2 = 475 px wide, so a left edge of 960 - 237.5 = 722.5 centres
        // it.
        cairo_translate(c.cr, 960 - lw / 4, 1080 * 0.05);
        cairo_scale(c.cr, lw / 2 / cairo_image_surface_get_width(logo), lw / 2 / cairo_image_surface_get_width(logo));
        cairo_set_source_surface(c.cr, logo, 0, 0);
        cairo_paint(c.cr);
        cairo_restore(c.cr);
        (void)lh;
        // The sizes 1030 and 1404 are taken as those of the menu sheet. If the panel's size
        // changes, they must follow, or the menu no longer sits centred 10 px above the bottom
        // edge.
        double mh = 650, mw = mh * 1030 / 1404;
        cairo_save(c.cr);
        cairo_translate(c.cr, 960 - mw / 2, 1080 - mh - 10);
        cairo_scale(c.cr, mw / 1030, mh / 1404);
        cairo_set_source_surface(c.cr, menu, 0, 0);
        cairo_paint(c.cr);
        cairo_restore(c.cr);
        ok &= savePicture(job, c, "preview-title.png", PngKind::Rgb);
        freeCanvas(c);
        cairo_surface_destroy(title);
        cairo_surface_destroy(logo);
        cairo_surface_destroy(menu);
    }

    // A board at 1920x1080: tile 170, cells of 180, first card at (65, 5).
    {
        cairo_surface_t* table = load(job, "03_16x9.png");
        cairo_surface_t* back = load(job, "back.png");
        cairo_surface_t* shadow = load(job, "cardshadow.png");
        Canvas c = makeCanvas(1920, 1080);
        cairo_save(c.cr);
        cairo_scale(c.cr, 0.5, 0.5);
        cairo_set_source_surface(c.cr, table, 0, 0);
        cairo_paint(c.cr);
        cairo_restore(c.cr);
        // Card pictures are taken as 512 px squares and shrunk to 170 px. Save and restore keep
        // the shift and scale of one sprite from adding to the next.
        auto sprite = [&](cairo_surface_t* s, double x, double y, double alpha) {
            cairo_save(c.cr);
            cairo_translate(c.cr, x, y);
            cairo_scale(c.cr, 170.0 / 512, 170.0 / 512);
            cairo_set_source_surface(c.cr, s, 0, 0);
            cairo_paint_with_alpha(c.cr, alpha);
            cairo_restore(c.cr);
        };
        for (int col = 0; col < 10; ++col)
            for (int row = 0; row < 6; ++row) {
                // The last card starts at (1685, 905) and ends at (1855, 1075), which leaves the
                // same margins of 65 and 5 px as at the top left.
                double x = 65 + col * 180, y = 5 + row * 180;
                sprite(shadow, x + 3, y + 3, 0.5);
                int index = row * 10 + col;
                // Every fourth card from index 1 lies face up. Index 13 (row 1, column 3) gives 13
                // / 2 + 1 = 7 and loads tile07.png; the faces used are the odd numbers from 1 to
                // 29.
                if (index % 4 == 1 && index / 2 < 30) {
                    char name[32];
                    std::snprintf(name, sizeof name, "tile%02d.png", index / 2 + 1);
                    cairo_surface_t* face = load(job, name);
                    sprite(face, x, y, 1.0);
                    cairo_surface_destroy(face);
                } else {
                    sprite(back, x, y, 1.0);
                }
            }
        ok &= savePicture(job, c, "preview-board.png", PngKind::Rgb);
        freeCanvas(c);
        cairo_surface_destroy(table);
        cairo_surface_destroy(back);
        cairo_surface_destroy(shadow);
    }
    return ok;
}
