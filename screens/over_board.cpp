// The panels that take the main menu's width: the in-game menu, the quit confirmation and the
// finished screen.
#include "display/display.h"
#include "display/sprite_slots.h"
#include "platform/screen.h"
#include "platform/text.h"
#include "screens/panel_drawing.h"
#include "screens/panel_geometry.h"
#include "screens/screens.h"
#include "settings/strings.h"

namespace {

struct LabelItem {
    const char* key;
    int64_t designY;  // of the picture's height
    int64_t normalSprite;
};

constexpr LabelItem inGameItems[4] = {
    {"", 0, 0},
    {"tInGameRESUME", panelGeometry::inGameMenuLabelY[1], InGameMenuResumeButton},
    {"tInGameRESTART", panelGeometry::inGameMenuLabelY[2], InGameMenuRestartButton},
    {"tInGameQUIT", panelGeometry::inGameMenuLabelY[3], InGameMenuQuitButton},
};

constexpr LabelItem finishedItems[3] = {
    {"", 0, 0},
    {"tFinishedNEWGAME", panelGeometry::finishedLabelY[1], FinishedNewGameButton},
    {"tFinishedMENU", panelGeometry::finishedLabelY[2], FinishedMenuButton},
};

// The panel's height when it has the main menu's width: single precision, as it is also the base
// of the label height.
float heightAtMainMenuWidth(int64_t w, int64_t h) {
    const int64_t wm = platform::spriteWidth(MainMenuPanel);
    return static_cast<float>(static_cast<double>(wm) * static_cast<double>(h) / static_cast<double>(w));
}

// Scales the panel to the main menu's width and F high.
void scaleToMainMenuWidth(platform::SpriteId sprite, float f) {
    platform::zoomSprite(sprite, platform::spriteWidth(MainMenuPanel), screens::nearest(f));
}

// The step of a panel that comes to rest near the centre of the screen.
int64_t centreStep(int64_t hd) {
    const int64_t screenHeight = display.ScreenHeight;
    return (screenHeight - (screenHeight / 2 - hd / 2)) / slideFrames;
}

void setLabelEdges(MenuButton& button, const LabelItem& item, int64_t panelX, int64_t wd, int64_t hd, int64_t b) {
    const int64_t tw = platform::textWidth(lookupText(item.key));
    button.left = screens::labelLeft(panelX, wd, tw);
    button.top = b + hd * item.designY / panelGeometry::inGameMenuSize.height;
    button.right = screens::labelRight(panelX, wd, tw);
}

void renderLabels(const LabelItem* items, int64_t count, float f) {
    const int64_t width = platform::spriteWidth(MainMenuPanel);
    const int64_t height = screens::labelHeight(f);
    for (int64_t i = 1; i <= count; ++i) {
        const std::string text = lookupText(items[i].key);
        screens::renderLabelSprite(items[i].normalSprite, text, normalColour, width, height);
        screens::renderLabelSprite(items[i].normalSprite + 1, text, hoverColour, width, height);
    }
}

// The label buttons of a menu over the board: hit edges from the resting place, sprites and
// drawing places from the panel's place below the screen.
void placeLabels(Panel& panel, const LabelItem* items, int64_t wd, int64_t hd) {
    const int64_t b = restingBase(panel);
    for (int64_t i = 1; i <= panel.ridingButtons; ++i) setLabelEdges(panel.buttons[i], items[i], panel.x, wd, hd, b);
}

void fillLabelRecords(Panel& panel, const LabelItem* items, int64_t hd) {
    for (int64_t i = 1; i <= panel.ridingButtons; ++i) {
        MenuButton& button = panel.buttons[i];
        button.sprite = items[i].normalSprite;
        button.x = panel.x;
        button.y = panel.y + hd * items[i].designY / panelGeometry::inGameMenuSize.height;
        button.bottom = button.top + platform::spriteHeight(items[i].normalSprite);
    }
}

void highlightLabels(Panel& panel, const LabelItem* items, int64_t item) {
    for (int64_t i = 1; i <= panel.ridingButtons; ++i) panel.buttons[i].sprite = items[i].normalSprite;
    if (item >= 1 && item <= panel.ridingButtons) panel.buttons[item].sprite = items[item].normalSprite + 1;
}

}  // namespace

//---- In-game menu ------------------------------------------------------------------------------

