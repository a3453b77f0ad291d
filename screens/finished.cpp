// The finished screen over the board: the game's time, a new game or the main menu.
#include "screens/finished.h"

#include "display/display.h"
#include "display/sprite_slots.h"
#include "platform/screen.h"
#include "platform/text.h"
#include "screens/over_board.h"
#include "screens/panel_drawing.h"
#include "screens/panel_geometry.h"
#include "settings/strings.h"

namespace {

// The blank entry at index 0 makes an item's index equal its number in panel.choice, so 1 is the
// new game and 2 the menu. The order must stay in step with the cases in exitFinished.
constexpr screens::LabelItem finishedItems[3] = {
    {"", 0, 0},
    {"tFinishedNEWGAME", panelGeometry::finishedLabelY[1], FinishedNewGameButton},
    {"tFinishedMENU", panelGeometry::finishedLabelY[2], FinishedMenuButton},
};

// Straight back to the main menu, without sliding the panel out.
ScreenState escapeFinished(PanelHost& host, Panel&) {
    // This path does not go through exitFinished, so the music has to be brought back here too.
    host.musicBackOn();
    return host.open(ScreenState::MainMenu);
}

// Acts on the choice once the panel has slid out; without a valid choice the finished screen
// stays.
ScreenState exitFinished(PanelHost& host, Panel& panel) {
    switch (panel.choice) {
        case 1: {
            // The state startGame returns is kept and handed on unchanged, so the host decides
            // what follows a new game.
            const ScreenState next = host.startGame();
            host.musicBackOn();
            return next;
        }
        case 2: host.musicBackOn(); return host.open(ScreenState::MainMenu);
        default: return ScreenState::Finished;
    }
}

}  // namespace

// The panel is drawn and placed in either case; withButtons only decides about the labels, so
// without it the buttons in menus.finished are not touched here.
void drawFinished(Menus& menus, int64_t gameTimeMs, bool withButtons) {
    using namespace platform;
    static const screens::PanelLook look = {
        FinishedPanel, FinishedPicture, FontSlot::FinishedTitle, "tFinishedSUCCESS", 127, 117, FontSlot::FinishedText};
    const std::string line = lookupText("tFinishedTIME") + " " + formatGameTime(gameTimeMs);
    int64_t w = 0, h = 0;
    float f = 0.0f;
    int64_t hd = 0;
    if (screens::beginPanel(look, w, h)) {
        // Centred by taking half the text's width from the middle: a picture 1000 wide and a line
        // of 300 give x 350. The 360 is in picture pixels, so the line is drawn before the panel
        // is scaled.
        drawText(w / 2 - textWidth(line) / 2, 360, line, hoverColour);
        f = screens::heightAtMainMenuWidth(w, h);
        screens::scaleToMainMenuWidth(FinishedPanel, f);
        // Read after the scaling, because the slide step and the label places below need the
        // height the panel has on the screen.
        hd = spriteHeight(FinishedPanel);
        screens::placeBelowScreen(menus.finished, spriteWidth(FinishedPanel), screens::centreStep(hd) + 1);
        if (withButtons) screens::placeLabels(menus.finished, finishedItems, spriteWidth(FinishedPanel), hd);
        endDrawing();
    }
    // The labels are sprites of their own, so they are made after endDrawing has finished the
    // panel's picture.
    if (withButtons) {
        screens::renderLabels(finishedItems, menus.finished.ridingButtons, f);
        screens::fillLabelRecords(menus.finished, finishedItems, hd);
    }
}

void highlightFinished(Menus& menus, int64_t item) { screens::highlightLabels(menus.finished, finishedItems, item); }

// A click records a choice that exitFinished reads after the slide, while Escape leaves at once
// through escapeFinished. The grid's column(2) has to match the number of labels in finishedItems.
const PanelRow finishedRow = {
    .state = ScreenState::Finished,
    .panel = &Menus::finished,
    .sprite = FinishedPanel,
    .overBoard = true,
    .draw = [](Menus& menus, const PanelDrawing& d) { drawFinished(menus, d.gameTimeMs, d.placeButtons); },
    .open = [](PanelHost& host, Panel&) { highlightFinished(host.menus(), 0); },
    .hover = hoverHighlighted<highlightFinished>,
    .click = clickChoice,
    .escape = escapeFinished,
    .slidOut = exitFinished,
    .grid = column(2),
    .unavailable = nullptr,
    .firstIcon = 0,
};
