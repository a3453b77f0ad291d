// Asset loading: each step opens the pack, extracts its entries into bounded buffers, makes
// sprites, sounds and fonts of them and logs each one. The first asset the game cannot run
// without that fails ends the step; its label goes back to start-up, which decides what to do.
#include "display/assets.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "audio/audio.h"
#include "base/log.h"
#include "base/paths.h"
#include "display/display.h"
#include "display/layout.h"
#include "display/sprite_slots.h"
#include "pack/pack.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/screen.h"
#include "platform/sound.h"
#include "platform/text.h"

namespace {

constexpr int64_t fontCapacity = 15728640;       // the font and each sound
constexpr int64_t fullScreenCapacity = 4194304;  // title, splash and background
constexpr int64_t logoCapacity = 409600;
constexpr int64_t pictureCapacity = 204800;  // every other picture

const char* const fontFamily = "Baloo";
const char* const boldFace = "Baloo-Bold.ttf";
const char* const soundEntries[] = {"music.ogg", "points_ticker_bonus_score_reward_jingle_01.ogg",
                                    "collect_item_14.ogg"};

std::string packPath() { return paths.GameDir + packFileName; }

// A zero-filled block of fixed capacity that lives for one load.
struct Buffer {
    uint8_t* bytes = nullptr;
    explicit Buffer(int64_t capacity)
        : bytes(static_cast<uint8_t*>(platform::allocateZeroedBlock(static_cast<size_t>(capacity), 1))) {}
    ~Buffer() { platform::freeBlock(bytes); }
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;
};

void logLoaded(LogLines& log, const std::string& label) { log.value("Load asset (" + label + "):", "OK"); }

// A picture that is not fatal but does not decode: its slot stays empty and the game runs on.
void logUnreadable(LogLines& log, const std::string& label) { log.value("Load asset (" + label + "):", "UNREADABLE"); }

int64_t roundToEven(double value) {
    // Sizes computed in real arithmetic are held in single precision and rounded to the nearest
    // integer, halves to even.
    return static_cast<int64_t>(std::nearbyint(static_cast<float>(value)));
}

// Extracts an entry the game cannot run without: its length, or nothing when the block is
// missing or the entry cannot be read.
std::optional<int64_t> extractRequired(Pack* pack, const std::string& name, const Buffer& buffer, int64_t capacity) {
    if (buffer.bytes == nullptr) return std::nullopt;
    const int64_t length = extractEntry(pack, name, buffer.bytes, capacity);
    if (length < 0) return std::nullopt;
    return length;
}

// Where a picture shown first (the splash at start-up, the title after a re-open), fitted to the
// screen, is kept between runs: the player's cache folder ($XDG_CACHE_HOME, else ~/.cache), made
// when missing; "" when there is none to use.
std::string keptPicturePath(const char* name) {
    if (*name == '\0') return "";
    bool found = false;
    std::string root = platform::environmentVariable("XDG_CACHE_HOME", &found);
    if (!found || root.empty() || root[0] != '/') {
        const std::string home = platform::environmentVariable("HOME", &found);
        if (!found || home.empty() || home[0] != '/') return "";
        root = home + "/.cache";
    }
    if (root.back() != '/') root += "/";
    const std::string folder = root + "tavimo/";
    if (!platform::pathExists(root)) platform::makeDirectory(root);
    if (!platform::pathExists(folder) && !platform::makeDirectory(folder)) return "";
    return folder + name;
}

struct FullScreenPicture {
    int64_t slot;
    const char* prefix;
    const char* label;
    const char* keptName;  // its file in the cache when it is shown first
};

// In the order the log lists them.
const FullScreenPicture fullScreenPictures[] = {{TitlePicture, "title_", "title", "title.pixels"},
                                                {StudioPicture, "quellora_", "quellora", "splash.pixels"},
                                                {Background, "03_", "background", ""}};

}  // namespace

