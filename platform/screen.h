// The screen and its sprites: opening the game screen, numbered sprite slots, drawing them each
// frame, drawing into their pixels, and grabbing the screen.
//
// A sprite is a slot holding pixels (straight RGBA) plus a displayed size. Zooming changes only
// the displayed size; drawing stretches the pixels to it with the chosen filtering. Fixed slot
// numbers are chosen by the game; new sprites get numbers above every fixed slot.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/image.h"

namespace platform {

using SpriteId = int64_t;
constexpr SpriteId NewSprite = -1;          // pass as a target to get a fresh sprite number
constexpr SpriteId FirstFreeSprite = 1000;  // numbers handed out for new sprites start here

// The sprite facility (start-up's "InitSprite"). Needs no display.
bool initSprites();

//---- Screen -----------------------------------------------------------------------------------
// Brings up the video system on first use; false when no display can be reached. Started without
// a display the game must not run invisibly, so the offscreen and dummy drivers are used only
// when SDL_VIDEODRIVER asks for them explicitly.
bool initVideo();

// Full screen covering the desktop at its own size (the desktop's video mode is kept).
bool openFullscreen(int64_t width, int64_t height, const std::string& title);
// Window 0, hidden, centred, not resizable; borderless has no decorations at all.
bool openWindow(int64_t width, int64_t height, bool borderless, const std::string& title);
// The drawing surface in window 0 (or in the full screen), with vsync when the driver offers it.
bool openDrawingSurface();
bool screenIsOpen();
// Closing the screen releases every sprite (slots become empty).
void closeScreen();
void closeWindow();
bool windowExists();
void showWindow();
void activateWindow();
void minimiseWindow();
int64_t openScreenWidth();
int64_t openScreenHeight();

void setFrameRate(int64_t framesPerSecond);
void setBilinearFiltering(bool on);
// Presents what was drawn since the last flip and waits until more than 1000 / rate ms have
// passed since the previous flip. A frame identical to the one on screen is not drawn again, and
// a flip with nothing drawn since the last one leaves the last picture on the screen (drawing it
// again when a repaint was asked for). On the software renderer only the areas where the frame
// differs from the one on the screen are drawn and sent, with the very pixels a whole redraw gives.
void flip();
// Frames actually drawn and presented so far (unchanged frames that were skipped do not count).
int64_t renderedFrameCount();
// Name of the renderer drawing the screen ("opengl", "software", ...), "" when none is open.
std::string rendererName();
// Makes the next flip draw and present even an unchanged frame (an expose, a repaint request).
void requestRepaint();
// False while the window or full screen lacks the input focus (as the last pumpEvents left it).
bool isScreenActive();
// What is displayed between these two is not shown: it is drawn ahead, the entries the frames
// about to come will begin with (the dimmed board a panel is about to come over), and drawn so
// again in every frame until then. The software renderer composes it meanwhile, a part a frame,
// and the first frame that begins with those very entries starts from a copy of them instead of
// drawing them all; a frame that draws nothing ahead lets it go. The picture is the same either
// way.
void beginFrameAhead();
void endFrameAhead();

//---- Sprites ----------------------------------------------------------------------------------
// Makes a sprite from PNG bytes, keeping the alpha channel; target is a slot or NewSprite.
// Returns the sprite number, 0 when the bytes do not start a readable PNG (a fixed slot then
// stays empty). For a fixed slot the result is the slot number, and 1 for slot 0, so that 0
// always means failure.
//
// Only the header is read at once: the sprite has its size straight away and keeps the PNG
// bytes, which are decoded the first time its pixels are needed (drawn, drawn on, copied, read,
// saved) or earlier in a frame's idle time (see stepPictures). Bytes whose chunks are not whole (a
// checksum wrong, cut short) give 0 at once. A sprite whose image data then turns out not to
// decode has no pixels: it draws nothing and cannot be copied, drawn on, read or saved.
SpriteId loadSprite(SpriteId target, const uint8_t* data, size_t size);
// The same for a picture fitted to a width, keeping its proportions (see fittedHeight); it is
// resized while it is decoded. A picture already that wide is kept as it is.
SpriteId loadSpriteFitted(SpriteId target, const uint8_t* data, size_t size, int64_t width);
// The same, decoded at once (0 when the bytes do not decode). With a `keptPath`, the fitted pixels
// are also kept in that file, and read from it instead of decoded the next time the same bytes are
// fitted to the same width: a full-screen picture then goes up in a few milliseconds. A file that
// does not hold exactly those pixels, whole, is ignored and written anew; one that cannot be
// written is done without.
SpriteId loadSpriteFittedNow(SpriteId target, const uint8_t* data, size_t size, int64_t width,
                             const std::string& keptPath);
// Begins that work early, on a thread of its own, while start-up goes on: `bytes` (called on that
// thread) gives the PNG bytes, which are then read from `keptPath` or decoded and fitted to
// `width`. The next loadSpriteFittedNow takes the result when its bytes, width and file are the
// same, and otherwise does the work itself; closing the screen drops it.
void fitPictureAhead(std::function<std::vector<uint8_t>()> bytes, int64_t width, std::string keptPath);
// Makes a sprite from a decoded picture (pixels copied; a temporary gives its pixels up).
SpriteId createSpriteFromImage(SpriteId target, const Image& image);
SpriteId createSpriteFromImage(SpriteId target, Image&& image);
// A transparent sprite of the given pixel size.
SpriteId createSprite(SpriteId target, int64_t width, int64_t height);
// The copy has the source's pixels at their own size, displayed at that size. It shares them with
// its source (decoded once, for both) until either is drawn on.
SpriteId copySprite(SpriteId source, SpriteId target);
void freeSprite(SpriteId sprite);  // freeing an empty slot does nothing
// Decodes a sprite's picture now if it still waits; false when it has no pixels (empty slot, or
// bytes that do not decode).
bool decodeSpriteNow(SpriteId sprite);
// Whether a drawn sprite's pixels are held only deflated now: drawn pictures of 64 KiB and more
// that have not been shown for two seconds (or were never shown) are packed a slice each frame, and
// come back exactly when they are next shown, drawn on, copied or read.
bool spritePacked(SpriteId sprite);
// Packs at once every drawn picture out of use (start-up draws every panel ahead: packed one by
// one, they never all stand unpacked together).
void packPicturesOutOfUse();
// Decodes every picture still waiting.
void decodeAllPictures();
// The pictures' moves in time, made once a frame just before the flip: resting pictures let go of
// their textures, pictures out of use let go or are packed a slice at a time, and the time left
// until the frame is due goes to decoding pictures still waiting (see loadSprite).
void stepPictures();
// A full-screen picture (loaded fitted) that will not be shown for a while, or is wanted again. On
// a screen above 2560x1600 its pixels take more than 16 MiB: a resting one lets go of its texture
// and is only checked when it decodes; once wanted again it decodes into a new texture while the
// frames wait, or when it is first drawn. Other pictures are left as they are.
void restSprite(SpriteId sprite, bool resting);
// True for a sprite whose picture turned out not to decode.
bool spriteUnreadable(SpriteId sprite);
// Pictures found not to decode so far (grows by one for each; callers compare it with the last
// count they saw).
int64_t failedDecodeCount();
bool spriteExists(SpriteId sprite);
void freeAllSprites();
// Counts the times every sprite was released at once (closing the screen): a number held from
// before then may belong to another sprite now.
uint64_t spriteGeneration();
// Sprites currently held (for leak checks).
int64_t spriteCount();

// A sprite with a number of its own (made with NewSprite) that its holder frees: the sprite goes
// with the handle, unless every sprite has been released since it was made (its number may then
// be another's).
class OwnedSprite {
  public:
    OwnedSprite() = default;
    explicit OwnedSprite(SpriteId sprite) : sprite_(sprite), generation_(spriteGeneration()) {}
    OwnedSprite(OwnedSprite&& other) noexcept { *this = std::move(other); }
    OwnedSprite& operator=(OwnedSprite&& other) noexcept {
        if (this != &other) {
            reset();
            sprite_ = std::exchange(other.sprite_, 0);
            generation_ = other.generation_;
        }
        return *this;
    }
    OwnedSprite(const OwnedSprite&) = delete;
    OwnedSprite& operator=(const OwnedSprite&) = delete;
    ~OwnedSprite() { reset(); }

