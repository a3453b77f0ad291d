// The platform layer on real SDL (offscreen video, dummy audio): sprites, text, the frame list,
// screen grabs and BMP files, sound channels, scripted input, the clock and files.
#include <gtest/gtest.h>

#include "pack/pack.h"
#include "support/pictures.h"
#include "support/process.h"

#include <png.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/desktop.h"
#include "platform/files.h"
#include "platform/image.h"
#include "platform/input.h"
#include "platform/memory.h"
#include "platform/screen.h"
#include "platform/shuffle.h"
#include "platform/sound.h"
#include "platform/text.h"
#include "platform/window.h"

namespace {

using namespace platform;

const uint8_t* pixelAt(const Image& image, int64_t x, int64_t y) { return &image.pixels[(y * image.width + x) * 4]; }

std::vector<uint8_t> readSource(const std::string& relative) {
    std::vector<uint8_t> bytes;
    readWholeFile(std::string(TAVIMO_SOURCE_DIR) + "/" + relative, bytes);
    return bytes;
}

std::string makeTempFolder() { return makeTempDir() + "/"; }

// One small window with its drawing surface for every screen test.
class PlatformScreen : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(initSprites());
        ASSERT_TRUE(initVideo());
        ASSERT_TRUE(initKeyboard());
        ASSERT_TRUE(initMouse());
        ASSERT_TRUE(openWindow(160, 120, false, "Tavimo test"));
        ASSERT_TRUE(openDrawingSurface());
        showWindow();
        setBilinearFiltering(true);
        setFrameRate(60);
        useFastClock(true);
    }
    static void TearDownTestSuite() {
        closeScreen();
        closeWindow();
        useFastClock(false);
    }
    void SetUp() override {
        pumpEvents();
        while (nextWindowEvent() != WindowEvent::None) {}
    }
    // The frame recorded so far, read back as the screen will show it.
    static Image grab(int64_t x, int64_t y, int64_t width, int64_t height) {
        Image image;
        EXPECT_NE(grabScreen(0, x, y, width, height), 0);
        EXPECT_TRUE(readSpritePixels(0, image));
        return image;
    }
};

TEST_F(PlatformScreen, SpritesLoadCopyZoomAndFree) {
    const int64_t before = spriteCount();
    Image picture = pictureOf(3, 2, {0xFF204060u});
    picture.pixels[3] = 0;  // one transparent pixel: alpha survives the round trip
    const std::vector<uint8_t> png = pngOf(picture);

    const SpriteId loaded = loadSprite(NewSprite, png.data(), png.size());
    ASSERT_GE(loaded, FirstFreeSprite);
    Image read;
    ASSERT_TRUE(readSpritePixels(loaded, read));
    EXPECT_EQ(read.pixels, picture.pixels);

    zoomSprite(loaded, 30, 20);
    EXPECT_EQ(spriteWidth(loaded), 30);
    EXPECT_EQ(spriteHeight(loaded), 20);
    EXPECT_EQ(spritePixelWidth(loaded), 3);
    ASSERT_TRUE(readSpritePixels(loaded, read));
    EXPECT_EQ(read.pixels, picture.pixels);

    // A copy into a fixed slot has the source's pixels at their own size.
    EXPECT_EQ(copySprite(loaded, 5), 5);
    EXPECT_EQ(spriteWidth(5), 3);
    EXPECT_EQ(spriteHeight(5), 2);
    ASSERT_TRUE(readSpritePixels(5, read));
    EXPECT_EQ(read.pixels, picture.pixels);
    resetZoom(loaded);
    EXPECT_EQ(spriteWidth(loaded), 3);

    // Slot 0 still answers non-zero; bad bytes leave a fixed slot empty.
    EXPECT_NE(copySprite(loaded, 0), 0);
    const uint8_t junk[] = {1, 2, 3, 4};
    EXPECT_EQ(loadSprite(6, junk, sizeof junk), 0);
    EXPECT_FALSE(spriteExists(6));

    freeSprite(loaded);
    freeSprite(5);
    freeSprite(0);
    freeSprite(6);  // empty: nothing happens
    EXPECT_FALSE(spriteExists(loaded));
    EXPECT_EQ(spriteWidth(loaded), 0);
    EXPECT_EQ(spriteCount(), before);
    EXPECT_GT(createSprite(NewSprite, 1, 1), loaded);  // numbers are not handed out twice
}