void removeInterruptedCacheWrites() {
    for (const FullScreenPicture& picture : fullScreenPictures)
        if (const std::string path = keptPicturePath(picture.keptName); !path.empty())
            platform::removeLeftoverTemporaries(path);
}

namespace {

std::string fullScreenEntry(const FullScreenPicture& picture, AspectClass aspect) {
    return std::string(picture.prefix) + aspectVariant(aspect) + ".png";
}

Failed loadFullScreenPicture(Pack* pack, const FullScreenPicture& picture, int64_t firstPicture, LogLines& log) {
    Buffer buffer(fullScreenCapacity);
    if (buffer.bytes == nullptr) return assetFailure(std::string("memory - ") + picture.label);
    log.line(aspectLogLine(display.AspectRatio));
    const std::string entry = fullScreenEntry(picture, display.AspectRatio);
    const std::optional<int64_t> length = extractRequired(pack, entry, buffer, fullScreenCapacity);
    if (!length) return assetFailure(entry);

    // Fitted once to the screen width, so every frame draws it unscaled (decoded and fitted when
    // first shown, or earlier while frames wait). The picture shown first is needed at once anyway:
    // decoding it here reports a failure in its place.
    // The picture shown first, fitted, is also kept in the player's cache: the next start (or
    // re-open at this size) shows it without decoding it.
    const size_t size = static_cast<size_t>(*length);
    const bool loaded = picture.slot != firstPicture
                            ? platform::loadSpriteFitted(picture.slot, buffer.bytes, size, display.ScreenWidth) != 0
                            : platform::loadSpriteFittedNow(picture.slot, buffer.bytes, size, display.ScreenWidth,
                                                            keptPicturePath(picture.keptName)) != 0;
    if (!loaded) return assetFailure(std::string("image - ") + picture.label);
    display.pictureChecks.loaded.push_back({picture.slot, picture.label, true});
    logLoaded(log, picture.label);
    return std::nullopt;
}

// A sprite picture: a failed allocation skips it silently (sprite 0), a missing entry is a
// failure, a picture that does not decode leaves the slot empty (sprite 0) and is logged as such.
Failed loadPicture(Pack* pack, const std::string& entry, int64_t target, int64_t capacity,
                   const std::string& label, int64_t& sprite, LogLines& log) {
    sprite = 0;
    Buffer buffer(capacity);
    if (buffer.bytes == nullptr) return std::nullopt;
    const std::optional<int64_t> length = extractRequired(pack, entry, buffer, capacity);
    if (!length) return assetFailure(label);
    sprite = platform::loadSprite(target, buffer.bytes, static_cast<size_t>(*length));
    if (sprite == 0 || (display.pictureChecks.decodeAtLoad && !platform::decodeSpriteNow(sprite))) {
        if (sprite != 0) platform::freeSprite(target == platform::NewSprite ? sprite : target);
        sprite = 0;
        logUnreadable(log, label);
        return std::nullopt;
    }
    display.pictureChecks.loaded.push_back({sprite, label, false});
    logLoaded(log, label);
    return std::nullopt;
}

Failed loadPicture(Pack* pack, const std::string& entry, int64_t target, int64_t capacity,
                   const std::string& label, LogLines& log) {
    int64_t sprite = 0;
    return loadPicture(pack, entry, target, capacity, label, sprite, log);
}

// The menus' hover colour, opaque.
void paintFocusColour(uint8_t* pixel) { pixel[0] = 219, pixel[1] = 63, pixel[2] = 81, pixel[3] = 255; }

// The focus ring lies in the gap around a card (half the gap wide) and reaches a little onto the
// card on larger boards, so it is seen at any card size. A small patch of its colour is stretched
// into the sides of a ring around an icon the keys have chosen.
void makeFocusFrame() {
    constexpr int64_t margin = 5;
    const int64_t thickness = std::max<int64_t>(margin, display.TileSize / 20);
    platform::Image ring;
    ring.width = ring.height = display.TileSize + 2 * margin;
    if (ring.width <= 2 * thickness) return;
    ring.pixels.assign(static_cast<size_t>(ring.width * ring.height * 4), 0);
    for (int64_t y = 0; y < ring.height; ++y) {
        for (int64_t x = 0; x < ring.width; ++x) {
            const bool edge =
                x < thickness || y < thickness || x >= ring.width - thickness || y >= ring.height - thickness;
            if (edge) paintFocusColour(&ring.pixels[static_cast<size_t>((y * ring.width + x) * 4)]);
        }
    }
    platform::createSpriteFromImage(FocusFrame, std::move(ring));
    platform::Image patch;
    patch.width = patch.height = 4;
    patch.pixels.assign(4 * 4 * 4, 0);
    for (size_t i = 0; i < patch.pixels.size(); i += 4) paintFocusColour(&patch.pixels[i]);
    platform::createSpriteFromImage(FocusBar, std::move(patch));
}

Failed loadPictures(std::span<int64_t> tileSprites, int64_t firstPicture, LogLines& log,
                    const std::function<void()>& firstPictureLoaded);

}  // namespace

