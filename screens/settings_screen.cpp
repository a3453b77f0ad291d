// The settings screen: its panel, every variant of every row as a sprite, the seven records, and
// the pending copies of the settings it works on until Apply.
#include "screens/settings_screen.h"

#include <vector>

#include "display/display.h"
#include "display/sprite_slots.h"
#include "platform/screen.h"
#include "platform/text.h"
#include "screens/panel_drawing.h"
#include "screens/panel_geometry.h"
#include "settings/languages.h"
#include "settings/strings.h"

namespace {

// Renders a row under a number the platform picks and records the owning handle in madeRowSprites,
// so clearing that list releases the sprite. A result of 0 is handed back to the caller but not
// recorded.
platform::SpriteId newRowSprite(Menus& menus, const std::string& label, const std::string& value, uint32_t colour,
                                int64_t width) {
    const platform::SpriteId sprite = screens::renderRowSprite(platform::NewSprite, label, value, colour, width);
    if (sprite != 0) menus.madeRowSprites.emplace_back(sprite);
    return sprite;
}

// The language entry the settings screen shows: the list's current entry, or its first.
int64_t shownLanguagePosition(const Menus& menus, const LanguageList& languageList) {
    // The current position is -1 after the list has been rebuilt. The upper bound is the number of
    // row sprites, not of list entries, because the result indexes languageRowSprites.
    const int64_t position = currentLanguagePosition(languageList);
    if (position < 0 || position >= static_cast<int64_t>(menus.languageRowSprites.size())) return 0;
    return position;
}

// The empty case must be caught first, since the fallback position 0 would lie outside an empty
// vector. The reference points into menus and holds only until drawSettings refills the rows.
const LanguageRowSprites& shownLanguageRow(const Menus& menus, const LanguageList& languageList) {
    if (menus.languageRowSprites.empty()) return menus.emptyLanguageRow;
    return menus.languageRowSprites[static_cast<size_t>(shownLanguagePosition(menus, languageList))];
}

//---- Behaviour ---------------------------------------------------------------------------------

// Opens on copies of the current settings.
void openSettings(PanelHost& host, Panel&) {
    Menus& m = host.menus();
    // Called for its side effect: the search leaves the list's current entry on the matching code,
    // and shownLanguageRow reads that entry rather than pendingLanguage.
    findLanguageIndex(host.languageList(), settings.Language);
    m.pendingLanguage = settings.Language;
    m.pendingMusic = settings.Music;
    m.pendingSounds = settings.Sounds;
    m.pendingGameScreen = settings.GameScreen;
    m.pendingResolution = settings.Resolution;
    // Must follow the copies above, because the sprites are chosen from the pending values.
    highlightSettings(m, host.languageList(), SettingsRow::None);
}

// Rows light up under the pointer, the resolution row only while the pending mode is windowed
// (it is inert otherwise); the two icons are chosen without lighting up.
void hoverSettings(PanelHost& host, Panel& panel, int64_t px, int64_t py) {
    using enum SettingsRow;
    int64_t& choice = panel.choice;
    // The SettingsRow values are the button numbers, so a hit converts straight to a row.
    const auto hit = static_cast<SettingsRow>(hitButton(panel, 7, px, py));
    const auto chosen = static_cast<SettingsRow>(choice);
    const bool resolutionLive = host.menus().pendingGameScreen == ScreenMode::Windowed;
    if ((hit >= Language && hit <= GameScreen) || (hit == Resolution && resolutionLive)) {
        // While the pointer stays on the same row its sprites are already right, so nothing is
        // reassigned.
        if (chosen != hit) {
            choice = static_cast<int64_t>(hit);
            highlightSettings(host.menus(), host.languageList(), hit);
        }
    } else if (hit == Resolution) {
        if (chosen >= Language && chosen <= GameScreen) highlightSettings(host.menus(), host.languageList(), None);
        choice = 0;
    } else if (hit == Apply || hit == Back) {
        choice = static_cast<int64_t>(hit);
    } else {
        // Unlike the branch for the inert resolution row, this range includes Resolution, which
        // may have been lit while the pending mode was windowed.
        if (chosen >= Language && chosen <= Resolution) highlightSettings(host.menus(), host.languageList(), None);
        choice = 0;
    }
}

// The choice keeps its value while the panel slides; a click then does nothing.
ScreenState clickSettings(PanelHost& host, Panel& panel, int64_t, int64_t) {
    using enum ScreenState;
    Menus& m = host.menus();
    LanguageList& languageList = host.languageList();
    // The click acts on the row that hoverSettings last chose; the click's own coordinates are
    // ignored.
    const auto row = static_cast<SettingsRow>(panel.choice);
    switch (row) {
        case SettingsRow::Language:
            // With no language installed the row has nothing to switch to.
            if (languageCount(languageList) == 0) return Settings;
            // nextLanguage returns false on the last entry without moving, and firstLanguage then
            // wraps round. With three languages the positions run 0, 1, 2, 0; from -1 the first
            // step lands on 0.
            if (!nextLanguage(languageList)) firstLanguage(languageList);
            m.pendingLanguage = currentLanguageCode(languageList);
            break;
        case SettingsRow::Music: m.pendingMusic = isOn(m.pendingMusic) ? 0 : 1; break;
        case SettingsRow::Sounds: m.pendingSounds = isOn(m.pendingSounds) ? 0 : 1; break;
        case SettingsRow::GameScreen: m.pendingGameScreen = nextScreenMode(m.pendingGameScreen); break;
        case SettingsRow::Resolution:
            // Only the sizes that fit on the desktop are offered.
            do {
                // Steps at least once and skips sizes that do not fit. With lastResolution 5 and a
                // pending 3, it tries 4, then 5, then wraps to 0. Index 0 is accepted without a
                // fit test, which guarantees that the loop ends even when nothing else fits.
                m.pendingResolution = m.pendingResolution >= display.lastResolution ? 0 : m.pendingResolution + 1;
            } while (m.pendingResolution != 0 && !resolutionFits(m.pendingResolution));
            break;
        // The host decides which screen comes next, so this case bypasses the highlight below.
        case SettingsRow::Apply: return host.applySettings();
        case SettingsRow::Back:
            panel.choice = 0;
            // The state remains Settings while the panel sinks; leaving for the main menu is the
            // job of the slidOut hook in settingsRow.
            slideOut(panel);
            return Settings;
        default: return Settings;
    }
    // The clicked row stays lit but shows its new value. A change of screen mode also greys or
    // revives the resolution row here.
    highlightSettings(m, languageList, row);
    return Settings;
}

// Pending changes are dropped.
ScreenState escapeSettings(PanelHost&, Panel& panel) {
    // Escape counts only while the panel rests, so a slide already under way is not started again.
    if (panel.slide == 0) {
        panel.choice = 0;
        slideOut(panel);
    }
    return ScreenState::Settings;
}

// The resolution row is inert unless the pending mode is windowed.
uint32_t settingsUnavailable(PanelHost& host) {
    // Bit n of the result stands for button n, and 0 means that no button is blocked. For
    // Resolution, button 5, the mask is 1 << 5 = 32.
    if (host.menus().pendingGameScreen == ScreenMode::Windowed) return 0;
    return 1u << static_cast<int>(SettingsRow::Resolution);
}

constexpr ButtonGrid settingsGrid() {
    ButtonGrid grid = column(6);
    // Index 5 is the sixth row from the top; widening it to two buttons fits seven buttons into
    // six rows.
    grid.rows[5] = {6, 7};  // Apply and Back side by side
    return grid;
}

}  // namespace