TEST_F(PlatformScreen, TextIsBlendedInItsColourAndClipped) {
    // The game's own face, from the data pack the build made.
    std::vector<uint8_t> face;
    PackHandle pack = openPack(std::string(TAVIMO_BUILD_DIR) + "/Tavimo.data");
    ASSERT_NE(pack, nullptr);
    ASSERT_TRUE(extractEntryToMemory(pack, "Baloo-Regular.ttf", face));
    ASSERT_TRUE(initText());
    ASSERT_TRUE(registerFont("Baloo 2", false, face));
    EXPECT_FALSE(loadFont(1, "No such family", 20, false));
    ASSERT_TRUE(loadFont(1, "Baloo 2", 40, false));
    ASSERT_TRUE(loadFont(2, "Baloo 2", 40, true));  // no bold face registered: synthetic bold
    drawingFont(1);
    const int64_t regularWidth = textWidth("Ill");
    EXPECT_GT(regularWidth, 0);
    EXPECT_GT(textHeight("Ill"), 40);
    drawingFont(2);
    EXPECT_GT(textWidth("Ill"), regularWidth);
    drawingFont(1);

    const SpriteId sprite = createSprite(NewSprite, 40, 30);
    ASSERT_NE(sprite, 0);
    ASSERT_TRUE(beginDrawing(sprite));
    drawText(-8, -20, "Ill", 0xFF0000FFu);  // red, partly outside on the top and left
    endDrawing();
    Image red;
    ASSERT_TRUE(readSpritePixels(sprite, red));
    int64_t covered = 0, full = 0;
    for (int64_t i = 0; i < 40 * 30; ++i) {
        const uint8_t* p = &red.pixels[i * 4];
        if (p[3] == 0) continue;
        ++covered;
        full += p[3] == 255;
        EXPECT_EQ(p[0], 255);  // every touched pixel has the colour, the coverage is in alpha
        EXPECT_EQ(p[1], 0);
        EXPECT_EQ(p[2], 0);
    }
    EXPECT_GT(full, 0);
    EXPECT_LT(covered, 40 * 30);

    // Half-transparent blue over opaque red mixes half and half where the glyph covers fully.
    Image background = pictureOf(40, 30, {0xFF0000FFu});
    ASSERT_TRUE(beginDrawing(sprite));
    drawImage(background, 0, 0);
    drawText(-8, -20, "Ill", 0x80FF0000u);
    endDrawing();
    Image mixed;
    ASSERT_TRUE(readSpritePixels(sprite, mixed));
    for (int64_t i = 0; i < 40 * 30; ++i) {
        if (red.pixels[i * 4 + 3] != 255) continue;
        const uint8_t* p = &mixed.pixels[i * 4];
        EXPECT_NEAR(p[0], 127, 1);
        EXPECT_NEAR(p[2], 128, 1);
        EXPECT_EQ(p[3], 255);
    }
    freeSprite(sprite);
    EXPECT_FALSE(beginDrawing(sprite));
    freeAllFonts();
}

TEST_F(PlatformScreen, DisplayModesAndExtraAlpha) {
    const SpriteId green = createSpriteFromImage(NewSprite, pictureOf(4, 4, {0xFF00FF00u}));
    const SpriteId clear = createSpriteFromImage(NewSprite, pictureOf(4, 4, {0x00FFFFFFu}));
    struct Case {
        int64_t alpha;
        int expectedGreen;
    };
    for (const Case& c : {Case{-5, 0}, Case{0, 0}, Case{128, 128}, Case{255, 255}, Case{999, 255}}) {
        displaySpriteAlphaExtra(green, 10, 10, c.alpha);
        const Image shot = grab(10, 10, 4, 4);
        EXPECT_NEAR(pixelAt(shot, 1, 1)[1], c.expectedGreen, 1) << "alpha " << c.alpha;
        flip();
    }
    // Opaque display replaces what is below, alpha display of a clear sprite shows it through.
    displaySpriteOpaque(green, 0, 0);
    displaySpriteAlpha(clear, 0, 0);
    zoomSprite(green, 8, 8);
    displaySpriteOpaque(green, 20, 20);
    const Image shot = grab(0, 0, 40, 40);
    EXPECT_EQ(pixelAt(shot, 2, 2)[1], 255);
    EXPECT_EQ(pixelAt(shot, 27, 27)[1], 255);  // stretched to the displayed size
    EXPECT_EQ(pixelAt(shot, 29, 29)[1], 0);
    EXPECT_EQ(grabScreen(0, 150, 0, 20, 20), 0);  // outside the screen
    flip();
    // A frame that starts with an opaque picture over the whole screen is drawn without clearing
    // first; one that leaves a row uncovered, or lets the screen show through, starts from black.
    const SpriteId red = createSpriteFromImage(NewSprite, pictureOf(160, 120, {0xFF0000FFu}));
    displaySpriteOpaque(red, 0, 0);
    EXPECT_EQ(pixelAt(grab(0, 0, 4, 4), 0, 0)[0], 255);
    flip();
    displaySpriteOpaque(red, 0, 1);
    const Image lowered = grab(0, 0, 4, 4);
    EXPECT_EQ(pixelAt(lowered, 0, 0)[0], 0);
    EXPECT_EQ(pixelAt(lowered, 0, 1)[0], 255);
    flip();
    displaySpriteAlphaExtra(red, 0, 0, 128);
    EXPECT_NEAR(pixelAt(grab(0, 0, 4, 4), 0, 0)[0], 128, 1);
    flip();
    freeSprite(red);
    freeSprite(green);
    freeSprite(clear);
}

