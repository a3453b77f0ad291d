// The menu panels' machinery: slides with their exit actions, hover, clicks and Escape per screen
// state, all driven by one table of the panel states in the order their slides run in a frame.
#pragma once

#include <cstdint>

#include "app/flow.h"
#include "app/run.h"
#include "game/board.h"
#include "platform/screen.h"
#include "screens/screens.h"

// One slide step of the current state's panel, for the panel states in the table's order; a
// state entered by an exit action is stepped in the same frame when it comes later in that order.
void advancePanels(Run& run);
// One slide step of a panel and the buttons riding on it: up while its counter is positive, down
// while it is negative. True when a slide-out has just ended. Every panel slides this way, the
// main menu rising with the title's logo too.
bool slideStep(Panel& panel);
// The hovered button of the current state, only while its panel rests.
void updateHover(Run& run, int64_t px, int64_t py);
// A left press at (px, py): acts on the current state's hovered button, or turns a card.
void dispatchClick(Run& run, int64_t px, int64_t py);
// A released Escape key, by state.
void dispatchEscape(Run& run);
// An arrow (or the controller's d-pad or stick): moves the current state's hovered button while
// its panel rests, or the focus on the board.
void dispatchStep(Run& run, Direction direction);
// Enter, Space or the controller's A: the hovered button is clicked at its centre, through the same
// click handler as the mouse's, while its panel rests; on the board the focused card is pressed.
void dispatchPress(Run& run);
// The chosen button of the current state's panel at rest when it is an icon that does not light up
// (the quit confirmations' icons, apply and back, a close button); nullptr otherwise.
const MenuButton* chosenIcon(const ScreenFlow& flow);
// The current state's panel has just come to rest: while the keys steer, its first button is chosen.
void panelCameToRest(Run& run);

// What the loop draws for a state: its panel over the title picture or over the board.
struct PanelView {
    const Panel* panel = nullptr;  // nullptr for the states without a panel
    platform::SpriteId sprite = 0;
    bool overBoard = false;
};
PanelView panelShownIn(const ScreenFlow& flow, ScreenState state);

// Opens the panel of a state: it rises from below the screen with nothing chosen, and its row does
// what else opening it needs. Returns the state.
ScreenState openPanel(Run& run, ScreenState state);
// Draws every panel anew in the current language and screen size, in the table's order. The
// current state's panel keeps its place when keepCurrentInPlace; with packEach each picture is
// packed as soon as it is drawn.
void drawPanels(Run& run, bool keepCurrentInPlace, bool packEach);

// A new deal with the game's shuffle; the next state is Playing.
ScreenState startGame(Run& run);
// The turn rules' step of a frame while playing: a turned pair is settled, its effect played, and
// the last pair brings up the finished panel.
void settleTurn(Run& run);
