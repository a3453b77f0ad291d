// The menu panels' machinery: every panel rises from below the screen in slideFrames steps, rests
// while its buttons are used, and sinks in as many steps before its state is left, so it always
// comes to rest exactly where its draw procedure placed it. What each panel does is in its own
// row (screens/); this runs the current state's row and answers what the rows ask of the run.
#include "app/panels.h"

#include <algorithm>
#include <vector>

#include "app/apply.h"
#include "app/flow.h"
#include "app/navigation.h"
#include "audio/audio.h"
#include "display/assets.h"
#include "display/display.h"
#include "display/sprite_slots.h"
#include "game/board.h"
#include "game/game.h"
#include "game/pause.h"
#include "platform/screen.h"
#include "platform/shuffle.h"
#include "screens/board_view.h"
#include "screens/finished.h"
#include "settings/languages.h"
#include "settings/settings.h"

namespace {

using enum ScreenState;

constexpr int64_t matchVolume = 25;

void startMusicIfOn(Audio& audio) {
    if (isOn(settings.Music)) startMusic(audio);
}

// The run as the panels' rows see it.
class RunHost final : public PanelHost {
  public:
    explicit RunHost(Run& run) : run_(run) {}
    Menus& menus() override { return run_.flow.menus; }
    LanguageList& languageList() override { return run_.languages.languageList; }
    Board& board() override { return run_.board; }
    ScreenState screenState() const override { return run_.flow.screenState; }
    ScreenState open(ScreenState state) override { return openPanel(run_, state); }
    ScreenState startGame() override { return ::startGame(run_); }
    ScreenState applySettings() override { return ::applySettings(run_); }
    void requestQuit() override { run_.loop.quitRequested = true; }
    void musicBackOn() override { startMusicIfOn(run_.audio); }

  private:
    Run& run_;
};

uint32_t unavailableNow(Run& run, const PanelRow& row) {
    if (row.unavailable == nullptr) return 0;
    RunHost host(run);
    return row.unavailable(host);
}

// The centre of a button's hit box: where a click on it would land.
int64_t centreX(const MenuButton& b) { return (b.left + b.right) / 2; }
int64_t centreY(const MenuButton& b) { return (b.top + b.bottom) / 2; }

// The keys choose a button as the pointer would: leaving the one chosen, then entering the new one
// at its centre, through the state's own hover, so it lights up exactly as under the pointer.
void chooseButton(Run& run, const PanelRow& row, Panel& panel, int64_t button) {
    if (row.hover == nullptr) {
        panel.choice = button;
        return;
    }
    if (button == panel.choice) return;
    RunHost host(run);
    row.hover(host, panel, -1, -1);
    if (button != 0) row.hover(host, panel, centreX(panel.buttons[button]), centreY(panel.buttons[button]));
}

}  // namespace

bool slideStep(Panel& panel) {
    if (panel.slide > 0) {
        panel.y -= panel.slideStep;
        for (int64_t i = 1; i <= panel.ridingButtons; ++i) panel.buttons[i].y -= panel.slideStep;
        panel.slide -= 1;
        return false;
    }
    if (panel.slide < 0) {
        panel.y += panel.slideStep;
        for (int64_t i = 1; i <= panel.ridingButtons; ++i) panel.buttons[i].y += panel.slideStep;
        panel.slide += 1;
        return panel.slide == 0;
    }
    return false;
}

PanelView panelShownIn(const ScreenFlow& flow, ScreenState state) {
    // The title intro shows the main menu rising.
    const PanelRow* row = panelRowOf(state == TitleIntro ? MainMenu : state);
    if (row == nullptr) return {};
    return {&(flow.menus.*row->panel), row->sprite, row->overBoard};
}

ScreenState startGame(Run& run) {
    dealBoard(run.board, {display.TileSize, display.OffsetX, display.OffsetY}, platform::shuffleArray);
    // A wrong pair left waiting by the last game does not shorten the first wait of this one.
    run.loop.frameCounter = 0;
    return Playing;
}

void settleTurn(Run& run) {
    if (run.flow.screenState != Playing) return;
    switch (pairCheck(run.board, run.loop.frameCounter)) {
        case PairOutcome::PairFound:
            if (isOn(settings.Sounds)) playEffect(run.audio, MatchSound, matchVolume);
            break;
        case PairOutcome::LastPairGone:
            drawFinished(run.flow.menus, run.board.gameTimeMs, false);
            openPanel(run, Finished);
            if (isOn(settings.Music)) stopMusic(run.audio);
            if (isOn(settings.Sounds)) playEffect(run.audio, FinishedSound, settings.MusicVolume);
            enterState(run.flow, Finished);
            break;
        default: break;
    }
}