// A picture shown with an extra alpha (below 255) over another comes out exactly: with a = its alpha * extra
// / 255, every channel is (picture * a + below * (255 - a)) / 255, both rounded to the nearest.
TEST_F(PlatformScreen, ExtraAlphaBlendsExactly) {
    const uint32_t below = 0xFFB07030u;  // straight RGBA, red in the low byte
    const SpriteId ground = createSpriteFromImage(NewSprite, pictureOf(160, 120, {below}));
    struct Case {
        uint32_t colour;
        int64_t extra;
    };
    // Fifteen pixels wide (eight, four and three at a time), the last one clear.
    for (const Case& c : {Case{0xFF10E0F0u, 1}, Case{0xFF10E0F0u, 128}, Case{0xC8FF0000u, 128}, Case{0x4D09C7EEu, 254},
                          Case{0x0100FFFFu, 254}, Case{0x80FFFFFFu, 3}}) {
        std::vector<uint32_t> row(15, c.colour);
        row.back() = 0;
        const SpriteId top = createSpriteFromImage(NewSprite, pictureOf(15, 3, row));
        displaySpriteOpaque(ground, 0, 0);
        displaySpriteAlphaExtra(top, 20, 30, c.extra);
        const Image shot = grab(20, 30, 15, 3);
        for (int64_t x = 0; x < 15; ++x)
            for (int channel = 0; channel < 3; ++channel) {
                const uint32_t colour = row[static_cast<size_t>(x)];
                const uint32_t a = ((colour >> 24) * static_cast<uint32_t>(c.extra) * 2 + 255) / 510;
                const uint32_t from = (colour >> (8 * channel)) & 0xFFu, under = (below >> (8 * channel)) & 0xFFu;
                EXPECT_EQ(pixelAt(shot, x, 1)[channel], ((from * a + under * (255 - a)) * 2 + 255) / 510)
                    << std::hex << colour << std::dec << " extra " << c.extra << " x " << x << " channel " << channel;
            }
        flip();
        freeSprite(top);
    }
    freeSprite(ground);
}

TEST_F(PlatformScreen, UnchangedFramesAreSkippedButPaced) {
    const SpriteId sprite = createSpriteFromImage(NewSprite, pictureOf(8, 8, {0xFF0000FFu}));
    auto frame = [&](int64_t x) {
        displaySpriteOpaque(sprite, x, 0);
        flip();
    };
    frame(0);
    const int64_t rendered = renderedFrameCount();
    const int64_t start = elapsedMs();
    frame(0);
    frame(0);
    EXPECT_EQ(renderedFrameCount(), rendered);
    frame(1);  // moved
    EXPECT_EQ(renderedFrameCount(), rendered + 1);
    ASSERT_TRUE(beginDrawing(sprite));  // new pixels
    drawImage(pictureOf(1, 1, {0xFFFFFFFFu}), 0, 0);
    endDrawing();
    frame(1);
    EXPECT_EQ(renderedFrameCount(), rendered + 2);
    requestRepaint();
    frame(1);
    EXPECT_EQ(renderedFrameCount(), rendered + 3);
    injectWindowEvent(WindowEvent::RepaintRequested);  // an expose repaints too
    pumpEvents();
    EXPECT_EQ(nextWindowEvent(), WindowEvent::RepaintRequested);
    frame(1);
    EXPECT_EQ(renderedFrameCount(), rendered + 4);
    frame(1);
    EXPECT_EQ(renderedFrameCount(), rendered + 4);
    // At 60 frames a second each flip waits until more than 16 ms have passed.
    EXPECT_EQ(elapsedMs() - start, 7 * 17);
    freeSprite(sprite);
}

