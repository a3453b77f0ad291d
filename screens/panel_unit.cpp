// What the panels' behaviour shares: sliding out, hit tests, the clicks and Escape of a plain menu.
#include "screens/panel_unit.h"

#include "display/display.h"

// Holds the behaviour panels share: a click or Escape only starts the slide-out by making slide
// negative, and the state changes later, through the row's slidOut function.
void slideOut(Panel& panel) { panel.slide = -slideFrames; }

int64_t hitButton(const Panel& panel, int64_t count, int64_t px, int64_t py) {
    for (int64_t i = 1; i <= count; ++i) {
        if (hitsButton(panel.buttons[i], px, py)) return i;
    }
    return 0;
}

ScreenState clickChoice(PanelHost& host, Panel& panel, int64_t, int64_t) {
    // Relies on the choice hover stored, not on the click's own position.
    if (panel.choice > 0) slideOut(panel);
    return host.screenState();
}

ScreenState clickClose(PanelHost& host, Panel& panel, int64_t px, int64_t py) {
    if (hitsButton(panel.buttons[1], px, py)) slideOut(panel);
    return host.screenState();
}

ScreenState escapeCloses(PanelHost& host, Panel& panel) {
    // A panel still rising or already sinking is left alone.
    if (panel.slide == 0) slideOut(panel);
    return host.screenState();
}

ScreenState exitToMainMenu(PanelHost& host, Panel&) { return host.open(ScreenState::MainMenu); }