Failed loadFontFile(LogLines& log) {
    const PackHandle pack = openPack(packPath());
    if (pack == nullptr) return assetFailure("font");
    Buffer buffer(fontCapacity);
    const std::optional<int64_t> length = extractRequired(pack, "Baloo-Regular.ttf", buffer, fontCapacity);
    if (!length) return assetFailure("font");
    // The face is handed to the font system from memory: nothing is written to a shared
    // temporary directory. It is opened and every glyph loaded once here, so a damaged face
    // stops the game now rather than leaving its labels empty.
    if (!platform::registerFont(fontFamily, false, std::vector<uint8_t>(buffer.bytes, buffer.bytes + *length)))
        return assetFailure("font");
    logLoaded(log, "Baloo-Regular.ttf");
    // A real bold face makes the bold labels crisper than a synthetic one; it is optional, and
    // without a usable one the regular face is emboldened.
    std::vector<uint8_t> bold;
    if (!extractEntryToMemory(pack, boldFace, bold) || bold.empty())
        log.value("Load asset (" + std::string(boldFace) + "):", "missing, bold drawn from Baloo-Regular.ttf");
    else if (!platform::registerFont(fontFamily, true, std::move(bold)))
        log.value("Load asset (" + std::string(boldFace) + "):", "damaged, bold drawn from Baloo-Regular.ttf");
    return std::nullopt;
}

Failed loadSounds(LogLines& log) {
    const PackHandle pack = openPack(packPath());
    if (pack == nullptr) return assetFailure("music and sfx");
    for (int64_t number = MusicSound; number <= MatchSound; ++number) {
        const std::string entry = soundEntries[number];
        Buffer buffer(fontCapacity);
        const std::optional<int64_t> length = extractRequired(pack, entry, buffer, fontCapacity);
        if (!length) return assetFailure(entry);
        if (!platform::loadSound(number, std::vector<uint8_t>(buffer.bytes, buffer.bytes + *length))) return assetFailure(entry);
        logLoaded(log, entry);
    }
    return std::nullopt;
}

Failed finishSoundChecks() {
    int64_t failed = -1;
    if (platform::soundsDecode(failed)) return std::nullopt;
    return assetFailure(failed >= MusicSound && failed <= MatchSound ? soundEntries[failed] : "music and sfx");
}

Failed loadImageAssets(std::span<int64_t> tileSprites, int64_t firstPicture, LogLines& log,
                       const std::function<void()>& firstPictureLoaded) {
    PictureChecks& checks = display.pictureChecks;
    checks = PictureChecks{{}, platform::failedDecodeCount(), false};
    Failed failure = loadPictures(tileSprites, firstPicture, log, firstPictureLoaded);
    checks.decodeAtLoad = false;
    // A new screen opens on the splash or the title: the menus come before any game, so the
    // board's background is checked, then set aside.
    restFullScreenPictures(false);
    // The splash is shown only at start-up; a re-opened screen does not keep it.
    if (firstPicture != StudioPicture) platform::freeSprite(StudioPicture);
    return failure;
}

