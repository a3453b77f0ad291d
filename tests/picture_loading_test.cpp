// Pictures on their way to sprites: resizing quality, the fitted size, sprites of PNG bytes that
// are decoded only when their pixels are needed, and damaged bytes (real SDL, offscreen video).
#include <gtest/gtest.h>

#include "support/pictures.h"
#include "support/process.h"

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "pack/pack.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/image.h"
#include "platform/screen.h"
#include "platform/window.h"

namespace {

using namespace platform;

// A folder of its own for the files a test keeps pictures in.
std::string keptFolder() {
    return makeTempDir() + "/";
}

PixelBuffer copyOf(const PixelBuffer& pixels) { return PixelBuffer(pixels.begin(), pixels.end()); }

// An entry of the game's pack, and its picture decoded whole.
void packPicture(const char* entry, std::vector<uint8_t>& png, Image& whole) {
    const PackHandle pack = openPack(std::string(TAVIMO_BUILD_DIR) + "/Tavimo.data");
    ASSERT_NE(pack, nullptr);
    ASSERT_TRUE(extractEntryToMemory(pack, entry, png));
    ASSERT_TRUE(decodeImage(png.data(), png.size(), whole));
}

// The whole picture fitted to a width the plain way: resized at once (or kept, at its own width).
bool fittedPlainly(const Image& whole, int64_t width, Image& fitted) {
    if (width != whole.width) return resizeImage(whole, width, fittedHeight(whole.width, whole.height, width), fitted);
    fitted = Image{whole.width, whole.height, copyOf(whole.pixels)};
    return true;
}

std::vector<uint8_t> pixel(const Image& image, int64_t x, int64_t y) {
    const auto at = image.pixels.begin() + (y * image.width + x) * 4;
    return std::vector<uint8_t>(at, at + 4);
}

TEST(PictureResizing, ReducingAveragesAndLeavesNoDarkFringes) {
    struct Case {
        Image source;
        int64_t width, height;
        std::vector<uint8_t> expected;  // every result pixel
    };
    const Case cases[] = {
        // Black and white stripes average to grey, whatever the phase of the pixels.
        {pictureOf(4, 4, {0xFF000000u, 0xFFFFFFFFu}), 2, 2, {128, 128, 128, 255}},
        {pictureOf(6, 1, {0xFF000000u, 0xFFFFFFFFu, 0xFF000000u}), 1, 1, {85, 85, 85, 255}},
        // A transparent (black) neighbour halves the alpha but keeps the colour.
        {pictureOf(2, 2, {0xFF0000FFu, 0x00000000u}), 1, 1, {255, 0, 0, 128}},
        {pictureOf(4, 2, {0x800000FFu, 0x00000000u}), 2, 1, {255, 0, 0, 64}},
    };
    for (const Case& c : cases) {
        Image result;
        ASSERT_TRUE(resizeImage(c.source, c.width, c.height, result));
        for (int64_t y = 0; y < c.height; ++y)
            for (int64_t x = 0; x < c.width; ++x) EXPECT_EQ(pixel(result, x, y), c.expected);
    }
    // Enlarging blends neighbours smoothly and keeps the ends.
    Image ramp = pictureOf(2, 1, {0xFF000000u, 0xFFFFFFFFu});
    Image wide;
    ASSERT_TRUE(resizeImage(ramp, 8, 1, wide));
    EXPECT_EQ(pixel(wide, 0, 0)[0], 0);
    EXPECT_EQ(pixel(wide, 7, 0)[0], 255);
    for (int64_t x = 1; x < 8; ++x) EXPECT_GE(pixel(wide, x, 0)[0], pixel(wide, x - 1, 0)[0]);
}

TEST(PictureResizing, FittedHeightRoundsHalvesToEven) {
    struct Case {
        int64_t imageWidth, imageHeight, width, height;
    };
    for (const Case& c : {Case{3840, 2160, 1920, 1080}, Case{2880, 1920, 1366, 911}, Case{2, 1, 5, 2}, Case{2, 1, 7, 4},
                          Case{3072, 1920, 1280, 800}})
        EXPECT_EQ(fittedHeight(c.imageWidth, c.imageHeight, c.width), c.height);
}

class PngSprites : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(initSprites());
        ASSERT_TRUE(initVideo());
        ASSERT_TRUE(openWindow(64, 48, false, "Tavimo pictures"));
        ASSERT_TRUE(openDrawingSurface());
        setFrameRate(60);
        useFastClock(true);
    }
    static void TearDownTestSuite() {
        closeScreen();
        closeWindow();
        useFastClock(false);
    }
};