TEST_F(PlatformScreen, SpriteChangedAfterDisplayShowsWhatItHeld) {
    const SpriteId sprite = createSpriteFromImage(NewSprite, pictureOf(4, 4, {0xFF0000FFu}));
    displaySpriteOpaque(sprite, 0, 0);
    ASSERT_TRUE(beginDrawing(sprite));
    drawImage(pictureOf(4, 4, {0xFFFF0000u}), 0, 0);
    endDrawing();
    freeSprite(sprite);
    const Image shot = grab(0, 0, 4, 4);
    EXPECT_EQ(pixelAt(shot, 0, 0)[0], 255);
    EXPECT_EQ(pixelAt(shot, 0, 0)[2], 0);
    flip();
}

// Once a texture holds a picture, the picture lets go of its own pixels; they come back exactly
// when wanted again: decoded anew for a picture loaded from PNG, read back from the texture for one
// drawn on (every alpha value and colour of it, transparent pixels included), and drawing goes on.
TEST_F(PlatformScreen, PicturesShownComeBackExactlyWhenReadOrDrawnOnAgain) {
    Image drawn = pictureOf(16, 3, {0xFF204060u});
    for (int64_t i = 0; i < 16 * 3; ++i) {
        drawn.pixels[i * 4 + 0] = static_cast<uint8_t>(i * 5);
        drawn.pixels[i * 4 + 1] = static_cast<uint8_t>(255 - i * 3);
        drawn.pixels[i * 4 + 3] = static_cast<uint8_t>(i * 17 % 256);
    }
    const std::vector<uint8_t> png = pngOf(drawn);
    struct Case {
        const char* name;
        SpriteId sprite;
    };
    const SpriteId blank = createSprite(NewSprite, 16, 3);
    ASSERT_TRUE(beginDrawing(blank));
    drawImage(drawn, 0, 0);
    endDrawing();
    const Case cases[] = {{"drawn on", blank}, {"loaded from PNG", loadSprite(NewSprite, png.data(), png.size())}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        displaySpriteAlpha(c.sprite, 0, 0);
        flip();
        flip();  // the texture now holds the picture
        Image read;
        ASSERT_TRUE(readSpritePixels(c.sprite, read));
        EXPECT_EQ(read.pixels, drawn.pixels);
        displaySpriteAlpha(c.sprite, 0, 0);
        flip();
        ASSERT_TRUE(beginDrawing(c.sprite));
        drawImage(pictureOf(1, 1, {0xFF0000FFu}), 0, 0);
        endDrawing();
        ASSERT_TRUE(readSpritePixels(c.sprite, read));
        EXPECT_EQ(read.pixels[0], 255);
        EXPECT_EQ(std::vector<uint8_t>(read.pixels.begin() + 4, read.pixels.end()),
                  std::vector<uint8_t>(drawn.pixels.begin() + 4, drawn.pixels.end()));
        freeSprite(c.sprite);
    }
}

