// The menu panels' machinery: every panel rises from below the screen in slideFrames steps, rests
// while its buttons are used, and sinks in as many steps before its state is left, so it always
// comes to rest exactly where its draw procedure placed it. Handlers return the next screen state;
// enterState makes the change.
#include "app/panels.h"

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
#include "platform/shuffle.h"
#include "screens/board_view.h"
#include "settings/languages.h"
#include "settings/settings.h"

namespace {

using enum ScreenState;

constexpr int64_t matchVolume = 25;

void slideOut(Panel& panel) { panel.slide = -slideFrames; }

ScreenState backToMainMenu(Run& run) {
    run.flow.menus.mainMenu.slide = slideFrames;
    run.flow.menus.mainMenu.choice = 0;
    highlightMainMenu(run.flow.menus, 0);
    return MainMenu;
}

ScreenState toInGameMenu(Run& run) {
    run.flow.menus.inGameMenu.slide = slideFrames;
    run.flow.menus.inGameMenu.choice = 0;
    highlightInGameMenu(run.flow.menus, 0);
    return InGameMenu;
}

// Opens the settings screen on copies of the current settings.
ScreenState toSettings(Run& run) {
    Menus& m = run.flow.menus;
    m.settings.choice = 0;
    findLanguageIndex(run.languages.languageList, settings.Language);
    m.pendingLanguage = settings.Language;
    m.pendingMusic = settings.Music;
    m.pendingSounds = settings.Sounds;
    m.pendingGameScreen = settings.GameScreen;
    m.pendingResolution = settings.Resolution;
    highlightSettings(m, run.languages.languageList, SettingsRow::None);
    m.settings.slide = slideFrames;
    return Settings;
}

void startMusicIfOn(Audio& audio) {
    if (isOn(settings.Music)) startMusic(audio);
}

// The first button, in index order, whose hit box holds the point; 0 for none.
int64_t hitButton(const Panel& panel, int64_t count, int64_t px, int64_t py) {
    for (int64_t i = 1; i <= count; ++i) {
        if (hitsButton(panel.buttons[i], px, py)) return i;
    }
    return 0;
}

//---- Hover: only while the panel rests ---------------------------------------------------------

// A menu whose buttons light up: the highlight changes only when the button does.
template <void (*highlight)(Menus&, int64_t)>
void hoverHighlighted(Run& run, Panel& panel, int64_t px, int64_t py) {
    const int64_t j = hitButton(panel, panel.ridingButtons, px, py);
    if (j != 0 && panel.choice != j) {
        panel.choice = j;
        highlight(run.flow.menus, j);
    } else if (j == 0 && panel.choice != 0) {
        panel.choice = 0;
        highlight(run.flow.menus, 0);
    }
}

// The two icons of a quit confirmation: chosen without lighting up.
void hoverIcons(Run&, Panel& panel, int64_t px, int64_t py) { panel.choice = hitButton(panel, 2, px, py); }

// Rows light up under the pointer, the resolution row only while the pending mode is windowed
// (it is inert otherwise); the two icons are chosen without lighting up.
void hoverSettings(Run& run, Panel& panel, int64_t px, int64_t py) {
    using enum SettingsRow;
    int64_t& choice = panel.choice;
    const auto hit = static_cast<SettingsRow>(hitButton(panel, 7, px, py));
    const auto chosen = static_cast<SettingsRow>(choice);
    const bool resolutionLive = run.flow.menus.pendingGameScreen == ScreenMode::Windowed;
    if ((hit >= Language && hit <= GameScreen) || (hit == Resolution && resolutionLive)) {
        if (chosen != hit) {
            choice = static_cast<int64_t>(hit);
            highlightSettings(run.flow.menus, run.languages.languageList, hit);
        }
    } else if (hit == Resolution) {
        if (chosen >= Language && chosen <= GameScreen)
            highlightSettings(run.flow.menus, run.languages.languageList, None);
        choice = 0;
    } else if (hit == Apply || hit == Back) {
        choice = static_cast<int64_t>(hit);
    } else {
        if (chosen >= Language && chosen <= Resolution)
            highlightSettings(run.flow.menus, run.languages.languageList, None);
        choice = 0;
    }
}

//---- Clicks: only while the panel rests --------------------------------------------------------

ScreenState clickChoice(Run& run, Panel& panel, int64_t, int64_t) {
    if (panel.choice > 0) slideOut(panel);
    return run.flow.screenState;
}

ScreenState clickClose(Run& run, Panel& panel, int64_t px, int64_t py) {
    if (hitsButton(panel.buttons[1], px, py)) slideOut(panel);
    return run.flow.screenState;
}

ScreenState clickQuit(Run& run, Panel& panel, int64_t, int64_t) {
    if (panel.choice == 1) run.loop.quitRequested = true;
    if (panel.choice == 2) slideOut(panel);
    return run.flow.screenState;
}

ScreenState clickInGameQuit(Run& run, Panel& panel, int64_t, int64_t) {
    if (panel.choice == 1) {
        run.board.gameActive = false;
        run.flow.menus.leaveGame = true;
        slideOut(panel);
    } else if (panel.choice == 2) {
        run.flow.menus.leaveGame = false;
        slideOut(panel);
    }
    return run.flow.screenState;
}

// The choice keeps its value while the panel slides; a click then does nothing.
ScreenState clickSettings(Run& run, Panel& panel, int64_t, int64_t) {
    Menus& m = run.flow.menus;
    const auto row = static_cast<SettingsRow>(panel.choice);
    switch (row) {
        case SettingsRow::Language:
            // With no language installed the row has nothing to switch to.
            if (languageCount(run.languages.languageList) == 0) return Settings;
            if (!nextLanguage(run.languages.languageList)) firstLanguage(run.languages.languageList);
            m.pendingLanguage = currentLanguageCode(run.languages.languageList);
            break;
        case SettingsRow::Music: m.pendingMusic = isOn(m.pendingMusic) ? 0 : 1; break;
        case SettingsRow::Sounds: m.pendingSounds = isOn(m.pendingSounds) ? 0 : 1; break;
        case SettingsRow::GameScreen: m.pendingGameScreen = nextScreenMode(m.pendingGameScreen); break;
        case SettingsRow::Resolution:
            // Only the sizes that fit on the desktop are offered.
            do {
                m.pendingResolution = m.pendingResolution >= display.lastResolution ? 0 : m.pendingResolution + 1;
            } while (m.pendingResolution != 0 && !resolutionFits(m.pendingResolution));
            break;
        case SettingsRow::Apply: return applySettings(run);
        case SettingsRow::Back:
            panel.choice = 0;
            slideOut(panel);
            return Settings;
        default: return Settings;
    }
    highlightSettings(m, run.languages.languageList, row);
    return Settings;
}

//---- Escape ------------------------------------------------------------------------------------

ScreenState escapeQuits(Run& run, Panel&) {
    run.loop.quitRequested = true;
    return MainMenu;
}

// Straight back to the main menu, without sliding the finished panel out.
ScreenState escapeFinished(Run& run, Panel&) {
    startMusicIfOn(run.audio);
    return backToMainMenu(run);
}

ScreenState escapeInGameMenu(Run&, Panel& panel) {
    if (panel.slide == 0) {
        panel.choice = 1;  // continue the game
        slideOut(panel);
    }
    return InGameMenu;
}

// Pending changes are dropped.
ScreenState escapeSettings(Run&, Panel& panel) {
    if (panel.slide == 0) {
        panel.choice = 0;
        slideOut(panel);
    }
    return Settings;
}

ScreenState escapeInGameQuit(Run& run, Panel& panel) {
    if (panel.slide == 0) {
        run.flow.menus.leaveGame = false;
        slideOut(panel);
    }
    return InGameQuitConfirm;
}

ScreenState escapeCloses(Run& run, Panel& panel) {
    if (panel.slide == 0) slideOut(panel);
    return run.flow.screenState;
}

//---- Exit actions: what happens when a panel has slid out --------------------------------------

ScreenState exitMainMenu(Run& run, Panel& panel) {
    ScreenState next = MainMenu;
    switch (panel.choice) {
        case 1: next = startGame(run); break;
        case 2: next = toSettings(run); break;
        case 3:
            run.flow.menus.help.slide = slideFrames;
            next = Help;
            break;
        case 4:
            run.flow.menus.credits.slide = slideFrames;
            next = Credits;
            break;
        case 5:
            run.flow.menus.quit.choice = 0;
            run.flow.menus.quit.slide = slideFrames;
            next = QuitConfirm;
            break;
        default: break;
    }
    panel.choice = 0;
    return next;
}

ScreenState exitToMainMenu(Run& run, Panel&) { return backToMainMenu(run); }

ScreenState exitInGameMenu(Run& run, Panel& panel) {
    switch (panel.choice) {
        case 1:
            panel.choice = 0;
            endGamePause(run.board, PauseReason::Menu);
            return Playing;
        case 2: panel.choice = 0; return startGame(run);
        case 3: run.flow.menus.inGameQuit.slide = slideFrames; return InGameQuitConfirm;
        default: return InGameMenu;
    }
}

ScreenState exitInGameQuitConfirm(Run& run, Panel&) {
    return run.flow.menus.leaveGame ? backToMainMenu(run) : toInGameMenu(run);
}

ScreenState exitFinished(Run& run, Panel& panel) {
    switch (panel.choice) {
        case 1: {
            const ScreenState next = startGame(run);
            startMusicIfOn(run.audio);
            return next;
        }
        case 2: startMusicIfOn(run.audio); return backToMainMenu(run);
        default: return Finished;
    }
}

//---- The table ---------------------------------------------------------------------------------

// The settings screen's resolution row is inert unless the pending mode is windowed.
uint32_t settingsUnavailable(const Run& run) {
    if (run.flow.menus.pendingGameScreen == ScreenMode::Windowed) return 0;
    return 1u << static_cast<int>(SettingsRow::Resolution);
}

constexpr ButtonGrid column(int64_t count) {
    ButtonGrid grid;
    grid.rowCount = count;
    for (int64_t i = 0; i < count; ++i) grid.rows[i] = {i + 1, i + 1};
    return grid;
}
constexpr ButtonGrid settingsGrid() {
    ButtonGrid grid = column(6);
    grid.rows[5] = {6, 7};  // Apply and Back side by side
    return grid;
}
constexpr ButtonGrid sideBySide = {1, {{1, 2}}};

// A panel state: its panel and sprite, and what hover, a click, Escape and the end of a slide-out
// do there, with the arrangement of its buttons for the arrows. Hover and clicks act only while
// the panel rests; Escape decides for itself.
struct PanelState {
    ScreenState state;
    Panel Menus::*panel;
    platform::SpriteId sprite;
    bool overBoard;
    void (*hover)(Run&, Panel&, int64_t px, int64_t py);  // nullptr: nothing lights up or is chosen
    ScreenState (*click)(Run&, Panel&, int64_t px, int64_t py);
    ScreenState (*escape)(Run&, Panel&);
    ScreenState (*slidOut)(Run&, Panel&);
    ButtonGrid grid;
    uint32_t (*unavailable)(const Run&);  // buttons the arrows pass over now; nullptr: none
    int64_t firstIcon;          // buttons from this one on are icons that do not light up; 0: none
};

// In the order the slide steps run within a frame.
const PanelState panelStates[] = {
    {MainMenu, &Menus::mainMenu, MainMenuPanel, false, hoverHighlighted<highlightMainMenu>, clickChoice, escapeQuits,
     exitMainMenu, column(5), nullptr, 0},
    {Settings, &Menus::settings, SettingsPanel, false, hoverSettings, clickSettings, escapeSettings, exitToMainMenu,
     settingsGrid(), settingsUnavailable, 6},
    {Help, &Menus::help, HelpPanel, false, nullptr, clickClose, escapeCloses, exitToMainMenu, column(1), nullptr, 1},
    {Credits, &Menus::credits, CreditsPanel, false, nullptr, clickClose, escapeCloses, exitToMainMenu, column(1),
     nullptr, 1},
    {QuitConfirm, &Menus::quit, QuitPanel, false, hoverIcons, clickQuit, escapeCloses, exitToMainMenu, sideBySide,
     nullptr, 1},
    {InGameQuitConfirm, &Menus::inGameQuit, QuitPanel, true, hoverIcons, clickInGameQuit, escapeInGameQuit,
     exitInGameQuitConfirm, sideBySide, nullptr, 1},
    {InGameMenu, &Menus::inGameMenu, InGameMenuPanel, true, hoverHighlighted<highlightInGameMenu>, clickChoice,
     escapeInGameMenu, exitInGameMenu, column(3), nullptr, 0},
    {Finished, &Menus::finished, FinishedPanel, true, hoverHighlighted<highlightFinished>, clickChoice, escapeFinished,
     exitFinished, column(2), nullptr, 0},
};

const PanelState* panelStateOf(ScreenState state) {
    for (const PanelState& p : panelStates)
        if (p.state == state) return &p;
    return nullptr;
}

uint32_t unavailableNow(const Run& run, const PanelState& p) {
    return p.unavailable != nullptr ? p.unavailable(run) : 0;
}

// The centre of a button's hit box: where a click on it would land.
int64_t centreX(const MenuButton& b) { return (b.left + b.right) / 2; }
int64_t centreY(const MenuButton& b) { return (b.top + b.bottom) / 2; }

// The keys choose a button as the pointer would: leaving the one chosen, then entering the new one
// at its centre, through the state's own hover, so it lights up exactly as under the pointer.
void chooseButton(Run& run, const PanelState& p, Panel& panel, int64_t button) {
    if (p.hover == nullptr) {
        panel.choice = button;
        return;
    }
    if (button == panel.choice) return;
    p.hover(run, panel, -1, -1);
    if (button != 0) p.hover(run, panel, centreX(panel.buttons[button]), centreY(panel.buttons[button]));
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

// The one place the screen state changes: every handler returns the state that comes next.
void enterState(ScreenFlow& flow, ScreenState next) {
    flow.screenState = next;
    restFullScreenPictures(next == ScreenState::Playing || panelShownIn(flow, next).overBoard);
}

PanelView panelShownIn(const ScreenFlow& flow, ScreenState state) {
    // The title intro shows the main menu rising.
    const PanelState* p = panelStateOf(state == TitleIntro ? MainMenu : state);
    if (p == nullptr) return {};
    return {&(flow.menus.*p->panel), p->sprite, p->overBoard};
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
            run.flow.menus.finished.choice = 0;
            drawFinished(run.flow.menus, run.board.gameTimeMs, false);
            highlightFinished(run.flow.menus, 0);
            run.flow.menus.finished.slide = slideFrames;
            if (isOn(settings.Music)) stopMusic(run.audio);
            if (isOn(settings.Sounds)) playEffect(run.audio, FinishedSound, settings.MusicVolume);
            enterState(run.flow, Finished);
            break;
        default: break;
    }
}

void advancePanels(Run& run) {
    for (const PanelState& p : panelStates) {
        Panel& panel = run.flow.menus.*p.panel;
        if (run.flow.screenState != p.state) continue;
        const bool rising = panel.slide > 0;
        if (slideStep(panel)) enterState(run.flow, p.slidOut(run, panel));
        if (rising && panel.slide == 0) panelCameToRest(run);
    }
}

const MenuButton* chosenIcon(const ScreenFlow& flow) {
    const PanelState* p = panelStateOf(flow.screenState);
    if (p == nullptr || p->firstIcon == 0) return nullptr;
    const Panel& panel = flow.menus.*p->panel;
    if (panel.slide != 0 || panel.choice < p->firstIcon || panel.choice > panel.buttonCount) return nullptr;
    return &panel.buttons[panel.choice];
}

void panelCameToRest(Run& run) {
    const PanelState* p = panelStateOf(run.flow.screenState);
    if (p == nullptr || !run.loop.keysSteer) return;
    Panel& panel = run.flow.menus.*p->panel;
    chooseButton(run, *p, panel, firstChoice(p->grid, unavailableNow(run, *p)));
}

void dispatchStep(Run& run, Direction direction) {
    if (run.flow.screenState == Playing) {
        run.board.focus = moveFocus(run.board.board, run.board.focus, direction);
        return;
    }
    const PanelState* p = panelStateOf(run.flow.screenState);
    if (p == nullptr) return;
    Panel& panel = run.flow.menus.*p->panel;
    if (panel.slide != 0) return;
    chooseButton(run, *p, panel, moveChoice(p->grid, panel.choice, direction, unavailableNow(run, *p)));
}

void dispatchPress(Run& run) {
    if (run.flow.screenState == Playing) {
        turnCard(run.board, run.board.focus);
        return;
    }
    const PanelState* p = panelStateOf(run.flow.screenState);
    if (p == nullptr) return;
    Panel& panel = run.flow.menus.*p->panel;
    if (panel.slide != 0) return;
    const uint32_t unavailable = unavailableNow(run, *p);
    const int64_t choice = panel.choice;
    // With nothing chosen (or a row that has just become inert) the press only chooses.
    if (choice < 1 || choice > panel.buttonCount || (unavailable & (1u << choice)) != 0) {
        chooseButton(run, *p, panel, firstChoice(p->grid, unavailable));
        return;
    }
    const MenuButton& button = panel.buttons[choice];
    enterState(run.flow, p->click(run, panel, centreX(button), centreY(button)));
}

void updateHover(Run& run, int64_t px, int64_t py) {
    const PanelState* p = panelStateOf(run.flow.screenState);
    if (p == nullptr || p->hover == nullptr) return;
    Panel& panel = run.flow.menus.*p->panel;
    if (panel.slide == 0) p->hover(run, panel, px, py);
}

void dispatchClick(Run& run, int64_t px, int64_t py) {
    if (run.flow.screenState == Playing) {
        clickBoard(run.board, px, py);
        return;
    }
    const PanelState* p = panelStateOf(run.flow.screenState);
    if (p == nullptr) return;
    Panel& panel = run.flow.menus.*p->panel;
    if (panel.slide == 0) enterState(run.flow, p->click(run, panel, px, py));
}

void dispatchEscape(Run& run) {
    if (run.flow.screenState == Playing) {
        startGamePause(run.board, PauseReason::Menu);
        enterState(run.flow, toInGameMenu(run));
        return;
    }
    const PanelState* p = panelStateOf(run.flow.screenState);
    if (p != nullptr) enterState(run.flow, p->escape(run, run.flow.menus.*p->panel));
}
