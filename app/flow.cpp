// The screen flow's table of panels, and the one place the screen state changes.
#include "app/flow.h"

#include "display/assets.h"
#include "screens/finished.h"
#include "screens/help_credits.h"
#include "screens/in_game_menu.h"
#include "screens/main_menu.h"
#include "screens/quit_confirm.h"
#include "screens/settings_screen.h"

namespace {

// In the order the slide steps run within a frame: a state entered by an exit action is stepped
// in the same frame when it comes later here. So the main menu comes first (the panels it opens
// start rising at once, and it starts rising a frame after the panel that opens it has slid out),
// and the in-game quit confirmation before the in-game menu (each opens the other). Start-up draws
// the panels in this order too, each packed before the next; of the orders the slides allow, this
// one left start-up with the least memory at its peak (92 MiB full screen at 1920x1080, against 96
// and 100 MiB for two others).
const PanelRow* const rows[] = {
    &mainMenuRow, &inGameQuitRow, &inGameMenuRow, &settingsRow, &creditsRow, &helpRow, &quitRow, &finishedRow,
};

}  // namespace

std::span<const PanelRow* const> panelRows() { return rows; }

const PanelRow* panelRowOf(ScreenState state) {
    for (const PanelRow* row : rows)
        if (row->state == state) return row;
    return nullptr;
}

// Every handler returns the state that comes next, and this makes it current.
void enterState(ScreenFlow& flow, ScreenState next) {
    flow.screenState = next;
    const PanelRow* row = panelRowOf(next);
    restFullScreenPictures(next == ScreenState::Playing || (row != nullptr && row->overBoard));
}
