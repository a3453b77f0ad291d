// Menu panels: their button records, placements, slide counters, hovered choices and the
// procedures that render them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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

struct LanguageRowSprites {
    int64_t normalSprite = 0;
    int64_t hoverSprite = 0;
};

struct Menus {
    int64_t mainMenuPanelX = 0, mainMenuPanelY = 0, mainMenuSlideStep = 0, mainMenuChoice = 0, mainMenuSlide = -1;
    MenuButton mainMenuButtons[6];
    int64_t finishedPanelX = 0, finishedPanelY = 0, finishedSlideStep = 0, finishedChoice = 0, finishedSlide = -1;
    MenuButton finishedButtons[3];
    int64_t inGameMenuPanelX = 0, inGameMenuPanelY = 0, inGameMenuSlideStep = 0, inGameMenuChoice = 0,
            inGameMenuSlide = 0;
    MenuButton inGameMenuButtons[4];
    int64_t settingsPanelX = 0, settingsPanelY = 0, settingsSlideStep = 0, settingsSlide = 0, settingsChoice = 0;
    MenuButton settingsButtons[8];
    int64_t creditsPanelX = 0, creditsPanelY = 0, creditsSlideStep = 0, creditsSlide = 0;
    MenuButton creditsButtons[2];
    int64_t helpPanelX = 0, helpPanelY = 0, helpSlideStep = 0, helpSlide = 0;
    MenuButton helpButtons[2];
    int64_t quitPanelX = 0, quitPanelY = 0, quitSlideStep = 0, quitSlide = 0, quitChoice = 0;
    MenuButton quitButtons[3];
    int64_t inGameQuitPanelX = 0, inGameQuitPanelY = 0, inGameQuitSlideStep = 0, inGameQuitSlide = 0,
            inGameQuitChoice = 0;
    bool leaveGame = false;  // the in-game quit confirmation's answer: leave to the main menu
    MenuButton inGameQuitButtons[3];

    // The settings screen works on these copies until Apply.
    std::string pendingLanguage;
    int64_t pendingMusic = 1, pendingSounds = 1;
    ScreenMode pendingGameScreen = ScreenMode::Fullscreen;
    int64_t pendingResolution = 1;
    std::vector<LanguageRowSprites> languageRowSprites;  // parallel to languageList
};

extern Menus menus;

// Rendering (each renders its panel completely in the current language).
void drawMainMenu();
void highlightMainMenu(int64_t item);
// placePanel: also place the panel and its hit boxes (not while it rests on screen).
void drawSettings(bool placePanel);
void highlightSettings(SettingsRow row);
void drawHelp();
void drawCredits();
void drawInGameMenu();
void highlightInGameMenu(int64_t item);
void drawQuitConfirm();
// withButtons: also make the two label sprites and place the buttons.
void drawFinished(bool withButtons);
void highlightFinished(int64_t item);
// Word-wraps text at spaces into a column; returns the y of the last line.
int64_t drawWrappedText(int64_t x, int64_t y, int64_t width, int64_t lineHeight, const std::string& text,
                        uint32_t colour);
// The time line's "mm:ss" part for a game time.
std::string formatGameTime(int64_t gameTimeMs);