TEST_F(PngSprites, SizeAtOnceAndPixelsFittedWhenNeeded) {
    // 8x4 of red and blue columns, fitted to 4 wide: 4x2 of their average.
    const std::vector<uint8_t> png = pngOf(pictureOf(8, 4, {0xFF0000FFu, 0xFFFF0000u}));
    const SpriteId fitted = loadSpriteFitted(NewSprite, png.data(), png.size(), 4);
    ASSERT_NE(fitted, 0);
    EXPECT_EQ(spriteWidth(fitted), 4);
    EXPECT_EQ(spritePixelHeight(fitted), 2);
    Image read;
    ASSERT_TRUE(readSpritePixels(fitted, read));
    ASSERT_EQ(read.pixels.size(), 4u * 2 * 4);
    for (int64_t i = 0; i < 8; ++i) EXPECT_EQ(pixel(read, i % 4, i / 4), (std::vector<uint8_t>{128, 0, 128, 255}));

    // Already that wide: kept as it is.
    const SpriteId same = loadSpriteFitted(NewSprite, png.data(), png.size(), 8);
    EXPECT_EQ(spritePixelWidth(same), 8);
    EXPECT_EQ(spritePixelHeight(same), 4);

    // Bytes that do not start a PNG give no sprite, fitted or not.
    const uint8_t junk[] = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g', 0};
    EXPECT_EQ(loadSpriteFitted(7, junk, sizeof junk, 4), 0);
    EXPECT_EQ(loadSprite(7, junk, sizeof junk), 0);
    EXPECT_FALSE(spriteExists(7));
    freeSprite(fitted);
    freeSprite(same);
}