void fitFirstPictureAhead(int64_t firstPicture, int64_t width, int64_t height) {
    for (const FullScreenPicture& picture : fullScreenPictures) {
        if (picture.slot != firstPicture) continue;
        const std::string entry = fullScreenEntry(picture, classifyAspectRatio(width, height));
        platform::fitPictureAhead(
            [path = packPath(), entry]() -> std::vector<uint8_t> {
                const PackHandle pack = openPack(path);
                if (pack == nullptr) return {};
                Buffer buffer(fullScreenCapacity);
                if (buffer.bytes == nullptr) return {};
                const int64_t length = extractEntry(pack, entry, buffer.bytes, fullScreenCapacity);
                if (length < 0) return {};
                return std::vector<uint8_t>(buffer.bytes, buffer.bytes + length);
            },
            width, keptPicturePath(picture.keptName));
    }
}

void restFullScreenPictures(bool boardShown) {
    platform::restSprite(TitlePicture, boardShown);
    platform::restSprite(Background, !boardShown);
}

Failed checkDecodedPictures() {
    PictureChecks& checks = display.pictureChecks;
    if (platform::failedDecodeCount() == checks.failedDecodesSeen) return std::nullopt;
    checks.failedDecodesSeen = platform::failedDecodeCount();
    LogLines log;
    Failed failure;
    for (LoadedPicture& picture : checks.loaded) {
        if (picture.reported || !platform::spriteUnreadable(picture.sprite)) continue;
        picture.reported = true;
        if (picture.fullScreen) {
            failure = assetFailure(std::string("image - ") + picture.label);
            break;
        }
        logUnreadable(log, picture.label);
    }
    writeLog(log);
    return failure;
}

