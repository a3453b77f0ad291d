// Asset loading: each step opens the pack, extracts its entries into bounded buffers, makes
// sprites, sounds and fonts of them, logs each one and closes the pack. Anything the game cannot
// run without ends it through the asset error box.
#include "display/assets.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/log.h"
#include "app/paths.h"
#include "app/shutdown.h"
#include "audio/audio.h"
#include "display/display.h"
#include "display/layout.h"
#include "display/pack.h"
#include "display/sprite_slots.h"
#include "game/board.h"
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

std::string packPath() { return paths.GameDir + "Tavimo.data"; }

// A zero-filled block of fixed capacity that lives for one load.
struct Buffer {
    uint8_t* bytes = nullptr;
    explicit Buffer(int64_t capacity) : bytes(static_cast<uint8_t*>(std::calloc(static_cast<size_t>(capacity), 1))) {}
    ~Buffer() { std::free(bytes); }
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;
};

void logLoaded(const std::string& label) { logValue("Load asset (" + label + "):", "OK"); }

// A picture that is not fatal but does not decode: its slot stays empty and the game runs on.
void logUnreadable(const std::string& label) { logValue("Load asset (" + label + "):", "UNREADABLE"); }

// Pictures are decoded after loading, when first needed or while frames wait; what was loaded is
// remembered so that a picture found not to decode later is still reported under its label.
struct LoadedPicture {
    int64_t sprite;
    std::string label;
    bool fullScreen;  // fatal when it does not decode
    bool reported = false;
};
std::vector<LoadedPicture> loadedPictures;
int64_t failedDecodesSeen = 0;
// Once the first picture is on screen, the pictures loaded after it are decoded at once: their log
// line then says whether they decode, and the time is spent behind a picture already shown.
bool decodeAtLoad = false;

int64_t roundToEven(double value) {
    // Sizes computed in real arithmetic are held in single precision and rounded to the nearest
    // integer, halves to even.
    return static_cast<int64_t>(std::nearbyint(static_cast<float>(value)));
}

// Extracts an entry whose absence is fatal; returns its length.
int64_t extractOrFail(Pack* pack, const std::string& name, Buffer& buffer, int64_t capacity, const std::string& label) {
    if (buffer.bytes == nullptr) fatalAssetError(label);
    const int64_t length = extractEntry(pack, name, buffer.bytes, capacity);
    if (length < 0) {
        closePack(pack);
        fatalAssetError(label);
    }
    return length;
}

struct FullScreenPicture {
    int64_t slot;
    const char* prefix;
    const char* label;
};

void loadFullScreenPicture(Pack* pack, const FullScreenPicture& picture, int64_t firstPicture) {
    Buffer buffer(fullScreenCapacity);
    if (buffer.bytes == nullptr) {
        closePack(pack);
        fatalAssetError(std::string("memory - ") + picture.label);
    }
    logLine(aspectLogLine(display.AspectRatio));
    const std::string entry = std::string(picture.prefix) + aspectVariant(display.AspectRatio) + ".png";
    const int64_t length = extractOrFail(pack, entry, buffer, fullScreenCapacity, entry);

    // Fitted once to the screen width, so every frame draws it unscaled (decoded and fitted when
    // first shown, or earlier while frames wait).
    // The picture shown first is needed at once anyway: decoding it here reports a failure in its
    // place.
    if (platform::loadSpriteFitted(picture.slot, buffer.bytes, static_cast<size_t>(length), display.ScreenWidth) == 0 ||
        (picture.slot == firstPicture && !platform::decodeSpriteNow(picture.slot))) {
        closePack(pack);
        fatalAssetError(std::string("image - ") + picture.label);
    }
    loadedPictures.push_back({picture.slot, picture.label, true});
    logLoaded(picture.label);
}

// A sprite picture: a failed allocation skips it silently, a missing entry is fatal, a picture
// that does not decode leaves the slot empty and is logged as such.
int64_t loadPicture(Pack* pack, const std::string& entry, int64_t target, int64_t capacity, const std::string& label) {
    Buffer buffer(capacity);
    if (buffer.bytes == nullptr) return 0;
    const int64_t length = extractOrFail(pack, entry, buffer, capacity, label);
    const int64_t sprite = platform::loadSprite(target, buffer.bytes, static_cast<size_t>(length));
    if (sprite == 0 || (decodeAtLoad && !platform::decodeSpriteNow(sprite))) {
        if (sprite != 0) platform::freeSprite(target == platform::NewSprite ? sprite : target);
        logUnreadable(label);
        return 0;
    }
    loadedPictures.push_back({sprite, label, false});
    logLoaded(label);
    return sprite;
}

}  // namespace