void drawInGameMenu(Menus& menus) {
    using namespace platform;
    static const screens::PanelLook look = {
        InGameMenuPanel,         InGameMenuPicture, FontSlot::InGameMenuTitle, "tInGameTITLE", 127, 117,
        FontSlot::InGameMenuText};
    int64_t w = 0, h = 0;
    float f = 0.0f;
    int64_t hd = 0;
    if (screens::beginPanel(look, w, h)) {
        f = heightAtMainMenuWidth(w, h);
        scaleToMainMenuWidth(InGameMenuPanel, f);
        hd = spriteHeight(InGameMenuPanel);
        screens::placeBelowScreen(menus.inGameMenu, spriteWidth(InGameMenuPanel), centreStep(hd) + 1);
        placeLabels(menus.inGameMenu, inGameItems, spriteWidth(InGameMenuPanel), hd);
        endDrawing();
    }
    renderLabels(inGameItems, menus.inGameMenu.ridingButtons, f);
    fillLabelRecords(menus.inGameMenu, inGameItems, hd);
}

void highlightInGameMenu(Menus& menus, int64_t item) { highlightLabels(menus.inGameMenu, inGameItems, item); }

//---- Quit confirmation -------------------------------------------------------------------------

void drawQuitConfirm(Menus& menus) {
    using namespace platform;
    static const screens::PanelLook look = {QuitPanel, QuitPicture, FontSlot::QuitTitle, "tQuitTITLE",
                                            118,       108,         FontSlot::QuitText};
    int64_t w = 0, h = 0;
    if (screens::beginPanel(look, w, h)) {
        drawWrappedText(132, 276, 758, 80, lookupText("tQuitQUESTION"), normalColour);
        endDrawing();
    }

    // One rendering, two placements: over the title picture it rests near the bottom, over the
    // board near the centre.
    const float f = heightAtMainMenuWidth(w, h);
    scaleToMainMenuWidth(QuitPanel, f);
    const int64_t wd = spriteWidth(QuitPanel);
    const int64_t hd = spriteHeight(QuitPanel);
    using namespace panelGeometry;
    constexpr Box icons[3] = {{0, 0, 0, 0}, quitConfirmIcon, quitCancelIcon};
    auto placeIcons = [&](Panel& panel) {
        const int64_t b = restingBase(panel);
        for (int64_t i = 1; i <= 2; ++i) {
            panel.buttons[i].left = panel.x + wd * icons[i].left / quitSize.width;
            panel.buttons[i].top = b + hd * icons[i].top / quitSize.height;
            panel.buttons[i].right = panel.x + wd * icons[i].right / quitSize.width;
            panel.buttons[i].bottom = b + hd * icons[i].bottom / quitSize.height;
        }
    };
    screens::placeBelowScreen(menus.quit, wd, hd / slideFrames + 1);
    placeIcons(menus.quit);
    screens::placeBelowScreen(menus.inGameQuit, wd, centreStep(hd));
    placeIcons(menus.inGameQuit);
}

//---- Finished screen ---------------------------------------------------------------------------

void drawFinished(Menus& menus, int64_t gameTimeMs, bool withButtons) {
    using namespace platform;
    static const screens::PanelLook look = {
        FinishedPanel, FinishedPicture, FontSlot::FinishedTitle, "tFinishedSUCCESS", 127, 117, FontSlot::FinishedText};
    const std::string line = lookupText("tFinishedTIME") + " " + formatGameTime(gameTimeMs);
    int64_t w = 0, h = 0;
    float f = 0.0f;
    int64_t hd = 0;
    if (screens::beginPanel(look, w, h)) {
        drawText(w / 2 - textWidth(line) / 2, 360, line, hoverColour);
        f = heightAtMainMenuWidth(w, h);
        scaleToMainMenuWidth(FinishedPanel, f);
        hd = spriteHeight(FinishedPanel);
        screens::placeBelowScreen(menus.finished, spriteWidth(FinishedPanel), centreStep(hd) + 1);
        if (withButtons) placeLabels(menus.finished, finishedItems, spriteWidth(FinishedPanel), hd);
        endDrawing();
    }
    if (withButtons) {
        renderLabels(finishedItems, menus.finished.ridingButtons, f);
        fillLabelRecords(menus.finished, finishedItems, hd);
    }
}

void highlightFinished(Menus& menus, int64_t item) { highlightLabels(menus.finished, finishedItems, item); }