namespace {

Failed loadPictures(std::span<int64_t> tileSprites, int64_t firstPicture, LogLines& log,
                    const std::function<void()>& firstPictureLoaded) {
    const PackHandle pack = openPack(packPath());
    if (pack == nullptr) return assetFailure("");

    // The picture shown first is read first, so it goes up without waiting for the others. The log
    // lists the three in their fixed order all the same, up to the first that failed.
    constexpr size_t count = std::size(fullScreenPictures);
    LogLines lines[count];
    Failed failures[count];
    bool tried[count] = {};
    auto load = [&](size_t i) {
        failures[i] = loadFullScreenPicture(pack, fullScreenPictures[i], firstPicture, lines[i]);
        tried[i] = true;
        return !failures[i];
    };
    size_t first = count;
    for (size_t i = 0; i < count; ++i)
        if (fullScreenPictures[i].slot == firstPicture) first = i;
    const bool firstLoaded = first == count || load(first);
    if (first != count && firstLoaded && firstPictureLoaded) {
        firstPictureLoaded();
        display.pictureChecks.decodeAtLoad = true;
    }
    // After a failure only the pictures logged before it are still read: one of them may fail first.
    for (size_t i = 0; i < (firstLoaded ? count : first); ++i)
        if (i != first && !load(i)) break;
    for (size_t i = 0; i < count && tried[i]; ++i) {
        log.lines.insert(log.lines.end(), lines[i].lines.begin(), lines[i].lines.end());
        if (failures[i]) return failures[i];
    }

    struct SimplePicture {
        const char* entry;
        int64_t slot;
        int64_t capacity;
    };
    static const SimplePicture firstPictures[] = {
        {"shadow.png", ShadowPicture, pictureCapacity},
        {"pointer.png", Pointer, pictureCapacity},
        {"logo.png", Logo, logoCapacity},
    };
    for (const SimplePicture& p : firstPictures)
        if (Failed failed = loadPicture(pack, p.entry, p.slot, p.capacity, p.entry, log)) return failed;
    if (platform::spriteExists(Logo)) {
        const double w = static_cast<double>(platform::spritePixelWidth(Logo));
        const double h = static_cast<double>(platform::spritePixelHeight(Logo));
        const int64_t width = display.ScreenWidth / 100 * 50;
        const int64_t height = roundToEven(static_cast<double>(display.ScreenWidth) / 100.0 * 50.0 * h / w);
        platform::zoomSprite(Logo, width, height);
    }

    struct PanelPicture {
        const char* entry;
        int64_t picture;
        int64_t panel;
    };
    static const PanelPicture panels[] = {{"credits.png", CreditsPicture, CreditsPanel},
                                          {"credits.png", HelpPicture, HelpPanel},
                                          {"quit.png", QuitPicture, QuitPanel},
                                          {"mainmenu.png", MainMenuPicture, MainMenuPanel},
                                          {"ingamemenu.png", FinishedPicture, FinishedPanel},
                                          {"ingamemenu.png", InGameMenuPicture, InGameMenuPanel},
                                          {"settings.png", SettingsPicture, SettingsPanel}};
    for (const PanelPicture& p : panels) {
        if (Failed failed = loadPicture(pack, p.entry, p.picture, pictureCapacity, p.entry, log)) return failed;
        platform::copySprite(p.picture, p.panel);
    }

    for (size_t i = 0; i < tileSprites.size(); ++i) {
        char entry[16];
        std::snprintf(entry, sizeof entry, "tile%02d.png", static_cast<int>(i + 1));
        if (Failed failed =
                loadPicture(pack, entry, platform::NewSprite, pictureCapacity, "temps", tileSprites[i], log))
            return failed;
        if (tileSprites[i] != 0) platform::zoomSprite(tileSprites[i], display.TileSize, display.TileSize);
    }
    static const SimplePicture lastPictures[] = {
        {"back.png", CardBack, pictureCapacity},
        {"cardshadow.png", CardShadow, pictureCapacity},
        {"menu_template.png", ButtonPicture, pictureCapacity},
        {"settings_template.png", RowPicture, pictureCapacity},
    };
    for (const SimplePicture& p : lastPictures) {
        if (Failed failed = loadPicture(pack, p.entry, p.slot, p.capacity, p.entry, log)) return failed;
        // The card's back and shadow are drawn at the card's size.
        if (p.slot == CardBack || p.slot == CardShadow)
            platform::zoomSprite(p.slot, display.TileSize, display.TileSize);
    }

    platform::copySprite(ShadowPicture, Shade);
    platform::zoomSprite(Shade, display.ScreenWidth, display.ScreenHeight);
    makeFocusFrame();
    return std::nullopt;
}

}  // namespace

void loadFonts() {
    struct FontFace {
        FontSlot slot;
        int64_t points;
        bool bold;
    };
    static const FontFace fonts[] = {
        {FontSlot::Label, 60, true},          {FontSlot::MainMenuTitle, 130, false},
        {FontSlot::FinishedText, 60, true},   {FontSlot::FinishedTitle, 80, false},
        {FontSlot::InGameMenuText, 60, true}, {FontSlot::InGameMenuTitle, 80, false},
        {FontSlot::SettingsRow, 46, true},    {FontSlot::SettingsTitle, 80, false},
        {FontSlot::CreditsText, 35, true},    {FontSlot::CreditsTitle, 80, false},
        {FontSlot::HelpText, 30, true},       {FontSlot::HelpTitle, 80, false},
        {FontSlot::QuitText, 60, true},       {FontSlot::QuitTitle, 80, false},
    };
    for (const FontFace& f : fonts) platform::loadFont(static_cast<int64_t>(f.slot), fontFamily, f.points, f.bold);
}