// A large drawn picture (a panel) is packed while it is out of use and comes back exactly: when
// read, when shown, and when drawn on, after which the new pixels are the ones packed next time.
TEST_F(PlatformScreen, DrawnPicturesOutOfUseArePackedAndComeBackExactly) {
    Image drawn = pictureOf(256, 128, {0x00000000u});
    for (int64_t i = 0; i < 256 * 128; ++i) {
        drawn.pixels[i * 4 + 0] = static_cast<uint8_t>(i / 256);
        drawn.pixels[i * 4 + 2] = static_cast<uint8_t>(i % 7 * 30);
        drawn.pixels[i * 4 + 3] = i % 256 < 200 ? 255 : 0;
    }
    const SpriteId panel = createSprite(NewSprite, 256, 128);
    ASSERT_TRUE(beginDrawing(panel));
    drawImage(drawn, 0, 0);
    endDrawing();
    // Something else on the screen meanwhile: the screen shows the panel for as long as it is in
    // the last frame.
    const SpriteId dot = createSprite(NewSprite, 2, 2);
    auto flipUntilPacked = [&](int limit) {
        for (int i = 0; i < limit && !spritePacked(panel); ++i) {
            displaySpriteAlpha(dot, 0, 0);
            stepPictures();
            flip();
        }
        return spritePacked(panel);
    };
    // Never shown yet: packed within the second.
    ASSERT_TRUE(flipUntilPacked(70));
    Image read;
    ASSERT_TRUE(readSpritePixels(panel, read));
    EXPECT_TRUE(read.pixels == drawn.pixels);
    // Shown every frame, it stays as it is; two seconds after the last showing it is packed again.
    for (int i = 0; i < 200; ++i) {
        displaySpriteAlpha(panel, 0, 0);
        stepPictures();
        flip();
        ASSERT_FALSE(spritePacked(panel)) << i;
    }
    EXPECT_FALSE(flipUntilPacked(100));
    ASSERT_TRUE(flipUntilPacked(100));
    // Shown again straight from its packed copy: the screen has its pixels exactly.
    displaySpriteOpaque(panel, 0, 0);
    const Image shown = grab(0, 0, 160, 120);
    for (int64_t y = 0; y < 120; ++y)
        for (int64_t x = 0; x < 160; ++x)
            ASSERT_EQ(0, memcmp(&shown.pixels[static_cast<size_t>((y * 160 + x) * 4)],
                                &drawn.pixels[static_cast<size_t>((y * 256 + x) * 4)], 3))
                << x << "," << y;
    flip();
    ASSERT_TRUE(flipUntilPacked(200));
    // Drawn on: the old packed copy is gone, the new pixels are packed and come back.
    ASSERT_TRUE(beginDrawing(panel));
    drawImage(pictureOf(1, 1, {0xFF0000FFu}), 0, 0);
    endDrawing();
    ASSERT_TRUE(flipUntilPacked(70));
    ASSERT_TRUE(readSpritePixels(panel, read));
    EXPECT_EQ(read.pixels[0], 255);
    EXPECT_EQ(read.pixels[3], 255);
    EXPECT_TRUE(std::equal(read.pixels.begin() + 4, read.pixels.end(), drawn.pixels.begin() + 4));
    // A copy shows the same pixels.
    const SpriteId copy = copySprite(panel, NewSprite);
    ASSERT_NE(copy, 0);
    Image copied;
    ASSERT_TRUE(readSpritePixels(copy, copied));
    EXPECT_TRUE(copied.pixels == read.pixels);
    freeSprite(copy);
    freeSprite(panel);
    freeSprite(dot);
}

TEST_F(PlatformScreen, BmpIsBottomUpAndBlendedOverWhite) {
    Image picture;
    picture.width = 2;
    picture.height = 2;
    picture.pixels = {255, 0, 0, 255, 0,  0,   255, 0,     // top: opaque red, clear blue
                      0,   0, 0, 128, 10, 200, 30,  255};  // bottom: half black, opaque green
    const SpriteId sprite = createSpriteFromImage(NewSprite, picture);
    const std::string dir = makeTempFolder();
    ASSERT_FALSE(dir.empty());
    const std::string path = dir + "Tavimo shot.bmp";
    ASSERT_TRUE(saveSpriteBmp(sprite, path));
    std::vector<uint8_t> file;
    ASSERT_TRUE(readWholeFile(path, file));
    auto u32 = [&](size_t at) {
        return file[at] | file[at + 1] << 8 | file[at + 2] << 16 | uint32_t(file[at + 3]) << 24;
    };
    auto u16 = [&](size_t at) { return file[at] | file[at + 1] << 8; };
    ASSERT_EQ(file.size(), 54u + 16u);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(u32(2), 70u);
    EXPECT_EQ(u32(10), 54u);
    EXPECT_EQ(u32(14), 40u);
    EXPECT_EQ(u32(18), 2u);
    EXPECT_EQ(u32(22), 2u);
    EXPECT_EQ(u16(26), 1);
    EXPECT_EQ(u16(28), 32);
    EXPECT_EQ(u32(30), 0u);
    EXPECT_EQ(u32(34), 16u);
    const std::vector<uint8_t> rows(file.begin() + 54, file.end());
    const std::vector<uint8_t> expected = {127, 127, 127, 0, 30,  200, 10,  0,  // bottom row first
                                           0,   0,   255, 0, 255, 255, 255, 0};
    EXPECT_EQ(rows, expected);
    std::vector<std::string> names;
    ASSERT_TRUE(listDirectory(dir, "*", names));
    EXPECT_EQ(names, std::vector<std::string>{"Tavimo shot.bmp"});  // no temporary left behind
    removeFile(path);
    rmdir(dir.c_str());
    freeSprite(sprite);
}

