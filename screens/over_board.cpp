// The panels that take the main menu's width: the in-game menu, the quit confirmation and the
// finished screen.
#include "display/display.h"
#include "display/sprite_slots.h"
#include "game/board.h"
#include "platform/screen.h"
#include "platform/text.h"
#include "screens/panel_drawing.h"
#include "screens/screens.h"
#include "settings/strings.h"

namespace {

struct LabelItem {
    const char* key;
    int64_t designY;  // of the picture's 1118 pixels
    int64_t normalSprite;
};

constexpr LabelItem inGameItems[4] = {
    {"", 0, 0},
    {"tInGameRESUME", 360, InGameMenuResumeButton},
    {"tInGameRESTART", 520, InGameMenuRestartButton},
    {"tInGameQUIT", 680, InGameMenuQuitButton},
};

constexpr LabelItem finishedItems[3] = {
    {"", 0, 0},
    {"tFinishedNEWGAME", 520, FinishedNewGameButton},
    {"tFinishedMENU", 680, FinishedMenuButton},
};

// The panel's height when it has the main menu's width: single precision, as it is also the base
// of the label height.
float heightAtMainMenuWidth(int64_t w, int64_t h) {
    const int64_t wm = platform::spriteWidth(MainMenuPanel);
    return static_cast<float>(static_cast<double>(wm) * static_cast<double>(h) / static_cast<double>(w));
}

// Scales the panel to the main menu's width and F high, and places it just below the screen.
void scaleToMainMenuWidth(platform::SpriteId panel, float f, int64_t& x, int64_t& y) {
    platform::zoomSprite(panel, platform::spriteWidth(MainMenuPanel), screens::nearest(f));
    x = display.ScreenWidth / 2 - platform::spriteWidth(panel) / 2;
    y = display.ScreenHeight + 1;
}

// The step of a panel that comes to rest near the centre of the screen.
int64_t centreStep(int64_t hd) {
    const int64_t screenHeight = display.ScreenHeight;
    return (screenHeight - (screenHeight / 2 - hd / 2)) / 25;
}

void setLabelEdges(MenuButton& button, const LabelItem& item, int64_t panelX, int64_t wd, int64_t hd, int64_t b) {
    const int64_t tw = platform::textWidth(lookupText(item.key));
    button.left = screens::labelLeft(panelX, wd, tw);
    button.top = b + hd * item.designY / 1118;
    button.right = screens::labelRight(panelX, wd, tw);
}

void renderLabels(const LabelItem* items, int64_t count, float f) {
    const int64_t width = platform::spriteWidth(MainMenuPanel);
    const int64_t height = screens::nearest(static_cast<double>(f) * 90.0 / 1030.0);
    for (int64_t i = 1; i <= count; ++i) {
        const std::string text = lookupText(items[i].key);
        screens::renderLabelSprite(items[i].normalSprite, text, normalColour, width, height);
        screens::renderLabelSprite(items[i].normalSprite + 1, text, hoverColour, width, height);
    }
}

void fillLabelRecords(MenuButton* buttons, const LabelItem* items, int64_t count, int64_t panelX, int64_t panelY,
                      int64_t hd) {
    for (int64_t i = 1; i <= count; ++i) {
        MenuButton& button = buttons[i];
        button.sprite = items[i].normalSprite;
        button.x = panelX;
        button.y = panelY + hd * items[i].designY / 1118;
        button.bottom = button.top + platform::spriteHeight(items[i].normalSprite);
    }
}

void highlightLabels(MenuButton* buttons, const LabelItem* items, int64_t count, int64_t item) {
    for (int64_t i = 1; i <= count; ++i) buttons[i].sprite = items[i].normalSprite;
    if (item >= 1 && item <= count) buttons[item].sprite = items[item].normalSprite + 1;
}

}  // namespace

//---- In-game menu ------------------------------------------------------------------------------

void drawInGameMenu() {
    using namespace platform;
    int64_t w = 0, h = 0;
    screens::freshPanel(InGameMenuPanel, InGameMenuPicture, w, h);

    float f = 0.0f;
    int64_t hd = 0;
    if (beginDrawing(InGameMenuPanel)) {
        screens::useFont(FontSlot::InGameMenuTitle);
        screens::drawTitleBanner(InGameMenuPanel, "tInGameTITLE", 127, 117);
        screens::useFont(FontSlot::InGameMenuText);
        f = heightAtMainMenuWidth(w, h);
        scaleToMainMenuWidth(InGameMenuPanel, f, menus.inGameMenuPanelX, menus.inGameMenuPanelY);
        const int64_t wd = spriteWidth(InGameMenuPanel);
        hd = spriteHeight(InGameMenuPanel);
        menus.inGameMenuSlideStep = centreStep(hd) + 1;
        const int64_t b = display.ScreenHeight - 25 * menus.inGameMenuSlideStep;
        for (int64_t i = 1; i <= 3; ++i) {
            setLabelEdges(menus.inGameMenuButtons[i], inGameItems[i], menus.inGameMenuPanelX, wd, hd, b);
        }
        endDrawing();
    }
    renderLabels(inGameItems, 3, f);
    fillLabelRecords(menus.inGameMenuButtons, inGameItems, 3, menus.inGameMenuPanelX, menus.inGameMenuPanelY, hd);
}

