// The in-game menu over the board: resume, restart, quit.
#include "screens/in_game_menu.h"

#include "display/display.h"
#include "display/sprite_slots.h"
#include "game/pause.h"
#include "platform/screen.h"
#include "platform/text.h"
#include "screens/over_board.h"
#include "screens/panel_drawing.h"
#include "screens/panel_geometry.h"
#include "settings/strings.h"

namespace {

// Index 0 is a blank so that the indices equal the values of panel.choice that exitInGameMenu
// switches on: 1 resume, 2 restart, 3 quit. Reordering the entries means changing those cases and
// escapeInGameMenu as well.
constexpr screens::LabelItem inGameItems[4] = {
    {"", 0, 0},
    {"tInGameRESUME", panelGeometry::inGameMenuLabelY[1], InGameMenuResumeButton},
    {"tInGameRESTART", panelGeometry::inGameMenuLabelY[2], InGameMenuRestartButton},
    {"tInGameQUIT", panelGeometry::inGameMenuLabelY[3], InGameMenuQuitButton},
};

// Escape resumes the game, as the first item does.
ScreenState escapeInGameMenu(PanelHost&, Panel& panel) {
    // Ignored while the panel is sliding, so a late Escape cannot replace a choice that is already
    // on its way out.
    if (panel.slide == 0) {
        // Set before the slide starts, because exitInGameMenu reads it when the panel is out;
        // Escape and a click on the first item thus end in the same case.
        panel.choice = 1;
        slideOut(panel);
    }
    // The state does not change yet: the switch to playing comes from exitInGameMenu.
    return ScreenState::InGameMenu;
}

ScreenState exitInGameMenu(PanelHost& host, Panel& panel) {
    switch (panel.choice) {
        case 1:
            panel.choice = 0;
            // Only resuming ends the menu's pause here. Restart goes through startGame instead,
            // and quit opens the confirmation without ending it.
            endGamePause(host.board(), PauseReason::Menu);
            return ScreenState::Playing;
        case 2: panel.choice = 0; return host.startGame();
        case 3: return host.open(ScreenState::InGameQuitConfirm);
        default: return ScreenState::InGameMenu;
    }
}

}  // namespace

// Draws the picture, scales it, then places panel and labels by the scaled size. Unlike the
// finished screen, the labels are made on every call.
void drawInGameMenu(Menus& menus) {
    using namespace platform;
    static const screens::PanelLook look = {
        InGameMenuPanel,         InGameMenuPicture, FontSlot::InGameMenuTitle, "tInGameTITLE", 127, 117,
        FontSlot::InGameMenuText};
    int64_t w = 0, h = 0;
    float f = 0.0f;
    int64_t hd = 0;
    if (screens::beginPanel(look, w, h)) {
        f = screens::heightAtMainMenuWidth(w, h);
        screens::scaleToMainMenuWidth(InGameMenuPanel, f);
        hd = spriteHeight(InGameMenuPanel);
        // Must come after the scaling, since the width and the slide step are taken from the
        // sprite's size on the screen.
        screens::placeBelowScreen(menus.inGameMenu, spriteWidth(InGameMenuPanel), screens::centreStep(hd) + 1);
        screens::placeLabels(menus.inGameMenu, inGameItems, spriteWidth(InGameMenuPanel), hd);
        endDrawing();
    }
    // Rendered after endDrawing because each label has its own sprite, separate from the panel's
    // picture.
    screens::renderLabels(inGameItems, menus.inGameMenu.ridingButtons, f);
    screens::fillLabelRecords(menus.inGameMenu, inGameItems, hd);
}

void highlightInGameMenu(Menus& menus, int64_t item) { screens::highlightLabels(menus.inGameMenu, inGameItems, item); }

// Opening highlights item 0, the blank entry, so no label starts out marked. The grid's column(3)
// has to match the three labels in inGameItems.
const PanelRow inGameMenuRow = {
    .state = ScreenState::InGameMenu,
    .panel = &Menus::inGameMenu,
    .sprite = InGameMenuPanel,
    .overBoard = true,
    .draw = [](Menus& menus, const PanelDrawing&) { drawInGameMenu(menus); },
    .open = [](PanelHost& host, Panel&) { highlightInGameMenu(host.menus(), 0); },
    .hover = hoverHighlighted<highlightInGameMenu>,
    .click = clickChoice,
    .escape = escapeInGameMenu,
    .slidOut = exitInGameMenu,
    .grid = column(3),
    .unavailable = nullptr,
    .firstIcon = 0,
};