// The screen goes to its bitmap a strip of rows at a time; every row lands where it belongs.
TEST_F(PlatformScreen, ScreenBmpHoldsTheFrameAboutToBeShown) {
    Image picture;
    picture.width = 160;
    picture.height = 120;
    picture.pixels.resize(160 * 120 * 4);
    for (int64_t y = 0; y < 120; ++y)
        for (int64_t x = 0; x < 160; ++x) {
            uint8_t* p = &picture.pixels[static_cast<size_t>((y * 160 + x) * 4)];
            p[0] = static_cast<uint8_t>(x), p[1] = static_cast<uint8_t>(y * 2), p[2] = static_cast<uint8_t>(x ^ y);
            p[3] = 255;
        }
    const SpriteId sprite = createSpriteFromImage(NewSprite, picture);
    const std::string dir = makeTempFolder();
    ASSERT_FALSE(dir.empty());
    displaySpriteOpaque(sprite, 0, 0);
    std::string path;
    ASSERT_TRUE(saveScreenBmp(dir + "Tavimo shot", path));
    EXPECT_EQ(path, dir + "Tavimo shot.bmp");
    // A second one in the same second takes the next name; nothing else is left in the folder.
    std::string second;
    ASSERT_TRUE(saveScreenBmp(dir + "Tavimo shot", second));
    EXPECT_EQ(second, dir + "Tavimo shot (2).bmp");
    std::vector<std::string> names;
    ASSERT_TRUE(listDirectory(dir, "*", names));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Tavimo shot (2).bmp", "Tavimo shot.bmp"}));
    std::vector<uint8_t> file;
    ASSERT_TRUE(readWholeFile(path, file));
    ASSERT_EQ(file.size(), 54u + 160u * 120u * 4u);
    for (int64_t y = 0; y < 120; ++y)
        for (int64_t x = 0; x < 160; x += 7) {
            const uint8_t* bmp = &file[static_cast<size_t>(54 + ((119 - y) * 160 + x) * 4)];
            const uint8_t* p = &picture.pixels[static_cast<size_t>((y * 160 + x) * 4)];
            ASSERT_EQ((std::vector<uint8_t>{bmp[0], bmp[1], bmp[2], bmp[3]}),
                      (std::vector<uint8_t>{p[2], p[1], p[0], 0}))
                << x << "," << y;
        }
    flip();
    removeFile(path);
    rmdir(dir.c_str());
    freeSprite(sprite);
}

TEST_F(PlatformScreen, ScriptedInputReachesTheSnapshots) {
    injectMouseMove(40, 30);
    injectMouseButton(MouseButton::Left, true);
    injectMouseButton(MouseButton::Left, false);  // pressed and released between two snapshots
    pumpEvents();
    examineMouse();
    EXPECT_EQ(mouseX(), 40);
    EXPECT_EQ(mouseY(), 30);
    EXPECT_TRUE(mouseButtonDown(MouseButton::Left));
    EXPECT_FALSE(mouseButtonDown(MouseButton::Right));
    examineMouse();
    EXPECT_FALSE(mouseButtonDown(MouseButton::Left));

    injectKey(Key::M, true);
    pumpEvents();
    examineKeyboard();
    EXPECT_TRUE(keyHeld(Key::M));
    EXPECT_FALSE(keyReleased(Key::M));
    injectKey(Key::M, false);
    pumpEvents();
    examineKeyboard();
    EXPECT_TRUE(keyReleased(Key::M));
    EXPECT_FALSE(keyHeld(Key::M));
    examineKeyboard();
    EXPECT_FALSE(keyReleased(Key::M));  // once only

    const WindowEvent sequence[] = {WindowEvent::FocusLost, WindowEvent::Minimised, WindowEvent::Restored,
                                    WindowEvent::FocusGained, WindowEvent::CloseRequested};
    injectWindowEvent(WindowEvent::FocusLost);
    pumpEvents();
    EXPECT_FALSE(isScreenActive());
    for (size_t i = 1; i < std::size(sequence); ++i) injectWindowEvent(sequence[i]);
    // Nothing changes until the next pump delivers them.
    EXPECT_FALSE(isScreenActive());
    EXPECT_EQ(nextWindowEvent(), WindowEvent::FocusLost);
    pumpEvents();
    EXPECT_TRUE(isScreenActive());
    for (size_t i = 1; i < std::size(sequence); ++i) EXPECT_EQ(nextWindowEvent(), sequence[i]);
    EXPECT_EQ(nextWindowEvent(), WindowEvent::None);
    EXPECT_FALSE(showMessageBox("Tavimo::", "no screen for a box here"));
}

