// The quit confirmation over the title picture and over the board.
#include "screens/quit_confirm.h"

#include "display/display.h"
#include "display/sprite_slots.h"
#include "platform/screen.h"
#include "platform/text.h"
#include "screens/over_board.h"
#include "screens/panel_drawing.h"
#include "screens/panel_geometry.h"
#include "settings/strings.h"

namespace {

// The two icons are chosen without lighting up.
void hoverIcons(PanelHost&, Panel& panel, int64_t px, int64_t py) { panel.choice = hitButton(panel, 2, px, py); }

ScreenState clickQuit(PanelHost& host, Panel& panel, int64_t, int64_t) {
    // Confirming asks the host to quit without sliding the panel out; cancelling slides it out,
    // and exitToMainMenu follows.
    if (panel.choice == 1) host.requestQuit();
    if (panel.choice == 2) slideOut(panel);
    return host.screenState();
}

ScreenState clickInGameQuit(PanelHost& host, Panel& panel, int64_t, int64_t) {
    if (panel.choice == 1) {
        host.board().gameActive = false;
        // The answer is kept in the menus until the panel has slid out, when exitInGameQuit reads
        // it to pick the next screen.
        host.menus().leaveGame = true;
        slideOut(panel);
    } else if (panel.choice == 2) {
        host.menus().leaveGame = false;
        slideOut(panel);
    }
    return host.screenState();
}

ScreenState escapeInGameQuit(PanelHost& host, Panel& panel) {
    // Without this test, Escape during the slide-out after a confirmation would reset leaveGame
    // and lead back to the in-game menu, although the game has already been made inactive.
    if (panel.slide == 0) {
        host.menus().leaveGame = false;
        slideOut(panel);
    }
    return ScreenState::InGameQuitConfirm;
}

ScreenState exitInGameQuit(PanelHost& host, Panel&) {
    return host.open(host.menus().leaveGame ? ScreenState::MainMenu : ScreenState::InGameMenu);
}

void draw(Menus& menus, const PanelDrawing&) { drawQuitConfirm(menus); }

}  // namespace

void drawQuitConfirm(Menus& menus) {
    using namespace platform;
    static const screens::PanelLook look = {QuitPanel, QuitPicture, FontSlot::QuitTitle, "tQuitTITLE",
                                            118,       108,         FontSlot::QuitText};
    int64_t w = 0, h = 0;
    if (screens::beginPanel(look, w, h)) {
        // The text column runs from 132 to 132 + 758 = 890, the left edge of the confirm icon to
        // the right edge of the cancel icon.
        drawWrappedText(132, 276, 758, 80, lookupText("tQuitQUESTION"), normalColour);
        endDrawing();
    }

    // One rendering, two placements: over the title picture it rests near the bottom, over the
    // board near the centre.
    const float f = screens::heightAtMainMenuWidth(w, h);
    screens::scaleToMainMenuWidth(QuitPanel, f);
    // Read after scaling, as the icons' boxes and both placements need the size shown on screen.
    const int64_t wd = spriteWidth(QuitPanel);
    const int64_t hd = spriteHeight(QuitPanel);
    auto placeIcons = [&](Panel& panel) {
        // The resting place differs between the two panels, so the icons are placed separately,
        // and after placeBelowScreen has set that panel's step.
        const int64_t b = restingBase(panel);
        using namespace panelGeometry;
        screens::placeIcon(panel.buttons[1], quitConfirmIcon, quitSize, panel.x, b, wd, hd);
        screens::placeIcon(panel.buttons[2], quitCancelIcon, quitSize, panel.x, b, wd, hd);
    };
    screens::placeBelowScreen(menus.quit, wd, hd / slideFrames + 1);
    placeIcons(menus.quit);
    screens::placeBelowScreen(menus.inGameQuit, wd, screens::centreStep(hd));
    placeIcons(menus.inGameQuit);
}

// With firstIcon at 1 both buttons count as icons, so neither has a highlighted sprite. Escape
// works like cancel here.
const PanelRow quitRow = {
    .state = ScreenState::QuitConfirm,
    .panel = &Menus::quit,
    .sprite = QuitPanel,
    .overBoard = false,
    .draw = draw,
    .open = nullptr,
    .hover = hoverIcons,
    .click = clickQuit,
    .escape = escapeCloses,
    .slidOut = exitToMainMenu,
    .grid = sideBySide,
    .unavailable = nullptr,
    .firstIcon = 1,
};

// Shares the sprite and the render with quitRow but has its own panel record, because its step and
// hit boxes differ. Either answer slides it out, so click, Escape and slidOut are its own versions
// that set or read leaveGame.
const PanelRow inGameQuitRow = {
    .state = ScreenState::InGameQuitConfirm,
    .panel = &Menus::inGameQuit,
    .sprite = QuitPanel,
    .overBoard = true,
    .draw = draw,
    .open = nullptr,
    .hover = hoverIcons,
    .click = clickInGameQuit,
    .escape = escapeInGameQuit,
    .slidOut = exitInGameQuit,
    .grid = sideBySide,
    .unavailable = nullptr,
    .firstIcon = 1,
};
