// Card subjects: emoji drawings of the Fluent Emoji Flat set, one SVG file per subject, drawn with librsvg.
#include "emoji.h"

#include <librsvg/rsvg.h>

// Turns a subject name into a file path under this shared folder and renders the SVG scaled into a
// given rectangle. setEmojiDirectory must come before drawIcon, while drawSvgFile takes a full
// path and does not need it.
static std::string emojiDirectory;

bool setEmojiDirectory(const std::string& directory) {
    emojiDirectory = directory;
    return g_file_test(directory.c_str(), G_FILE_TEST_IS_DIR);
}

// Takes over the caller's reference to handle and releases it whether or not rendering succeeds.
static bool renderSvg(cairo_t* cr, RsvgHandle* handle, double x, double y, double w, double h) {
    RsvgRectangle viewport{x, y, w, h};
    GError* error = nullptr;
    bool ok = rsvg_handle_render_document(handle, cr, &viewport, &error);
    if (error) g_error_free(error);
    g_object_unref(handle);
    return ok;
}

bool drawIcon(cairo_t* cr, const std::string& name, double x, double y, double size) {
    return drawSvgFile(cr, emojiDirectory + "/" + name + ".svg", x, y, size, size);
}

bool drawSvgFile(cairo_t* cr, const std::string& file, double x, double y, double w, double h) {
    GError* error = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_file(file.c_str(), &error);
    if (!handle) {
        if (error) g_error_free(error);
        return false;
    }
    return renderSvg(cr, handle, x, y, w, h);
}