TEST(PlatformSound, HandlesAreNeverReusedAndReportTheirOwnStatus) {
    ASSERT_TRUE(initSound());
    const std::vector<uint8_t> shortSound = readSource("tests/fixtures/tone-short.ogg");
    const std::vector<uint8_t> longSound = readSource("tests/fixtures/quiet-long.ogg");  // mono, 22050 Hz, streamed
    ASSERT_FALSE(shortSound.empty());
    EXPECT_FALSE(loadSound(1, {1, 2, 3}));
    ASSERT_TRUE(loadSound(2, shortSound));
    ASSERT_TRUE(loadSound(0, longSound));

    const int64_t first = playSound(2, SoundNewChannel, 25);
    ASSERT_GT(first, 0);
    EXPECT_EQ(soundStatus(2, first), SoundPlaying);
    EXPECT_EQ(soundStatus(0, first), SoundStopped);  // another sound's number
    stopSound(2, first);
    EXPECT_EQ(soundStatus(2, first), SoundStopped);
    const int64_t second = playSound(2, SoundNewChannel, 25);
    EXPECT_NE(second, first);
    EXPECT_EQ(soundStatus(2, first), SoundStopped);
    EXPECT_EQ(soundStatus(2, second), SoundPlaying);

    const int64_t music = playSound(0, SoundLoop | SoundNewChannel, 100);
    ASSERT_GT(music, 0);
    pauseSound(0, music);
    EXPECT_EQ(soundStatus(0, music), SoundPaused);
    setSoundVolume(0, 500, music);
    resumeSound(0, music);
    EXPECT_EQ(soundStatus(0, music), SoundPlaying);

    // The short sound ends by itself; its channel is taken again under a new handle.
    for (int i = 0; i < 300 && soundStatus(2, second) != SoundStopped; ++i) delayMs(10);
    EXPECT_EQ(soundStatus(2, second), SoundStopped);
    std::vector<int64_t> handles;
    for (int i = 0; i < 40; ++i) handles.push_back(playSound(2, SoundNewChannel, 0));
    for (int64_t handle : handles)
        if (handle != 0) {
            EXPECT_NE(handle, first);
            EXPECT_NE(handle, second);
        }
    EXPECT_EQ(soundStatus(2, second), SoundStopped);
    EXPECT_EQ(soundStatus(0, music), SoundPlaying);
    // Playing without a new channel ends the sound's other instances.
    const int64_t alone = playSound(2, 0, 0);
    EXPECT_EQ(soundStatus(2, handles.front()), SoundStopped);
    EXPECT_EQ(soundStatus(2, alone), SoundPlaying);
    stopAllSounds();
    EXPECT_EQ(soundStatus(0, music), SoundStopped);
    freeAllSounds();
    EXPECT_EQ(playSound(2, SoundNewChannel, 50), 0);
    closeSound();
}

TEST(PlatformBasics, ClockDatesShuffleFilesAndResize) {
    EXPECT_EQ(formatDate("%dd-%mm-%yyyy %hh-%ii-%ss", DateTime{2024, 3, 5, 9, 4, 7}), "05-03-2024 09-04-07");
    useFastClock(true);
    const int64_t before = elapsedMs();
    delayMs(250);
    EXPECT_EQ(elapsedMs() - before, 250);
    useFastClock(false);

    std::vector<int64_t> values(60);
    for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<int64_t>(i / 2);
    const std::vector<int64_t> original = values;
    shuffleArray(values.data(), static_cast<int64_t>(values.size()));
    EXPECT_NE(values, original);
    std::sort(values.begin(), values.end());
    EXPECT_EQ(values, original);

    const std::string dir = makeTempFolder();
    ASSERT_FALSE(dir.empty());
    ASSERT_TRUE(writeFileAtomically(dir + "a.language", "one"));
    ASSERT_TRUE(writeFileAtomically(dir + "a.language", "two"));
    ASSERT_TRUE(writeFileAtomically(dir + "b.txt", ""));
    EXPECT_FALSE(writeFileAtomically(dir + "missing/c.txt", "x"));
    std::vector<std::string> names;
    ASSERT_TRUE(listDirectory(dir, "*.language", names));
    EXPECT_EQ(names, std::vector<std::string>{"a.language"});
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(readWholeFile(dir + "a.language", bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "two");
    EXPECT_EQ(fileSize(dir + "b.txt"), 0);
    EXPECT_EQ(fileSize(dir + "nothing"), -1);
    removeFile(dir + "a.language");
    removeFile(dir + "b.txt");
    rmdir(dir.c_str());

    // Resizing keeps a flat colour flat, transparent edges included.
    Image flat = pictureOf(5, 3, {0x80336699u});
    Image result;
    for (auto [w, h] : {std::pair{20, 12}, std::pair{2, 1}, std::pair{5, 3}}) {
        ASSERT_TRUE(resizeImage(flat, w, h, result));
        ASSERT_EQ(result.width, w);
        for (int64_t i = 0; i < w * h; ++i)
            EXPECT_EQ(std::vector<uint8_t>(result.pixels.begin() + i * 4, result.pixels.begin() + i * 4 + 4),
                      (std::vector<uint8_t>{0x99, 0x66, 0x33, 0x80}));
    }
    EXPECT_FALSE(resizeImage(flat, 0, 4, result));
}

// Blocks keep their bytes when they grow or shrink across the size at which they move between
// the heap and mappings of their own; zeroed blocks read as zero on either side of it.
TEST(PlatformBasics, MemoryBlocksKeepTheirBytesAcrossEverySize) {
    const size_t small = 1000, large = largeBlockBytes + 12345, larger = 3 * largeBlockBytes;
    const std::pair<size_t, size_t> moves[] = {{small, large},  {large, small},     {large, larger},
                                               {larger, large}, {small, small / 2}, {0, large}};
    for (auto [from, to] : moves) {
        SCOPED_TRACE(std::to_string(from) + " -> " + std::to_string(to));
        auto* block = static_cast<uint8_t*>(allocateBlock(from));
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % alignof(std::max_align_t), 0u);
        for (size_t i = 0; i < from; ++i) block[i] = static_cast<uint8_t>(i * 7 + 1);
        block = static_cast<uint8_t*>(reallocateBlock(block, to));
        ASSERT_NE(block, nullptr);
        for (size_t i = 0; i < std::min(from, to); ++i) ASSERT_EQ(block[i], static_cast<uint8_t>(i * 7 + 1)) << i;
        std::memset(block, 0xAB, to);  // every byte of the new size is there to write
        freeBlock(block);
    }
    for (size_t bytes : {small, large}) {
        auto* zeroed = static_cast<uint8_t*>(allocateZeroedBlock(bytes / 4, 4));
        ASSERT_NE(zeroed, nullptr);
        EXPECT_TRUE(std::all_of(zeroed, zeroed + bytes / 4 * 4, [](uint8_t b) { return b == 0; }));
        freeBlock(zeroed);
    }
    EXPECT_EQ(allocateZeroedBlock(SIZE_MAX / 2, 4), nullptr);
    EXPECT_EQ(allocateBlock(SIZE_MAX - 8), nullptr);
    freeBlock(nullptr);
}