void highlightInGameMenu(int64_t item) { highlightLabels(menus.inGameMenuButtons, inGameItems, 3, item); }

//---- Quit confirmation -------------------------------------------------------------------------

void drawQuitConfirm() {
    using namespace platform;
    int64_t w = 0, h = 0;
    screens::freshPanel(QuitPanel, QuitPicture, w, h);
    if (beginDrawing(QuitPanel)) {
        screens::useFont(FontSlot::QuitTitle);
        screens::drawTitleBanner(QuitPanel, "tQuitTITLE", 118, 108);
        screens::useFont(FontSlot::QuitText);
        drawWrappedText(132, 276, 758, 80, lookupText("tQuitQUESTION"), normalColour);
        endDrawing();
    }

    // One rendering, two placements: over the title picture it rests near the bottom, over the
    // board near the centre.
    const float f = heightAtMainMenuWidth(w, h);
    int64_t x = 0;
    int64_t y = 0;
    scaleToMainMenuWidth(QuitPanel, f, x, y);
    const int64_t wd = spriteWidth(QuitPanel);
    const int64_t hd = spriteHeight(QuitPanel);
    struct IconArea {
        int64_t left, top, right, bottom;
    };
    constexpr IconArea icons[3] = {{0, 0, 0, 0}, {132, 826, 232, 924}, {794, 826, 890, 924}};
    auto placeIcons = [&](MenuButton* buttons, int64_t step) {
        const int64_t b = display.ScreenHeight - 25 * step;
        for (int64_t i = 1; i <= 2; ++i) {
            buttons[i].left = x + wd * icons[i].left / 1030;
            buttons[i].top = b + hd * icons[i].top / 1118;
            buttons[i].right = x + wd * icons[i].right / 1030;
            buttons[i].bottom = b + hd * icons[i].bottom / 1118;
        }
    };

    menus.quitPanelX = x;
    menus.quitPanelY = y;
    menus.quitSlideStep = hd / 25 + 1;
    placeIcons(menus.quitButtons, menus.quitSlideStep);

    menus.inGameQuitPanelX = x;
    menus.inGameQuitPanelY = y;
    menus.inGameQuitSlideStep = centreStep(hd);
    placeIcons(menus.inGameQuitButtons, menus.inGameQuitSlideStep);
}

//---- Finished screen ---------------------------------------------------------------------------

void drawFinished(bool withButtons) {
    using namespace platform;
    const std::string line = lookupText("tFinishedTIME") + " " + formatGameTime(board.gameTimeMs);

    int64_t w = 0, h = 0;
    screens::freshPanel(FinishedPanel, FinishedPicture, w, h);

    float f = 0.0f;
    int64_t hd = 0;
    if (beginDrawing(FinishedPanel)) {
        screens::useFont(FontSlot::FinishedTitle);
        screens::drawTitleBanner(FinishedPanel, "tFinishedSUCCESS", 127, 117);
        screens::useFont(FontSlot::FinishedText);
        drawText(w / 2 - textWidth(line) / 2, 360, line, hoverColour);
        f = heightAtMainMenuWidth(w, h);
        scaleToMainMenuWidth(FinishedPanel, f, menus.finishedPanelX, menus.finishedPanelY);
        const int64_t wd = spriteWidth(FinishedPanel);
        hd = spriteHeight(FinishedPanel);
        menus.finishedSlideStep = centreStep(hd) + 1;
        if (withButtons) {
            const int64_t b = display.ScreenHeight - 25 * menus.finishedSlideStep;
            for (int64_t i = 1; i <= 2; ++i) {
                setLabelEdges(menus.finishedButtons[i], finishedItems[i], menus.finishedPanelX, wd, hd, b);
            }
        }
        endDrawing();
    }
    if (withButtons) {
        renderLabels(finishedItems, 2, f);
        fillLabelRecords(menus.finishedButtons, finishedItems, 2, menus.finishedPanelX, menus.finishedPanelY, hd);
    }
}

void highlightFinished(int64_t item) { highlightLabels(menus.finishedButtons, finishedItems, 2, item); }
