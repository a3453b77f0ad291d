// Card subjects: emoji drawings read from the Fluent Emoji Flat icon set (Iconify JSON) and drawn with librsvg.
#include "emoji.h"

#include <librsvg/rsvg.h>

#include <fstream>
#include <sstream>

static std::string iconSetText;
static int defaultSize = 32;

bool loadIconSet(const std::string& jsonFile) {
    std::ifstream in(jsonFile, std::ios::binary);
    if (!in) return false;
    std::stringstream buffer;
    buffer << in.rdbuf();
    iconSetText = buffer.str();
    return !iconSetText.empty();
}

// Decodes the JSON string starting at the opening quote at position `at`.
static std::string jsonString(const std::string& text, size_t at) {
    std::string out;
    for (size_t i = at + 1; i < text.size(); ++i) {
        char c = text[i];
        if (c == '"') break;
        if (c != '\\') {
            out += c;
            continue;
        }
        char e = text[++i];
        switch (e) {
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case 'r': out += '\r'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'u': {
                unsigned code = std::stoul(text.substr(i + 1, 4), nullptr, 16);
                i += 4;
                if (code < 0x80) {
                    out += char(code);
                } else if (code < 0x800) {
                    out += char(0xC0 | (code >> 6));
                    out += char(0x80 | (code & 0x3F));
                } else {
                    out += char(0xE0 | (code >> 12));
                    out += char(0x80 | ((code >> 6) & 0x3F));
                    out += char(0x80 | (code & 0x3F));
                }
                break;
            }
            default: out += e; break;
        }
    }
    return out;
}

// The SVG body of an icon, found as `"name": {` inside the "icons" object.
static std::string iconBody(const std::string& name) {
    size_t icons = iconSetText.find("\"icons\"");
    if (icons == std::string::npos) return {};
    size_t at = iconSetText.find("\"" + name + "\": {", icons);
    if (at == std::string::npos) return {};
    size_t body = iconSetText.find("\"body\":", at);
    size_t end = iconSetText.find('}', at);
    if (body == std::string::npos || body > end) return {};
    size_t quote = iconSetText.find('"', body + 7);
    return jsonString(iconSetText, quote);
}

static bool renderSvg(cairo_t* cr, RsvgHandle* handle, double x, double y, double w, double h) {
    RsvgRectangle viewport{x, y, w, h};
    GError* error = nullptr;
    bool ok = rsvg_handle_render_document(handle, cr, &viewport, &error);
    if (error) g_error_free(error);
    g_object_unref(handle);
    return ok;
}

bool drawIcon(cairo_t* cr, const std::string& name, double x, double y, double size) {
    std::string body = iconBody(name);
    if (body.empty()) return false;
    std::ostringstream svg;
    svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << defaultSize << "\" height=\"" << defaultSize
        << "\" viewBox=\"0 0 " << defaultSize << ' ' << defaultSize << "\">" << body << "</svg>";
    std::string text = svg.str();
    GError* error = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(text.data()), text.size(), &error);
    if (!handle) {
        if (error) g_error_free(error);
        return false;
    }
    return renderSvg(cr, handle, x, y, size, size);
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