// Each architecture writes its processor's name under its own key in /proc/cpuinfo (shortened
// real texts); the per-core "processor" index is never taken for a name.
TEST(PlatformBasics, ProcessorNameFromCpuinfoOfEachArchitecture) {
    const struct {
        const char* machine;
        const char* cpuinfo;
        const char* name;
    } cases[] = {
        {"x86-64",
         "processor\t: 0\nvendor_id\t: GenuineIntel\nmodel name\t: Intel(R) Core(TM) i5-8250U CPU @ 1.60GHz\n",
         "Intel(R) Core(TM) i5-8250U CPU @ 1.60GHz"},
        {"arm 32-bit", "Processor\t: ARMv7 Processor rev 4 (v7l)\nprocessor\t: 0\nHardware\t: BCM2835\n",
         "ARMv7 Processor rev 4 (v7l)"},
        {"arm64 board",
         "processor\t: 0\nBogoMIPS\t: 108.00\nCPU part\t: 0xd08\n\nHardware\t: BCM2835\nModel\t\t: "
         "Raspberry Pi 4 Model B Rev 1.4\n",
         "Raspberry Pi 4 Model B Rev 1.4"},
        {"mips", "system type\t\t: MT7621\nprocessor\t\t: 0\ncpu model\t\t: MIPS 1004Kc V2.15\n", "MIPS 1004Kc V2.15"},
        {"powerpc", "processor\t: 0\ncpu\t\t: POWER9 (architected), altivec supported\nclock\t\t: 2200.000000MHz\n",
         "POWER9 (architected), altivec supported"},
        {"risc-v", "processor\t: 0\nhart\t\t: 1\nisa\t\t: rv64imafdc\nmmu\t\t: sv39\nuarch\t\t: sifive,u74-mc\n",
         "sifive,u74-mc"},
        {"empty value skipped", "model name\t:   \nHardware\t: Generic DT based system\n", "Generic DT based system"},
        {"nothing known", "processor\t: 0\nBogoMIPS\t: 50.00\n", ""},
        {"no text", "", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::processorNameFromCpuinfo(c.cpuinfo), c.name) << c.machine;
    // This machine's own name is never blank-padded.
    const std::string own = platform::cpuBrand();
    if (!own.empty()) {
        EXPECT_NE(own.front(), ' ');
        EXPECT_NE(own.back(), ' ');
    }
}

}  // namespace