TEST_F(PngSprites, BytesWhoseChunksAreNotWholeGiveNoSprite) {
    const std::vector<uint8_t> good = pngOf(pictureOf(16, 16, {0xFFFFFFFFu}));
    ASSERT_TRUE(pngChunksIntact(good.data(), good.size()));
    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
    };
    const Case cases[] = {
        {"image data flipped, checksum wrong",
         [](std::vector<uint8_t>& b) { ASSERT_TRUE(damageImageData(b, 2, 8, false)); }},
        {"cut short inside the image data", [](std::vector<uint8_t>& b) { b.resize(b.size() - 20); }},
        {"no end chunk", [](std::vector<uint8_t>& b) { b.resize(b.size() - 12); }},
        {"header checksum wrong", [](std::vector<uint8_t>& b) { b[29] ^= 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> png = good;
        c.damage(png);
        EXPECT_FALSE(pngChunksIntact(png.data(), png.size()));
        EXPECT_EQ(loadSprite(7, png.data(), png.size()), 0);
        EXPECT_EQ(loadSpriteFitted(7, png.data(), png.size(), 8), 0);
        EXPECT_FALSE(spriteExists(7));
    }
}

TEST_F(PngSprites, BrokenPictureDataDrawsNothing) {
    std::vector<uint8_t> png = pngOf(pictureOf(16, 16, {0xFFFFFFFFu}));
    // Image data that does not inflate, inside chunks whose checksums are right: only decoding
    // finds it.
    ASSERT_TRUE(damageImageData(png, 2, 8, true));
    const int64_t failedBefore = failedDecodeCount();
    const SpriteId broken = loadSprite(NewSprite, png.data(), png.size());
    ASSERT_NE(broken, 0);
    EXPECT_EQ(spriteWidth(broken), 16);
    EXPECT_FALSE(spriteUnreadable(broken));
    displaySpriteOpaque(broken, 0, 0);
    ASSERT_NE(grabScreen(8, 0, 0, 16, 16), 0);
    Image shot;
    ASSERT_TRUE(readSpritePixels(8, shot));
    for (int64_t i = 0; i < 16 * 16; ++i) EXPECT_EQ(shot.pixels[i * 4], 0);
    Image read;
    EXPECT_FALSE(readSpritePixels(broken, read));
    EXPECT_EQ(copySprite(broken, NewSprite), 0);
    EXPECT_FALSE(beginDrawing(broken));
    EXPECT_TRUE(spriteUnreadable(broken));
    EXPECT_EQ(failedDecodeCount(), failedBefore + 1);
    flip();
    freeSprite(broken);
    freeSprite(8);
}

// The game's pictures on their way to the screen (decoded in strips and fitted on the way) match
// the whole picture decoded and then resized, pixel for pixel, at the sizes players use.
TEST_F(PngSprites, FittedWhileDecodingMatchesDecodingThenResizing) {
    std::vector<uint8_t> png;
    Image whole;
    ASSERT_NO_FATAL_FAILURE(packPicture("quellora_16x9.png", png, whole));
    for (int64_t width : {1280, 1920, 3840}) {
        SCOPED_TRACE(width);
        const SpriteId fitted = loadSpriteFitted(NewSprite, png.data(), png.size(), width);
        ASSERT_NE(fitted, 0);
        Image read, expected;
        ASSERT_TRUE(readSpritePixels(fitted, read));
        ASSERT_TRUE(fittedPlainly(whole, width, expected));
        ASSERT_EQ(read.width, expected.width);
        ASSERT_EQ(read.height, expected.height);
        EXPECT_TRUE(read.pixels == expected.pixels);
        freeSprite(fitted);
        // The splash's quick way up: decoded and kept in a file the first time, read back the next.
        const std::string folder = keptFolder();
        const std::string kept = folder + "splash.pixels";
        for (const char* pass : {"decoded and kept", "read back", "decoded ahead", "read back ahead"}) {
            SCOPED_TRACE(pass);
            if (std::strstr(pass, "ahead") != nullptr) {
                if (std::strcmp(pass, "decoded ahead") == 0) std::remove(kept.c_str());
                fitPictureAhead([&] { return png; }, width, kept);
            }
            const SpriteId now = loadSpriteFittedNow(NewSprite, png.data(), png.size(), width, kept);
            ASSERT_NE(now, 0);
            ASSERT_TRUE(readSpritePixels(now, read));
            EXPECT_EQ(read.width, expected.width);
            EXPECT_TRUE(read.pixels == expected.pixels);
            freeSprite(now);
        }
        std::remove(kept.c_str());
        rmdir(folder.c_str());
    }
}

// Full-screen pictures decode straight into their texture, a strip of rows at a time; on a large
// screen one set aside lets go of it and decodes again when it is next shown. Either way the
// screen shows exactly the fitted pixels, and a damaged picture is still found while it rests.
TEST_F(PngSprites, FullScreenPicturesGoStraightToTheScreenAndRest) {
    std::vector<uint8_t> png;
    Image whole;
    ASSERT_NO_FATAL_FAILURE(packPicture("03_16x9.png", png, whole));
    for (int64_t width : {1280, 3840}) {
        SCOPED_TRACE(width);
        Image expected;
        ASSERT_TRUE(fittedPlainly(whole, width, expected));
        const SpriteId sprite = loadSpriteFitted(NewSprite, png.data(), png.size(), width);
        ASSERT_NE(sprite, 0);
        enum Pass { DecodedAhead, WantedAgainAfterResting, ShownWhileResting };
        for (Pass pass : {DecodedAhead, WantedAgainAfterResting, ShownWhileResting}) {
            SCOPED_TRACE(pass);
            if (pass == DecodedAhead) {
                decodeAllPictures();
            } else {
                restSprite(sprite, true);
                for (int frame = 0; frame < 2; ++frame) {
                    stepPictures();
                    flip();
                }
                if (pass == WantedAgainAfterResting) restSprite(sprite, false);
            }
            // The window onto the picture at its corners and across strips in the middle.
            const int64_t height = expected.height;
            for (auto [x, y] :
                 {std::pair<int64_t, int64_t>{0, 0}, {width / 2 + 3, height / 2 - 21}, {width - 64, height - 48}}) {
                displaySpriteOpaque(sprite, -x, -y);
                const SpriteId shot = grabScreen(NewSprite, 0, 0, 64, 48);
                Image read;
                ASSERT_TRUE(readSpritePixels(shot, read));
                for (int64_t row = 0; row < 48; ++row)
                    ASSERT_EQ(0, memcmp(&read.pixels[static_cast<size_t>(row * 64 * 4)],
                                        &expected.pixels[static_cast<size_t>(((y + row) * width + x) * 4)], 64 * 4))
                        << "row " << y + row;
                freeSprite(shot);
                stepPictures();
                flip();
            }
        }
        restSprite(sprite, false);
        freeSprite(sprite);
    }
    // A damaged one set aside before it decodes is still checked, and found.
    ASSERT_TRUE(damageImageData(png, 2, 8, true));
    const int64_t failedBefore = failedDecodeCount();
    const SpriteId broken = loadSpriteFitted(NewSprite, png.data(), png.size(), 3840);
    ASSERT_NE(broken, 0);
    restSprite(broken, true);
    decodeAllPictures();
    EXPECT_TRUE(spriteUnreadable(broken));
    EXPECT_EQ(failedDecodeCount(), failedBefore + 1);
    freeSprite(broken);
}

// A kept file is used only when it holds exactly the pixels of these bytes at this width, whole:
// anything else is decoded again and the file written anew. The pixels below are read from the
// file, not decoded, once it is right.
TEST_F(PngSprites, KeptPixelsAreReadOnlyWhenTheyMatchAndAreWhole) {
    const std::vector<uint8_t> png = pngOf(pictureOf(8, 4, {0xFF204080u}));
    const std::vector<uint8_t> other = pngOf(pictureOf(8, 4, {0xFF000000u}));
    const std::string folder = keptFolder();
    const std::string kept = folder + "picture.pixels";
    constexpr size_t headerBytes = 40, checksumAt = 36;
    auto readFile = [&] {
        std::vector<uint8_t> bytes;
        readWholeFile(kept, bytes);
        return bytes;
    };
    auto writeFile = [&](const std::vector<uint8_t>& bytes) {
        FILE* f = std::fopen(kept.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    };
    auto firstPixel = [&](const std::vector<uint8_t>& bytes, int64_t width) {
        const SpriteId sprite = loadSpriteFittedNow(NewSprite, bytes.data(), bytes.size(), width, kept);
        Image read;
        EXPECT_TRUE(readSpritePixels(sprite, read));
        freeSprite(sprite);
        return read.pixels.empty() ? std::vector<uint8_t>{} : pixel(read, 0, 0);
    };
    const std::vector<uint8_t> decoded = {0x80, 0x40, 0x20, 0xFF};

    ASSERT_EQ(firstPixel(png, 8), decoded);
    const std::vector<uint8_t> good = readFile();
    ASSERT_EQ(good.size(), headerBytes + 8 * 4 * 4);
    // A file with other pixels, whole and with its checksum right, is what the sprite shows.
    std::vector<uint8_t> painted = good;
    painted[headerBytes] = 1;
    const uint32_t sum = static_cast<uint32_t>(adler32(1, painted.data() + headerBytes, 8 * 4 * 4));
    std::memcpy(&painted[checksumAt], &sum, sizeof sum);
    writeFile(painted);
    EXPECT_EQ(firstPixel(png, 8)[0], 1);

    struct Damage {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> apply;
    };
    const Damage damages[] = {
        {"a pixel changed", [](std::vector<uint8_t>& f) { f[headerBytes + 5] ^= 0x10; }},
        {"cut short", [](std::vector<uint8_t>& f) { f.resize(f.size() - 1); }},
        {"one byte more", [](std::vector<uint8_t>& f) { f.push_back(0); }},
        {"only the header", [](std::vector<uint8_t>& f) { f.resize(headerBytes); }},
        {"empty", [](std::vector<uint8_t>& f) { f.clear(); }},
        {"another version", [](std::vector<uint8_t>& f) { f[8] ^= 1; }},
        {"not ours", [](std::vector<uint8_t>& f) { f[0] = 'X'; }},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        std::vector<uint8_t> bytes = painted;
        d.apply(bytes);
        writeFile(bytes);
        EXPECT_EQ(firstPixel(png, 8), decoded);
        EXPECT_EQ(readFile(), good);  // written anew
    }
    // Other bytes or another width: decoded, and the file now holds those.
    writeFile(painted);
    EXPECT_EQ(firstPixel(other, 8), (std::vector<uint8_t>{0, 0, 0, 255}));
    EXPECT_EQ(firstPixel(png, 4), decoded);
    EXPECT_EQ(readFile().size(), headerBytes + 4 * 2 * 4);
    // A folder where the file should be, or no file to write: the picture still comes up.
    std::remove(kept.c_str());
    ASSERT_EQ(mkdir(kept.c_str(), 0700), 0);
    EXPECT_EQ(firstPixel(png, 8), decoded);
    rmdir(kept.c_str());
    EXPECT_EQ(firstPixel(png, 8), decoded);
    const std::string nowhere = folder + "missing/picture.pixels";
    const SpriteId sprite = loadSpriteFittedNow(NewSprite, png.data(), png.size(), 8, nowhere);
    EXPECT_NE(sprite, 0);
    freeSprite(sprite);
    // Bytes that do not decode give no sprite, kept file or not.
    std::vector<uint8_t> broken = png;
    ASSERT_TRUE(damageImageData(broken, 0, 8, true));
    EXPECT_EQ(loadSpriteFittedNow(NewSprite, broken.data(), broken.size(), 8, kept), 0);
    std::remove(kept.c_str());
    rmdir(folder.c_str());
}

// A picture fitted ahead is taken only by the load it was made for: anything else about it that
// differs, or fitting that failed, and the picture asked for is fitted then and there.
TEST_F(PngSprites, PicturesFittedAheadAreTakenOnlyWhenTheyMatch) {
    const std::vector<uint8_t> png = pngOf(pictureOf(8, 4, {0xFF204080u}));
    const std::vector<uint8_t> other = pngOf(pictureOf(8, 4, {0xFF000000u}));
    std::vector<uint8_t> broken = png;
    ASSERT_TRUE(damageImageData(broken, 0, 8, true));
    const std::string folder = keptFolder();
    const std::string kept = folder + "picture.pixels", elsewhere = folder + "other.pixels";
    const std::vector<uint8_t> decoded = {0x80, 0x40, 0x20, 0xFF};
    struct Case {
        const char* what;
        std::vector<uint8_t> aheadBytes;
        int64_t aheadWidth;
        std::string aheadKept;
        std::vector<uint8_t> bytes;       // loaded then, at width 8 and kept in `kept`
        std::vector<uint8_t> firstPixel;  // empty: no sprite
    };
    const Case cases[] = {
        {"everything the same", png, 8, kept, png, decoded},
        {"another picture ahead", other, 8, kept, png, decoded},
        {"the same picture wanted at another width", png, 4, kept, png, decoded},
        {"another kept file", other, 8, elsewhere, png, decoded},
        {"no bytes ahead", {}, 8, kept, png, decoded},
        {"bytes ahead that do not decode", broken, 8, kept, png, decoded},
        {"a good picture ahead of bytes that do not decode", png, 8, kept, broken, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::remove(kept.c_str());
        fitPictureAhead([bytes = c.aheadBytes] { return bytes; }, c.aheadWidth, c.aheadKept);
        const SpriteId sprite = loadSpriteFittedNow(NewSprite, c.bytes.data(), c.bytes.size(), 8, kept);
        if (c.firstPixel.empty()) {
            EXPECT_EQ(sprite, 0);
            continue;
        }
        Image read;
        ASSERT_TRUE(readSpritePixels(sprite, read));
        EXPECT_EQ(read.width, 8);
        EXPECT_EQ(pixel(read, 0, 0), c.firstPixel);
        EXPECT_EQ(pixel(read, 7, 3), c.firstPixel);
        freeSprite(sprite);
    }
    std::remove(kept.c_str());
    std::remove(elsewhere.c_str());
    rmdir(folder.c_str());
}

}  // namespace