// Renders the panel picture and every row variant, then resets the five row records to fixed first
// values. Those ignore the pending settings, so highlightSettings has to run afterwards for the
// rows to show them. With placePanel false, the panel's position and the left, top and right edges
// of the hit boxes keep their earlier values.
void drawSettings(Menus& menus, const LanguageList& languageList, bool placePanel) {
    using namespace platform;
    static const screens::PanelLook look = {
        SettingsPanel, SettingsPicture, FontSlot::SettingsTitle, "tSettingsTITLE", 125, 115, FontSlot::SettingsRow};
    int64_t w = 0, h = 0;
    // Width and height of the scaled panel. They stay 0 when beginPanel fails, and the row
    // rendering and row offsets further down use them either way.
    int64_t wr = 0;
    int64_t hd = 0;
    if (screens::beginPanel(look, w, h)) {
        // Integer division drops the remainder before scaling: a screen height of 1080 gives k =
        // 10 and a panel height of 650, not 702. The width multiplies before it divides to keep
        // the proportions, so a picture of 800 by 600 would become 866 wide.
        const int64_t k = openScreenHeight() / 100;
        wr = k * 65 * w / h;
        hd = k * 65;
        zoomSprite(SettingsPanel, wr, hd);
        const int64_t wd = wr;
        if (placePanel) {
            // The division rounds down, so the + 1 makes slideFrames steps cover more than the
            // panel's height. With a height of 650 and 20 frames, for example, the step is 33 and
            // the whole way 660.
            screens::placeBelowScreen(menus.settings, wd, hd / slideFrames + 1);
            // Hit boxes are laid out for where the panel comes to rest, not for its starting place
            // below the screen.
            const int64_t b = restingBase(menus.settings);
            for (int64_t i = 1; i <= 5; ++i) {
                // Positions are scaled from the picture's own units to the panel's size on screen.
                // The bottom edge is missing here because it depends on the height of a row sprite
                // that has not been rendered yet.
                MenuButton& row = menus.settings.buttons[i];
                row.left = menus.settings.x + wd * panelGeometry::settingsRowLeft / panelGeometry::settingsSize.width;
                row.top = b + hd * panelGeometry::settingsRowY[i] / panelGeometry::settingsSize.height;
                row.right = menus.settings.x + wd * panelGeometry::settingsRowRight / panelGeometry::settingsSize.width;
            }
            using namespace panelGeometry;
            screens::placeIcon(menus.settings.buttons[6], settingsApplyIcon, settingsSize, menus.settings.x, b, wd, hd);
            screens::placeIcon(menus.settings.buttons[7], settingsBackIcon, settingsSize, menus.settings.x, b, wd, hd);
        }
        endDrawing();
    }

    // The rows with fixed values.
    struct FixedRow {
        int64_t slot;
        const char* label;
        const char* value;
    };
    const FixedRow fixedRows[7] = {
        {MusicOnRow, "tSettingsMUSIC", "tSettingsON"},
        {MusicOffRow, "tSettingsMUSIC", "tSettingsOFF"},
        {SoundsOnRow, "tSettingsSOUNDFX", "tSettingsON"},
        {SoundsOffRow, "tSettingsSOUNDFX", "tSettingsOFF"},
        {WindowedRow, "tSettingsSCREENMODE", "tSettingsWINDOWED"},
        {FullscreenRow, "tSettingsSCREENMODE", "tSettingsFULLSCREEN"},
        {BorderlessRow, "tSettingsSCREENMODE", "tSettingsBORDERLESS"},
    };
    for (const FixedRow& row : fixedRows) {
        const std::string label = lookupText(row.label);
        const std::string value = lookupText(row.value);
        // Each fixed row takes two neighbouring slots, normal and then hover; highlightSettings
        // relies on this when it adds 1.
        screens::renderRowSprite(row.slot, label, value, normalColour, wr);
        screens::renderRowSprite(row.slot + 1, label, value, hoverColour, wr);
    }

    // From here the sprite numbers kept in the resolution and language tables are stale until the
    // loops below refill them, and those in the records until the final loop.
    menus.madeRowSprites.clear();

    // One row per resolution, in three colours.
    const std::string resolutionLabel = lookupText("tSettingsRESOLUTION");
    // The bound is inclusive, so lastResolution must stay below resolutionCount, the size of the
    // sprite array.
    for (int64_t i = 0; i <= display.lastResolution; ++i) {
        const std::string& text = display.resolutionTable[i].text;
        menus.resolutionRowSprites[i].normalSprite = newRowSprite(menus, resolutionLabel, text, normalColour, wr);
    }
    for (int64_t i = 0; i <= display.lastResolution; ++i) {
        const std::string& text = display.resolutionTable[i].text;
        menus.resolutionRowSprites[i].hoverSprite = newRowSprite(menus, resolutionLabel, text, hoverColour, wr);
    }
    for (int64_t i = 0; i <= display.lastResolution; ++i) {
        const std::string& text = display.resolutionTable[i].text;
        menus.resolutionRowSprites[i].disabledSprite = newRowSprite(menus, resolutionLabel, text, disabledColour, wr);
    }

    // One row per installed language, kept parallel to the language list.
    const std::string languageLabel = lookupText("tSettingsLANGUAGE");
    menus.languageRowSprites.clear();
    for (const LanguageEntry& language : languageList.entries) {
        LanguageRowSprites element;
        element.normalSprite = newRowSprite(menus, languageLabel, screens::upperCase(language.name), normalColour, wr);
        menus.languageRowSprites.push_back(element);
    }
    // The loop above pushed one element per entry in list order, so index i means the same
    // language in both vectors.
    for (size_t i = 0; i < languageList.entries.size(); ++i) {
        menus.languageRowSprites[i].hoverSprite =
            newRowSprite(menus, languageLabel, screens::upperCase(languageList.entries[i].name), hoverColour, wr);
    }
    // Reset even when languages exist, so that no number of a released sprite lingers here.
    menus.emptyLanguageRow = {};
    if (languageList.entries.empty()) {
        menus.emptyLanguageRow.normalSprite = newRowSprite(menus, languageLabel, "", normalColour, wr);
        menus.emptyLanguageRow.hoverSprite = newRowSprite(menus, languageLabel, "", hoverColour, wr);
    }

    // First values of the records; highlightSettings follows the pending values from here on.
    const int64_t firstSprites[6] = {
        0,
        menus.languageRowSprites.empty() ? menus.emptyLanguageRow.normalSprite : menus.languageRowSprites[0].normalSprite,
        MusicOnRow,
        SoundsOnRow,
        WindowedRow,
        menus.resolutionRowSprites[0].hoverSprite,
    };
    // Buttons count from 1, which is why firstSprites begins with an unused 0. Its six elements
    // allow at most five riding buttons.
    for (int64_t i = 1; i <= menus.settings.ridingButtons; ++i) {
        MenuButton& row = menus.settings.buttons[i];
        row.sprite = firstSprites[i];
        row.x = menus.settings.x;
        // The drawing position follows the panel's present y, whereas the hit box top belongs to
        // the resting place, so the two differ while the panel is off its resting place.
        row.y = menus.settings.y + hd * panelGeometry::settingsRowY[i] / panelGeometry::settingsSize.height;
        row.bottom = row.top + spriteHeight(firstSprites[i]);
    }
}