void advancePanels(Run& run) {
    for (const PanelRow* row : panelRows()) {
        Panel& panel = run.flow.menus.*row->panel;
        if (run.flow.screenState != row->state) continue;
        const bool rising = panel.slide > 0;
        if (slideStep(panel)) {
            RunHost host(run);
            enterState(run.flow, row->slidOut(host, panel));
        }
        if (rising && panel.slide == 0) panelCameToRest(run);
    }
}

const MenuButton* chosenIcon(const ScreenFlow& flow) {
    const PanelRow* row = panelRowOf(flow.screenState);
    if (row == nullptr || row->firstIcon == 0) return nullptr;
    const Panel& panel = flow.menus.*row->panel;
    if (panel.slide != 0 || panel.choice < row->firstIcon || panel.choice > panel.buttonCount) return nullptr;
    return &panel.buttons[panel.choice];
}

void panelCameToRest(Run& run) {
    const PanelRow* row = panelRowOf(run.flow.screenState);
    if (row == nullptr || !run.loop.keysSteer) return;
    Panel& panel = run.flow.menus.*row->panel;
    chooseButton(run, *row, panel, firstChoice(row->grid, unavailableNow(run, *row)));
}

void dispatchStep(Run& run, Direction direction) {
    if (run.flow.screenState == Playing) {
        run.board.focus = moveFocus(run.board.board, run.board.focus, direction);
        return;
    }
    const PanelRow* row = panelRowOf(run.flow.screenState);
    if (row == nullptr) return;
    Panel& panel = run.flow.menus.*row->panel;
    if (panel.slide != 0) return;
    chooseButton(run, *row, panel, moveChoice(row->grid, panel.choice, direction, unavailableNow(run, *row)));
}

void dispatchPress(Run& run) {
    if (run.flow.screenState == Playing) {
        turnCard(run.board, run.board.focus);
        return;
    }
    const PanelRow* row = panelRowOf(run.flow.screenState);
    if (row == nullptr) return;
    Panel& panel = run.flow.menus.*row->panel;
    if (panel.slide != 0) return;
    const uint32_t unavailable = unavailableNow(run, *row);
    const int64_t choice = panel.choice;
    // With nothing chosen (or a row that has just become inert) the press only chooses.
    if (choice < 1 || choice > panel.buttonCount || (unavailable & (1u << choice)) != 0) {
        chooseButton(run, *row, panel, firstChoice(row->grid, unavailable));
        return;
    }
    const MenuButton& button = panel.buttons[choice];
    RunHost host(run);
    enterState(run.flow, row->click(host, panel, centreX(button), centreY(button)));
}

void updateHover(Run& run, int64_t px, int64_t py) {
    const PanelRow* row = panelRowOf(run.flow.screenState);
    if (row == nullptr || row->hover == nullptr) return;
    Panel& panel = run.flow.menus.*row->panel;
    RunHost host(run);
    if (panel.slide == 0) row->hover(host, panel, px, py);
}

void dispatchClick(Run& run, int64_t px, int64_t py) {
    if (run.flow.screenState == Playing) {
        clickBoard(run.board, px, py);
        return;
    }
    const PanelRow* row = panelRowOf(run.flow.screenState);
    if (row == nullptr) return;
    Panel& panel = run.flow.menus.*row->panel;
    RunHost host(run);
    if (panel.slide == 0) enterState(run.flow, row->click(host, panel, px, py));
}

void dispatchEscape(Run& run) {
    if (run.flow.screenState == Playing) {
        startGamePause(run.board, PauseReason::Menu);
        enterState(run.flow, openPanel(run, InGameMenu));
        return;
    }
    const PanelRow* row = panelRowOf(run.flow.screenState);
    if (row == nullptr) return;
    RunHost host(run);
    enterState(run.flow, row->escape(host, run.flow.menus.*row->panel));
}

ScreenState openPanel(Run& run, ScreenState state) {
    const PanelRow* row = panelRowOf(state);
    if (row == nullptr) return state;
    Panel& panel = run.flow.menus.*row->panel;
    panel.slide = slideFrames;
    panel.choice = 0;
    if (row->open != nullptr) {
        RunHost host(run);
        row->open(host, panel);
    }
    return state;
}

void drawPanels(Run& run, bool keepCurrentInPlace, bool packEach) {
    std::vector<void (*)(Menus&, const PanelDrawing&)> drawn;
    for (const PanelRow* row : panelRows()) {
        // Two states may share one picture: it is drawn once.
        if (std::find(drawn.begin(), drawn.end(), row->draw) != drawn.end()) continue;
        drawn.push_back(row->draw);
        const bool inPlace = keepCurrentInPlace && row->state == run.flow.screenState;
        row->draw(run.flow.menus, {run.languages.languageList, run.board.gameTimeMs, !inPlace});
        if (packEach) platform::packPicturesOutOfUse();
    }
}
