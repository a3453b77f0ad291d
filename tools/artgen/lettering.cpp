// Lettering in Baloo 2 through pango: registering the font files and laying out single lines.
#include "lettering.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>

// Registers two font files with the current fontconfig configuration, then turns single lines of
// text into cairo outlines placed by their ink rather than by their layout box. Registration comes
// first, since makeLayout asks for the family by name. Measuring and both path functions build
// their layout through makeLayout, so equal arguments give equal sizes, and each releases its
// layout before returning.
bool registerFonts(const std::string& regularFile, const std::string& boldFile) {
    FcConfig* config = FcConfigGetCurrent();
    bool ok = FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(regularFile.c_str())) &&
              FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(boldFile.c_str()));
    return ok;
}

static PangoLayout* makeLayout(cairo_t* cr, const std::string& text, double pixelSize, bool bold,
                               double letterSpacing) {
    // Unhinted outlines: the same shapes on every machine and at every size.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    PangoLayout* layout = pango_cairo_create_layout(cr);
    pango_cairo_context_set_font_options(pango_layout_get_context(layout), options);
    // The layout already exists when its context gets new font options, so it must be told to drop
    // anything computed with the old ones.
    pango_layout_context_changed(layout);
    cairo_font_options_destroy(options);

    PangoFontDescription* font = pango_font_description_new();
    pango_font_description_set_family(font, "Baloo 2");
    pango_font_description_set_weight(font, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    // Pango counts in 1/1024 units, so 40 pixels become 40960; an absolute size is not scaled by
    // the screen resolution.
    pango_font_description_set_absolute_size(font, pixelSize * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    if (letterSpacing != 0) {
        PangoAttrList* attributes = pango_attr_list_new();
        // The list takes ownership of the attribute, so only the list is released below.
        pango_attr_list_insert(attributes, pango_attr_letter_spacing_new(int(letterSpacing * PANGO_SCALE)));
        pango_layout_set_attributes(layout, attributes);
        pango_attr_list_unref(attributes);
    }
    pango_layout_set_text(layout, text.c_str(), -1);
    return layout;
}

static TextBox inkBox(PangoLayout* layout) {
    PangoRectangle ink, logical;
    pango_layout_get_extents(layout, &ink, &logical);
    return TextBox{double(ink.width) / PANGO_SCALE, double(ink.height) / PANGO_SCALE, double(ink.x) / PANGO_SCALE,
                   double(ink.y) / PANGO_SCALE};
}

TextBox measureText(cairo_t* cr, const std::string& text, double pixelSize, bool bold, double letterSpacing) {
    PangoLayout* layout = makeLayout(cr, text, pixelSize, bold, letterSpacing);
    TextBox box = inkBox(layout);
    g_object_unref(layout);
    return box;
}

TextBox textPath(cairo_t* cr, const std::string& text, double pixelSize, bool bold, double cx, double cy,
                 double letterSpacing) {
    PangoLayout* layout = makeLayout(cr, text, pixelSize, bold, letterSpacing);
    TextBox box = inkBox(layout);
    // Pango draws from the layout origin, so the ink offset is subtracted too. With cx 100, ink
    // width 60 and inkX 2 the origin is 68, and the ink spans 70 to 130.
    cairo_move_to(cr, cx - box.width / 2 - box.inkX, cy - box.height / 2 - box.inkY);
    pango_cairo_layout_path(cr, layout);
    g_object_unref(layout);
    return box;
}

TextBox textPathOnBaseline(cairo_t* cr, const std::string& text, double pixelSize, bool bold, double cx,
                           double baseline, double letterSpacing) {
    PangoLayout* layout = makeLayout(cr, text, pixelSize, bold, letterSpacing);
    TextBox box = inkBox(layout);
    // Distance from the layout's top to its baseline. For a baseline at 200 and a distance of 45
    // the layout starts at 155, whatever the height of the letters.
    double layoutBaseline = double(pango_layout_get_baseline(layout)) / PANGO_SCALE;
    cairo_move_to(cr, cx - box.width / 2 - box.inkX, baseline - layoutBaseline);
    pango_cairo_layout_path(cr, layout);
    g_object_unref(layout);
    return box;
}
