// TrueType text with SDL2_ttf: fonts opened from registered bytes, measuring, and glyphs
// blended into sprite pixels.
#include "platform/text.h"

#include <algorithm>
#include <climits>
#include <map>
#include <memory>

#include <SDL.h>
#include <SDL_ttf.h>

#include "platform/internal.h"

namespace platform {

namespace {

using FontBytes = std::shared_ptr<const std::vector<uint8_t>>;

struct FontFamily {
    FontBytes regular;
    FontBytes bold;
    std::vector<Uint32> regularOffers, boldOffers;  // characters each face provides, ascending
};

struct LoadedFont {
    TTF_Font* font = nullptr;
    // The line box of Latin text: from the top of an accented capital to the bottom of a
    // descender. Baloo's own line is much taller (it also serves Devanagari), which would push
    // every label down its canvas; text is placed and measured by this tighter box.
    int64_t skip = 0;  // rows of the rendered line above the box
    int64_t height = 0;
    FontBytes bytes;  // the face's bytes stay alive as long as the font is open
};

struct TextState {
    bool ready = false;
    std::map<std::string, FontFamily> families;
    std::map<int64_t, LoadedFont> slots;
    int64_t current = -1;
};

TextState& text = *new TextState;  // fonts stay open until the process ends

void closeSlot(LoadedFont& slot) {
    if (slot.font != nullptr) TTF_CloseFont(slot.font);
    slot.font = nullptr;
    slot.bytes.reset();
}

TTF_Font* currentFont() {
    auto it = text.slots.find(text.current);
    return it == text.slots.end() ? nullptr : it->second.font;
}

const LoadedFont* currentSlot() {
    auto it = text.slots.find(text.current);
    return it == text.slots.end() ? nullptr : &it->second;
}

}  // namespace

bool initText() {
    if (text.ready) return true;
    if (TTF_Init() != 0) return false;
    text.ready = true;
    return true;
}

namespace {

// The characters the game's languages are written in: Latin-1 and Latin Extended-A.
bool inCheckedRange(Uint32 c) { return (c >= 0x21 && c <= 0x7E) || (c >= 0xA1 && c <= 0x17F); }

// Opens a face once and loads every glyph it offers in the checked range, then renders a line:
// a damaged file that still opens shows up here, not later as missing labels. `offered` gets the
// characters the face provides. False when the face is not usable.
bool checkFace(const std::vector<uint8_t>& bytes, std::vector<Uint32>& offered) {
    offered.clear();
    if (!initText() || bytes.empty() || bytes.size() > static_cast<size_t>(INT_MAX)) return false;
    SDL_RWops* stream = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (stream == nullptr) return false;
    TTF_Font* font = TTF_OpenFontDPIRW(stream, 1, 40, 96, 96);
    if (font == nullptr) return false;
    bool usable = true;
    for (Uint32 c = 0x21; c <= 0x17F && usable; ++c) {
        if (!inCheckedRange(c) || TTF_GlyphIsProvided32(font, c) == 0) continue;
        int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
        usable = TTF_GlyphMetrics32(font, c, &minX, &maxX, &minY, &maxY, &advance) == 0;
        offered.push_back(c);
    }
    for (Uint32 c : {Uint32('A'), Uint32('a'), Uint32('0')})
        usable = usable && std::find(offered.begin(), offered.end(), c) != offered.end();
    if (usable) {
        SDL_Surface* line = TTF_RenderUTF8_Blended(font, "Tavimo 0123 \xC3\x81\xC5\x91", SDL_Color{255, 255, 255, 255});
        usable = line != nullptr && line->w > 0;
        if (line != nullptr) SDL_FreeSurface(line);
    }
    TTF_CloseFont(font);
    return usable;
}

}  // namespace

bool registerFont(const std::string& family, bool bold, std::vector<uint8_t> bytes) {
    if (family.empty()) return false;
    std::vector<Uint32> offered;
    if (!checkFace(bytes, offered)) return false;
    FontFamily& entry = text.families[family];
    // A bold face must offer every character its regular face does.
    const std::vector<Uint32>& other = bold ? entry.regularOffers : entry.boldOffers;
    if (bold && entry.regular && !std::includes(offered.begin(), offered.end(), other.begin(), other.end()))
        return false;
    auto shared = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
    (bold ? entry.bold : entry.regular) = std::move(shared);
    (bold ? entry.boldOffers : entry.regularOffers) = std::move(offered);
    return true;
}

// Opens a face at a size; nullptr when it does not open.
TTF_Font* openFace(const FontBytes& face, int64_t points) {
    SDL_RWops* stream = SDL_RWFromConstMem(face->data(), static_cast<int>(face->size()));
    if (stream == nullptr) return nullptr;
    return TTF_OpenFontDPIRW(stream, 1, static_cast<int>(points), 96, 96);
}

bool loadFont(int64_t slot, const std::string& family, int64_t points, bool bold) {
    if (!initText() || points <= 0) return false;
    auto known = text.families.find(family);
    if (known == text.families.end()) return false;
    FontBytes face = bold ? known->second.bold : known->second.regular;
    TTF_Font* font = face ? openFace(face, points) : nullptr;
    bool synthetic = false;
    if (font == nullptr) {
        // Without a usable face of its own, bold is the regular face emboldened.
        face = bold ? known->second.regular : known->second.bold;
        synthetic = bold;
        font = face ? openFace(face, points) : nullptr;
    }
    if (font == nullptr) return false;
    if (synthetic) TTF_SetFontStyle(font, TTF_STYLE_BOLD);
    LoadedFont& loaded = text.slots[slot];
    closeSlot(loaded);
    loaded.font = font;
    int top = 0, bottom = 0;
    static const Uint32 samples[] = {'b',   'd',   'h',   'k', 'l', 'A', 0xC1, 0xC9, 0xD3,  0xDA,
                                     0x150, 0x170, 0x17B, 'g', 'j', 'p', 'q',  'y',  0x104, 0x119};
    for (Uint32 c : samples) {
        int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
        if (TTF_GlyphMetrics32(font, c, &minX, &maxX, &minY, &maxY, &advance) != 0) continue;
        top = std::max(top, maxY);
        bottom = std::max(bottom, -minY);
    }
    if (top == 0) top = TTF_FontAscent(font);
    loaded.skip = std::max(0, TTF_FontAscent(font) - top);
    loaded.height = top + bottom + 1;
    loaded.bytes = std::move(face);
    return true;
}

void freeAllFonts() {
    for (auto& [slot, loaded] : text.slots) {
        (void)slot;
        closeSlot(loaded);
    }
    text.slots.clear();
}

void drawingFont(int64_t slot) { text.current = slot; }

int64_t textWidth(const std::string& utf8) {
    TTF_Font* font = currentFont();
    int w = 0, h = 0;
    if (font == nullptr || utf8.empty() || TTF_SizeUTF8(font, utf8.c_str(), &w, &h) != 0) return 0;
    return w;
}

int64_t textHeight(const std::string&) {
    const LoadedFont* slot = currentSlot();
    return slot == nullptr || slot->font == nullptr ? 0 : slot->height;
}

void drawText(int64_t x, int64_t y, const std::string& utf8, uint32_t rgba) {
    TTF_Font* font = currentFont();
    if (font == nullptr || utf8.empty()) return;
    const uint32_t colourAlpha = rgba >> 24;
    if (colourAlpha == 0) return;
    uint8_t* pixels = nullptr;
    int64_t width = 0, height = 0;
    if (!drawingTarget(pixels, width, height)) return;
    // The glyphs are rendered white; their alpha is the coverage blended in below.
    SDL_Surface* rendered = TTF_RenderUTF8_Blended(font, utf8.c_str(), SDL_Color{255, 255, 255, 255});
    if (rendered == nullptr) return;
    // The rendered line starts at the font's ascent; the box starts `skip` rows lower.
    y -= currentSlot()->skip;
    SDL_Surface* glyphs = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(rendered);
    if (glyphs == nullptr) return;
    const float sr = static_cast<float>(rgba & 0xFF), sg = static_cast<float>((rgba >> 8) & 0xFF),
                sb = static_cast<float>((rgba >> 16) & 0xFF);
    const int64_t left = std::max<int64_t>(0, x), right = std::min<int64_t>(width, x + glyphs->w);
    const int64_t top = std::max<int64_t>(0, y), bottom = std::min<int64_t>(height, y + glyphs->h);
    bool changed = false;
    SDL_LockSurface(glyphs);
    for (int64_t row = top; row < bottom; ++row) {
        const uint8_t* from = static_cast<const uint8_t*>(glyphs->pixels) + (row - y) * glyphs->pitch;
        uint8_t* to = pixels + row * width * 4;
        for (int64_t col = left; col < right; ++col) {
            const uint32_t coverage = from[(col - x) * 4 + 3];
            if (coverage == 0) continue;
            // Porter-Duff "over" on straight alpha.
            uint8_t* d = to + col * 4;
            const float sa = static_cast<float>(coverage * colourAlpha) / (255.0f * 255.0f);
            const float da = d[3] / 255.0f;
            const float outA = sa + da * (1.0f - sa);
            const float keep = da * (1.0f - sa);
            const float source[3] = {sr, sg, sb};
            for (int c = 0; c < 3; ++c) {
                const float v = (source[c] * sa + d[c] * keep) / outA;
                d[c] = static_cast<uint8_t>(std::clamp(v + 0.5f, 0.0f, 255.0f));
            }
            d[3] = static_cast<uint8_t>(std::clamp(outA * 255.0f + 0.5f, 0.0f, 255.0f));
            changed = true;
        }
    }
    SDL_UnlockSurface(glyphs);
    SDL_FreeSurface(glyphs);
    if (changed) drawingTargetChanged();
}

}  // namespace platform