// Works in layers, and their order matters: every row first gets its normal sprite, then the given
// row its hover sprite, and last the greyed resolution sprite overrides both. Passing None
// therefore clears any highlight. Only sprite numbers change; the panel's choice is left to the
// callers.
void highlightSettings(Menus& menus, const LanguageList& languageList, SettingsRow row) {
    MenuButton* records = menus.settings.buttons;
    const LanguageRowSprites& language = shownLanguageRow(menus, languageList);
    const int64_t resolution = menus.pendingResolution;
    const bool resolutionKnown = resolution >= 0 && resolution <= display.lastResolution;
    // A pending resolution outside the table gives a null entry, and the resolution record then
    // keeps the sprite it had.
    const ResolutionRowSprites* entry = resolutionKnown ? &menus.resolutionRowSprites[resolution] : nullptr;

    records[1].sprite = language.normalSprite;
    records[2].sprite = isOn(menus.pendingMusic) ? MusicOnRow : MusicOffRow;
    records[3].sprite = isOn(menus.pendingSounds) ? SoundsOnRow : SoundsOffRow;
    switch (menus.pendingGameScreen) {
        case ScreenMode::Fullscreen: records[4].sprite = FullscreenRow; break;
        case ScreenMode::Windowed: records[4].sprite = WindowedRow; break;
        case ScreenMode::Borderless: records[4].sprite = BorderlessRow; break;
        default: break;
    }
    if (entry != nullptr) records[5].sprite = entry->normalSprite;

    switch (row) {
        case SettingsRow::Language: records[1].sprite = language.hoverSprite; break;
        case SettingsRow::Music: records[2].sprite = isOn(menus.pendingMusic) ? MusicOnRow + 1 : MusicOffRow + 1; break;
        case SettingsRow::Sounds:
            records[3].sprite = isOn(menus.pendingSounds) ? SoundsOnRow + 1 : SoundsOffRow + 1;
            break;
        case SettingsRow::GameScreen:
            if (menus.pendingGameScreen == ScreenMode::Fullscreen) records[4].sprite = FullscreenRow + 1;
            if (menus.pendingGameScreen == ScreenMode::Windowed) records[4].sprite = WindowedRow + 1;
            if (menus.pendingGameScreen == ScreenMode::Borderless) records[4].sprite = BorderlessRow + 1;
            break;
        case SettingsRow::Resolution:
            if (entry != nullptr) records[5].sprite = entry->hoverSprite;
            break;
        default: break;
    }

    // The resolution matters only for a window: greyed out in the other modes, hovered or not.
    if (menus.pendingGameScreen != ScreenMode::Windowed && entry != nullptr) records[5].sprite = entry->disabledSprite;
}

// Connects the functions above to the shared panel handling. The button numbers are repeated in
// several places: firstIcon and the grid here, buttons 6 and 7 in drawSettings, the SettingsRow
// values and the panel's counts in Menus. Adding or moving a row means changing them together.
const PanelRow settingsRow = {
    .state = ScreenState::Settings,
    .panel = &Menus::settings,
    .sprite = SettingsPanel,
    .overBoard = false,
    .draw = [](Menus& menus, const PanelDrawing& d) { drawSettings(menus, d.languageList, d.placeButtons); },
    .open = openSettings,
    .hover = hoverSettings,
    .click = clickSettings,
    .escape = escapeSettings,
    .slidOut = exitToMainMenu,
    .grid = settingsGrid(),
    .unavailable = settingsUnavailable,
    .firstIcon = 6,
};
