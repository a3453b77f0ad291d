// Menu panels: their button records, placements, slide counters and hovered choices, and the
// screen flow's copies of the settings; each panel's render and behaviour are in its own file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "display/display.h"
#include "platform/screen.h"
#include "settings/languages.h"
#include "settings/settings.h"

// One clickable button of a panel. A point hits it when it lies strictly inside.
struct MenuButton {
    int64_t sprite = 0;
    int64_t x = 0;
    int64_t y = 0;
    int64_t left = 0;
    int64_t top = 0;
    int64_t right = 0;
    int64_t bottom = 0;
};

inline bool hitsButton(const MenuButton& b, int64_t px, int64_t py) {
    return b.left < px && px < b.right && b.top < py && py < b.bottom;
}

// Colours as RGBA with red in the lowest byte and alpha in the highest.
constexpr uint32_t rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a) { return r | (g << 8) | (b << 16) | (a << 24); }
constexpr uint32_t normalColour = rgba(108, 49, 17, 255);
constexpr uint32_t hoverColour = rgba(219, 63, 81, 255);
constexpr uint32_t shadowColour = rgba(145, 32, 64, 255);
constexpr uint32_t disabledColour = rgba(95, 95, 95, 95);

// The settings screen's buttons: five rows, then the apply and back icons.
enum class SettingsRow : int64_t {
    None = 0,
    Language = 1,
    Music = 2,
    Sounds = 3,
    GameScreen = 4,
    Resolution = 5,
    Apply = 6,
    Back = 7,
};

// A resolution's row on the settings screen in its three colours (the last for a mode without a
// window).
struct ResolutionRowSprites {
    int64_t normalSprite = 0;
    int64_t hoverSprite = 0;
    int64_t disabledSprite = 0;
};

struct LanguageRowSprites {
    int64_t normalSprite = 0;
    int64_t hoverSprite = 0;
};

// One menu panel. Its draw procedure places it one pixel below the screen and fills the step and
// the buttons; the slide counter is positive while it rises (counting down to 0), negative while it
// sinks (counting up to 0) and 0 while it rests. Buttons are indexed from 1.
struct Panel {
    int64_t x = 0;
    int64_t y = 0;
    int64_t slideStep = 0;      // pixels per slide frame
    int64_t slide = 0;          // the slide counter
    int64_t choice = 0;         // the hovered (or chosen) button; 0 for none
    int64_t ridingButtons = 0;  // buttons 1 to this are drawn over the panel and move with it
    int64_t buttonCount = 0;    // buttons 1 to this are in use
    MenuButton buttons[8];
};

// Where the top of a panel that rises in slideFrames steps comes to rest, minus one pixel: the
// base its hit boxes are placed from.
int64_t restingBase(const Panel& panel);

// A panel with its first slide counter, its number of buttons and how many of them ride on it.
constexpr Panel panelWith(int64_t slide, int64_t buttonCount, int64_t ridingButtons) {
    Panel panel;
    panel.slide = slide;
    panel.buttonCount = buttonCount;
    panel.ridingButtons = ridingButtons;
    return panel;
}

// A panel's buttons as the player sees them: rows from top to bottom, each a run of consecutive
// button numbers from left to right.
struct ButtonRow {
    int64_t first = 0;
    int64_t last = 0;
};
struct ButtonGrid {
    int64_t rowCount = 0;
    ButtonRow rows[8];
};

struct Menus {
    Panel mainMenu = panelWith(-1, 5, 5);
    Panel finished = panelWith(-1, 2, 2);
    Panel inGameMenu = panelWith(0, 3, 3);
    Panel settings = panelWith(0, 7, 5);        // five rows, then Apply and Back
    Panel credits = panelWith(0, 1, 0);         // its close button
    Panel help = panelWith(0, 1, 0);            // its close button
    Panel quit = panelWith(0, 2, 0);            // two icons, over the title picture
    Panel inGameQuit = panelWith(0, 2, 0);      // the same picture over the board
    bool leaveGame = false;  // the in-game quit confirmation's answer: leave to the main menu

    // The settings screen works on these copies until Apply.
    std::string pendingLanguage;
    int64_t pendingMusic = 1, pendingSounds = 1;
    ScreenMode pendingGameScreen = ScreenMode::Fullscreen;
    int64_t pendingResolution = 1;
    ResolutionRowSprites resolutionRowSprites[resolutionCount];  // parallel to the resolution table
    std::vector<LanguageRowSprites> languageRowSprites;          // parallel to languageList
    LanguageRowSprites emptyLanguageRow;  // the row shown when no language is installed: the label alone
    // Row sprites made under new numbers by the settings screen's last render; the next render
    // lets them go before it makes new ones, so repeated renders do not pile up sprites.
    std::vector<platform::OwnedSprite> madeRowSprites;
};

// Word-wraps text at spaces into a column; returns the y of the last line.
int64_t drawWrappedText(int64_t x, int64_t y, int64_t width, int64_t lineHeight, const std::string& text,
                        uint32_t colour);
// The time line's "mm:ss" part for a game time.
std::string formatGameTime(int64_t gameTimeMs);
