// A menu panel as one unit: the row each panel file gives the screen flow, with its picture's
// render, what hover, a click, Escape and the end of its slide-out do, and how the arrows move over
// its buttons. What every panel's behaviour shares is here too.
#pragma once

#include <cstdint>

#include "game/board.h"
#include "platform/screen.h"
#include "screens/screens.h"
#include "settings/languages.h"

// The order is the game's: the states from MainMenu on show the game's own pointer, those after
// Playing lie over the board.
enum class ScreenState : int64_t {
    StudioLogo = 0,
    TitleIntro = 1,
    MainMenu = 2,
    Help = 3,
    Credits = 4,
    Settings = 5,
    QuitConfirm = 6,
    Playing = 7,
    InGameMenu = 8,
    InGameQuitConfirm = 9,
    Finished = 10,
};

// What a panel's behaviour may ask of the game around it; the run answers.
class PanelHost {
  public:
    virtual Menus& menus() = 0;
    virtual LanguageList& languageList() = 0;
    virtual Board& board() = 0;
    virtual ScreenState screenState() const = 0;
    // Opens the panel of another state: it rises from below the screen with nothing chosen. Returns
    // that state.
    virtual ScreenState open(ScreenState state) = 0;
    // A new deal; returns Playing.
    virtual ScreenState startGame() = 0;
    // The settings screen's pending values take effect; returns the state that comes next.
    virtual ScreenState applySettings() = 0;
    virtual void requestQuit() = 0;
    // The music starts again when it is switched on.
    virtual void musicBackOn() = 0;

  protected:
    ~PanelHost() = default;
};

// What a panel's render is given.
struct PanelDrawing {
    const LanguageList& languageList;
    int64_t gameTimeMs = 0;    // the finished panel's time
    bool placeButtons = true;  // also place the panel below the screen and make its buttons
};

// One screen state's panel. Two states may share one picture (the quit confirmation over the
// title and over the board): they then name the same render, which makes both panels.
struct PanelRow {
    ScreenState state;
    Panel Menus::*panel;
    platform::SpriteId sprite;
    bool overBoard;
    void (*draw)(Menus&, const PanelDrawing&);
    void (*open)(PanelHost&, Panel&);                           // beyond rising with nothing chosen; nullptr: nothing
    void (*hover)(PanelHost&, Panel&, int64_t px, int64_t py);  // nullptr: nothing lights up or is chosen
    ScreenState (*click)(PanelHost&, Panel&, int64_t px, int64_t py);
    ScreenState (*escape)(PanelHost&, Panel&);
    ScreenState (*slidOut)(PanelHost&, Panel&);
    ButtonGrid grid;
    uint32_t (*unavailable)(PanelHost&);  // buttons the arrows pass over now; nullptr: none
    int64_t firstIcon;                    // buttons from this one on are icons that do not light up; 0: none
};

//---- What the panels' behaviour shares ----------------------------------------------------------

// The panel sinks; its state is left when it has slid out.
void slideOut(Panel& panel);
// The first button, in index order up to count, whose hit box holds the point; 0 for none.
int64_t hitButton(const Panel& panel, int64_t count, int64_t px, int64_t py);

// A menu whose buttons light up: the highlight changes only when the hovered button does.
template <void (*highlight)(Menus&, int64_t)>
void hoverHighlighted(PanelHost& host, Panel& panel, int64_t px, int64_t py) {
    const int64_t j = hitButton(panel, panel.ridingButtons, px, py);
    if (j != 0 && panel.choice != j) {
        panel.choice = j;
        highlight(host.menus(), j);
    } else if (j == 0 && panel.choice != 0) {
        panel.choice = 0;
        highlight(host.menus(), 0);
    }
}
// A click on a menu's hovered button slides the panel out.
ScreenState clickChoice(PanelHost& host, Panel& panel, int64_t px, int64_t py);
// A click on the close button slides the panel out.
ScreenState clickClose(PanelHost& host, Panel& panel, int64_t px, int64_t py);
// Escape slides a resting panel out.
ScreenState escapeCloses(PanelHost& host, Panel& panel);
ScreenState exitToMainMenu(PanelHost& host, Panel& panel);

// Buttons one above the other.
constexpr ButtonGrid column(int64_t count) {
    ButtonGrid grid;
    grid.rowCount = count;
    for (int64_t i = 0; i < count; ++i) grid.rows[i] = {i + 1, i + 1};
    return grid;
}
constexpr ButtonGrid sideBySide = {1, {{1, 2}}};
