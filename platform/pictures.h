// What each picture holds (its pixels, the PNG bytes they decode from, a texture, a packed copy, a
// scaled copy) and the moves between those (internal to platform/). pictures.cpp owns the moves
// made in time (decoding ahead, letting go, packing), once a frame in stepPictures; textures.cpp the
// ones a drawing asks for (a texture now).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/image.h"

struct SDL_Texture;

namespace platform {

// The PNG bytes a picture was loaded from, and the size they are decoded to (0: their own).
struct PngSource {
    std::vector<uint8_t> bytes;
    int64_t width = 0;
    int64_t height = 0;
};

// A picture still held as PNG bytes: decoded the first time its pixels are needed, or a few
// rows at a time while the frame waits for its moment.
struct PendingDecode {
    std::shared_ptr<const PngSource> png;
    ImageDecoder decoder;  // reads from png
    // A full-screen picture's rows go straight into its texture, a strip at a time, or are only
    // checked and dropped (see decodeStreamed).
    bool intoTexture = false;
    int64_t rowsOut = 0;  // rows handed on so far
    std::vector<uint8_t> strip;
    int64_t stripFirst = 0;  // the row the strip starts at
    int64_t stripRows = 0;
};

// One version of a sprite's pixels. The frame's display list keeps the versions it drew, so a
// sprite changed or freed after being displayed still shows what it held at that moment.
//
// Once a texture holds the pixels, the picture lets go of its own copy: a picture loaded from PNG
// bytes decodes them again when its pixels are wanted once more (drawing on it, reading it), a
// picture drawn on reads them back from its texture. Every picture is then held once, not twice.
struct Picture {
    PixelBuffer pixels;  // straight RGBA, rows top to bottom; empty while only the texture holds them
    int64_t width = 0;
    int64_t height = 0;
    uint64_t generation = 0;  // unique over the run; new for every change of the pixels
    SDL_Texture* texture = nullptr;
    uint64_t textureGeneration = 0;
    std::unique_ptr<PendingDecode> pending;  // set until the PNG bytes are decoded
    std::shared_ptr<const PngSource> png;    // what the pixels decode from, while they are unchanged
    std::vector<uint8_t> packed;             // the pixels deflated, for a picture with no PNG (see packSome)
    uint64_t packingFailed = 0;              // the generation that did not deflate to much less
    bool unreadable = false;                 // the PNG bytes did not decode: nothing to draw
    // A full-screen picture: decoded from its PNG bytes straight into its texture, never held as
    // pixels as well; while it rests (see restSprite) it holds neither.
    bool streamed = false;
    bool resting = false;
    bool tiled = false;     // of one colour all over: its texture is a tile of that colour (see tileSide)
    int64_t lastShown = 0;  // the frame (counted in flips) that last drew it
    // On the software renderer, the picture scaled once to the size it is displayed at (see
    // scaledTexture): drawn 1:1, no frame scales it again.
    SDL_Texture* scaled = nullptr;
    int64_t scaledWidth = 0, scaledHeight = 0;
    uint64_t scaledGeneration = 0;
    bool scaledBilinear = false;
    // The picture as drawn there (scaled or not) in the window's order of colours, kept once it is
    // blended with an extra alpha (see blendSource).
    PixelBuffer blendSource;
    int64_t blendWidth = 0, blendHeight = 0;
    uint64_t blendGeneration = 0;
    bool blendBilinear = false;
    // A rectangle of the picture as drawn there (scaled or not) whose pixels all have alpha 255
    // (see opaqueInside): found once for a version and size, and kept when the scaled copy goes
    // (a panel off the screen for a while).
    struct OpaqueRect {
        int64_t x = 0, y = 0, width = 0, height = 0;
        uint64_t generation = 0;  // 0: not looked for
        int64_t drawnWidth = 0, drawnHeight = 0;
        bool bilinear = false;
    } opaque;

    Picture() = default;
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    ~Picture();
};

// What a picture holds, by name: every picture is in one of these at any moment. stepPictures
// moves pictures on in time (Resting and FromPng let go, Drawn is packed, Waiting decodes in the
// frames' idle time); a drawing or a reader that needs pixels or a texture brings them back at once
// (ensurePixels, textureFor).
enum class Residency {
    Waiting,     // PNG bytes whose decoding has not finished (`pending`)
    Unreadable,  // PNG bytes that did not decode: nothing to draw
    Resting,     // a full-screen picture set aside: its PNG bytes, and its texture until no frame shows it
    FromPng,     // decoded from the PNG bytes it keeps: its pixels, its texture, both, or neither (let go)
    Drawn,       // drawn on, no PNG bytes behind it: its pixels, its texture or both (and a packed copy)
    Packed,      // drawn on and deflated: nothing but `packed` (see packSome)
};
Residency residencyOf(const Picture& picture);

// A small picture of one colour all over (the shade laid over the board) has a texture that is a
// tile of that colour this wide and high, drawn unscaled as often as it takes (see textureFor).
constexpr int64_t tileSide = 256;

//---- pictures.cpp ------------------------------------------------------------------------------
// A number for a new version of some picture's pixels.
uint64_t newGeneration();
// A new picture of PNG bytes joins the ones decoded ahead, in the order they were loaded.
void decodeAhead(const std::shared_ptr<Picture>& picture);
// The picture's bytes turned out not to decode: it has nothing to draw, and is counted.
void markUnreadable(Picture& picture);
// The picture's pixels, decoding what is left of them now; false when it has none.
bool ensurePixels(Picture& picture);
// A small picture of PNG bytes lets go of its pixels again once a texture or nobody needs them.
void letSmallPictureGo(Picture& picture);
// A full-screen picture decoded once more from its PNG bytes: false when they no longer start.
bool restartDecode(Picture& picture);
bool streamsIntoTexture(const Picture& picture);

//---- textures.cpp ------------------------------------------------------------------------------
// The picture's texture, made or brought up to date from what the picture holds; nullptr when
// there is none to be had.
SDL_Texture* textureFor(Picture& picture);
// The picture scaled to `width` x `height` in a texture of its own, made once; nullptr when it
// cannot be made (it is then scaled as it is drawn).
SDL_Texture* scaledTexture(Picture& picture, SDL_Texture* source, int64_t width, int64_t height);
// On the software renderer, the pixels of `texture` (the picture as drawn, `width` x `height`) in
// the window's order of colours, read back once and kept; nullptr when they cannot be had.
const PixelBuffer* blendSource(Picture& picture, SDL_Texture* texture, int64_t width, int64_t height);
// A rectangle around the middle of the picture as drawn (`width` x `height`, held by `texture`)
// where it is opaque, its body; empty (0 x 0) when it has none or it cannot be read.
const Picture::OpaqueRect& opaqueInside(Picture& picture, SDL_Texture* texture, int64_t width, int64_t height);
// Decodes up to `rows` more rows of a full-screen picture, into its texture when `upload`.
bool decodeStreamed(Picture& picture, int64_t rows, bool upload);
// The pixels of a picture whose texture holds them (or whose packed copy or PNG bytes do); false
// when they cannot be had.
bool restorePixels(Picture& picture);
void dropTexture(Picture& picture);
// Every sprite's textures go (the renderer is about to); pictures only a texture held get their
// pixels back first.
void dropTextures();
// A drawn picture held deflated inflates straight into its texture; false when it cannot.
bool inflateIntoTexture(Picture& picture);

}  // namespace platform