void loadFontFile() {
    Pack* pack = openPack(packPath());
    if (pack == nullptr) fatalAssetError("font");
    Buffer buffer(fontCapacity);
    const int64_t length = extractOrFail(pack, "Baloo-Regular.ttf", buffer, fontCapacity, "font");
    // The face is handed to the font system from memory: nothing is written to a shared
    // temporary directory. It is opened and every glyph loaded once here, so a damaged face
    // stops the game now rather than leaving its labels empty.
    if (!platform::registerFont(fontFamily, false, std::vector<uint8_t>(buffer.bytes, buffer.bytes + length))) {
        closePack(pack);
        fatalAssetError("font");
    }
    logLoaded("Baloo-Regular.ttf");
    // A real bold face makes the bold labels crisper than a synthetic one; it is optional, and
    // without a usable one the regular face is emboldened.
    std::vector<uint8_t> bold;
    if (!extractEntryToMemory(pack, boldFace, bold) || bold.empty())
        logValue("Load asset (" + std::string(boldFace) + "):", "missing, bold drawn from Baloo-Regular.ttf");
    else if (!platform::registerFont(fontFamily, true, std::move(bold)))
        logValue("Load asset (" + std::string(boldFace) + "):", "damaged, bold drawn from Baloo-Regular.ttf");
    closePack(pack);
}

void loadSounds() {
    Pack* pack = openPack(packPath());
    if (pack == nullptr) fatalAssetError("music and sfx");
    for (int64_t number = MusicSound; number <= MatchSound; ++number) {
        const std::string entry = soundEntries[number];
        Buffer buffer(fontCapacity);
        const int64_t length = extractOrFail(pack, entry, buffer, fontCapacity, entry);
        if (!platform::loadSound(number, std::vector<uint8_t>(buffer.bytes, buffer.bytes + length))) {
            closePack(pack);
            fatalAssetError(entry);
        }
        logLoaded(entry);
    }
    closePack(pack);
}

void finishSoundChecks() {
    int64_t failed = -1;
    if (!platform::soundsDecode(failed))
        fatalAssetError(failed >= MusicSound && failed <= MatchSound ? soundEntries[failed] : "music and sfx");
}

void loadImageAssets(int64_t firstPicture, const std::function<void()>& firstPictureLoaded) {
    loadedPictures.clear();
    decodeAtLoad = false;
    failedDecodesSeen = platform::failedDecodeCount();
    Pack* pack = openPack(packPath());
    if (pack == nullptr) fatalAssetError("");

    static const FullScreenPicture fullScreen[] = {
        {TitlePicture, "title_", "title"}, {StudioPicture, "quellora_", "quellora"}, {Background, "03_", "background"}};
    for (const FullScreenPicture& picture : fullScreen) {
        loadFullScreenPicture(pack, picture, firstPicture);
        if (picture.slot == firstPicture && firstPictureLoaded) {
            firstPictureLoaded();
            decodeAtLoad = true;
        }
    }

    loadPicture(pack, "shadow.png", ShadowPicture, pictureCapacity, "shadow.png");
    loadPicture(pack, "pointer.png", Pointer, pictureCapacity, "pointer.png");

    loadPicture(pack, "logo.png", Logo, logoCapacity, "logo.png");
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
        loadPicture(pack, p.entry, p.picture, pictureCapacity, p.entry);
        platform::copySprite(p.picture, p.panel);
    }

    for (int64_t i = 1; i <= pictureCount; ++i) {
        char entry[16];
        std::snprintf(entry, sizeof entry, "tile%02d.png", static_cast<int>(i));
        board.tileSprites[i - 1] = loadPicture(pack, entry, platform::NewSprite, pictureCapacity, "temps");
        if (board.tileSprites[i - 1] != 0)
            platform::zoomSprite(board.tileSprites[i - 1], display.TileSize, display.TileSize);
    }
    loadPicture(pack, "back.png", CardBack, pictureCapacity, "back.png");
    platform::zoomSprite(CardBack, display.TileSize, display.TileSize);
    loadPicture(pack, "cardshadow.png", CardShadow, pictureCapacity, "cardshadow.png");
    platform::zoomSprite(CardShadow, display.TileSize, display.TileSize);
    loadPicture(pack, "menu_template.png", ButtonPicture, pictureCapacity, "menu_template.png");
    loadPicture(pack, "settings_template.png", RowPicture, pictureCapacity, "settings_template.png");
    closePack(pack);

    platform::copySprite(ShadowPicture, Shade);
    platform::zoomSprite(Shade, display.ScreenWidth, display.ScreenHeight);
    // The splash is shown only at start-up; a re-opened screen does not keep it.
    if (firstPicture != StudioPicture) platform::freeSprite(StudioPicture);
    decodeAtLoad = false;
}

void checkDecodedPictures() {
    if (platform::failedDecodeCount() == failedDecodesSeen) return;
    failedDecodesSeen = platform::failedDecodeCount();
    for (LoadedPicture& picture : loadedPictures) {
        if (picture.reported || !platform::spriteUnreadable(picture.sprite)) continue;
        picture.reported = true;
        if (picture.fullScreen) fatalAssetError("image - " + picture.label);
        logUnreadable(picture.label);
    }
}

void loadFonts() {
    struct FontSlot {
        int64_t slot;
        int64_t points;
        bool bold;
    };
    static const FontSlot fonts[] = {{0, 60, true},   {1, 130, false}, {12, 60, true}, {13, 80, false}, {10, 60, true},
                                     {11, 80, false}, {4, 46, true},   {5, 80, false}, {2, 35, true},   {3, 80, false},
                                     {8, 30, true},   {9, 80, false},  {6, 60, true},  {7, 80, false}};
    for (const FontSlot& f : fonts) platform::loadFont(f.slot, fontFamily, f.points, f.bold);
}