    SpriteId get() const { return sprite_; }
    void reset() {
        if (sprite_ != 0 && generation_ == spriteGeneration()) freeSprite(sprite_);
        sprite_ = 0;
    }

  private:
    SpriteId sprite_ = 0;
    uint64_t generation_ = 0;
};

void zoomSprite(SpriteId sprite, int64_t width, int64_t height);  // displayed size
void resetZoom(SpriteId sprite);                                  // back to the pixel size
int64_t spriteWidth(SpriteId sprite);                             // displayed width (0 for an empty slot)
int64_t spriteHeight(SpriteId sprite);
int64_t spritePixelWidth(SpriteId sprite);
int64_t spritePixelHeight(SpriteId sprite);

// Drawing on the screen, recorded for the next flip. Empty slots draw nothing.
void displaySpriteOpaque(SpriteId sprite, int64_t x, int64_t y);
void displaySpriteAlpha(SpriteId sprite, int64_t x, int64_t y);
// The sprite's alpha multiplied by alpha / 255; an alpha of 0 or less draws nothing.
void displaySpriteAlphaExtra(SpriteId sprite, int64_t x, int64_t y, int64_t alpha);

//---- Drawing into a sprite's pixels ------------------------------------------------------------
// Text (see text.h) and pictures drawn between begin and end land in the sprite's pixels,
// blended over what is there. Begin fails for an empty slot.
bool beginDrawing(SpriteId sprite);
void endDrawing();
// Draws a picture at (x, y) into the sprite being drawn on (straight copy, no blending).
void drawImage(const Image& image, int64_t x, int64_t y);

//---- Screen capture ---------------------------------------------------------------------------
// Grabs a rectangle of the frame about to be shown (the one on the screen when nothing has been
// drawn since the last flip) into a sprite; 0 on failure.
SpriteId grabScreen(SpriteId target, int64_t x, int64_t y, int64_t width, int64_t height);
// Reads a sprite's pixels (straight RGBA, rows top to bottom).
bool readSpritePixels(SpriteId sprite, Image& image);
// Windows bitmap: 14-byte file header, 40-byte info header, 32 bits, bottom-up rows, each pixel
// blue, green, red, 0, colours blended over white by their alpha.
bool saveSpriteBmp(SpriteId sprite, const std::string& path);
// The frame about to be shown, saved the same way straight from the screen (read a strip of rows
// at a time, so a large screen is never held whole beside the file being made), into a new file
// stem + ".bmp" (or stem + " (2).bmp" and so on when taken) that appears only once complete; `path`
// tells its name.
bool saveScreenBmp(const std::string& stem, std::string& path);

}  // namespace platform
