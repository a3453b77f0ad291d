// The main loop: one iteration per frame, paced to 60 frames a second by the flip. Each frame
// presents the picture the one before drew, reads the window system once (window events, the
// mouse, the keys, the controllers), advances the timers and slides, acts on the input, and draws
// the screen as it then stands: a press is in the very next picture presented.
#include "app/apply.h"
#include "app/loop.h"
#include "app/navigation.h"
#include "app/panels.h"
#include "app/run.h"
#include "app/saving.h"
#include "audio/audio.h"
#include "base/log.h"
#include "display/assets.h"
#include "display/display.h"
#include "display/layout.h"
#include "display/screenshot.h"
#include "display/sprite_slots.h"
#include "game/board.h"
#include "game/game.h"
#include "game/pause.h"
#include "platform/clock.h"
#include "platform/desktop.h"
#include "platform/gamepad.h"
#include "platform/input.h"
#include "platform/screen.h"
#include "platform/window.h"
#include "screens/board_view.h"
#include "screens/screens.h"
#include "settings/settings.h"

#include <cmath>

namespace {

void handleWindowEvent(Run& run, platform::WindowEvent event) {
    using platform::WindowEvent;
    switch (event) {
        case WindowEvent::RepaintRequested:
            // The next flip draws the whole frame again.
            platform::requestRepaint();
            break;
        case WindowEvent::Minimised:
            if (settings.GameScreen == ScreenMode::Windowed) {
                startGamePause(run.board, PauseReason::Window);
                pauseMusicIfPlaying(run.audio);
            }
            break;
        case WindowEvent::Restored:
        case WindowEvent::FocusGained:
            endGamePause(run.board, PauseReason::Window);
            resumeMusicIfPaused(run.audio);
            break;
        case WindowEvent::FocusLost:
            startGamePause(run.board, PauseReason::Window);
            if (settings.GameScreen == ScreenMode::Borderless) {
                pauseMusicIfPlaying(run.audio);
                // Re-opening the screen takes the focus away once; that must not minimise the
                // new window.
                if (!run.loop.screenReopened)
                    platform::minimiseWindow();
                else
                    run.loop.screenReopened = false;
            }
            break;
        case WindowEvent::CloseRequested: run.loop.quitRequested = true; break;
        default: break;
    }
}

void drawTitleScreen() {
    platform::displaySpriteOpaque(TitlePicture, 0, 0);
    platform::displaySpriteAlpha(Logo, display.logoX, display.logoY);
}

void drawBoardScreen(const Board& board, bool shaded) {
    platform::displaySpriteOpaque(Background, 0, 0);
    drawBoard(board);
    if (shaded) platform::displaySpriteAlpha(Shade, 0, 0);
}

// With only the last pair left, the finished panel is next (once the pair is found and has faded),
// over the emptied board, dimmed: that board is drawn ahead, for the panel's first frame to copy
// instead of drawing it whole.
void drawFinishedBoardAhead(const Run& run) {
    if (run.flow.screenState != ScreenState::Playing || !lastPairLeft(run.board)) return;
    platform::beginFrameAhead();
    drawBoardScreen(clearedBoard(run.board), true);
    platform::endFrameAhead();
}

// The splash, the board, or a panel with the buttons that ride on it over the title or the board.
// True when the board was drawn.
bool drawScreenState(const Run& run) {
    const ScreenState state = run.flow.screenState;
    if (state == ScreenState::StudioLogo) {
        platform::displaySpriteOpaque(StudioPicture, 0, 0);
        return false;
    }
    if (state == ScreenState::Playing) {
        drawBoardScreen(run.board, false);
        return true;
    }
    const PanelView view = panelShownIn(run.flow, state);
    if (view.panel == nullptr) return false;
    if (view.overBoard)
        drawBoardScreen(run.board, true);
    else
        drawTitleScreen();
    const Panel& panel = *view.panel;
    platform::displaySpriteAlpha(view.sprite, panel.x, panel.y);
    for (int64_t i = 1; i <= panel.ridingButtons; ++i)
        platform::displaySpriteAlpha(panel.buttons[i].sprite, panel.buttons[i].x, panel.buttons[i].y);
    return view.overBoard;
}

// The splash, then the still title for 100 frames, then 25 frames in which the logo shrinks to a
// quarter of the screen width and rises while the main menu slides up.
void advanceTitle(Run& run) {
    if (run.flow.screenState == ScreenState::StudioLogo) {
        run.loop.frameCounter += 1;
        if (run.loop.frameCounter > 100) {
            // Every picture has been checked by the end of the splash.
            platform::decodeAllPictures();
            if ((run.loop.failure = checkDecodedPictures())) return;
            enterState(run.flow, ScreenState::TitleIntro);
            platform::freeSprite(StudioPicture);
            run.loop.frameCounter = 0;
        }
    }
    if (run.flow.screenState != ScreenState::TitleIntro) return;
    run.loop.frameCounter += 1;
    if (run.loop.frameCounter <= 100) return;
    // The menu rises in as many steps as the logo shrinks.
    if (display.logoPercent == 50) run.flow.menus.mainMenu.slide = slideFrames;
    if (shrinkLogoStep()) {
        slideStep(run.flow.menus.mainMenu);
    } else {
        run.loop.frameCounter = 0;
        enterState(run.flow, ScreenState::MainMenu);
        panelCameToRest(run);
    }
}

// Nothing is drawn while another window has the focus: the flip keeps the last picture on the
// screen. The game clock stops until the screen is active again, and presses that reach the
// window meanwhile are not acted on.
void inactiveFrame(Run& run) {
    if (run.loop.screenActive) {
        run.loop.screenActive = false;
        startGamePause(run.board, PauseReason::InactiveScreen);
    }
    if (run.flow.screenState > ScreenState::Playing) pauseMusicIfPlaying(run.audio);
    platform::releasePointer();
    platform::forgetButtonPresses();
    platform::forgetKeyPresses();
    platform::forgetPadPresses();
    run.loop.padRepeat = RepeatState{};
    platform::delayMs(100);
    platform::flip();
}

// The first active frame after the screen was inactive: the clock runs again, music paused while
// the player was away plays on, and the game takes the pointer back unless the player gave it to
// the desktop with the right button. Full screen has no window events to do this for it.
void screenActiveAgain(Run& run) {
    run.loop.screenActive = true;
    endGamePause(run.board, PauseReason::InactiveScreen);
    if (settings.Music) resumeMusicIfPaused(run.audio);
    if (!run.loop.pointerReleased) platform::capturePointer();
}

// Every press that reached the game since the last frame acts once, in order, where it happened;
// the button hovered at that point is the one it presses.
void handleLeftPresses(Run& run) {
    platform::ButtonPress press;
    while (platform::nextButtonPress(platform::MouseButton::Left, press)) {
        run.loop.keysSteer = false;
        updateHover(run, press.x, press.y);
        dispatchClick(run, press.x, press.y);
    }
}

// In a window the right button gives the pointer to the desktop and takes it back, once per press.
void handleRightPresses(Run& run) {
    platform::ButtonPress press;
    while (platform::nextButtonPress(platform::MouseButton::Right, press)) {
        if (!hasWindow(settings.GameScreen)) continue;
        if (!run.loop.pointerReleased) {
            platform::releasePointer();
            run.loop.pointerReleased = true;
        } else {
            platform::capturePointer();
            run.loop.pointerReleased = false;
        }
    }
}

void handleKeys(Run& run) {
    using platform::Key;
    platform::examineKeyboard();
    if (platform::keyReleased(Key::F2)) takeScreenshot();
    if (run.flow.screenState != ScreenState::Settings) {
        if (platform::keyReleased(Key::M)) toggleMusic(run.audio);
        if (platform::keyReleased(Key::N)) toggleSounds();
    }
    if (platform::keyReleased(Key::Escape)) dispatchEscape(run);
    if (platform::keyHeld(Key::KeypadPlus)) stepMusicVolume(run.audio, +1);
    if (platform::keyHeld(Key::KeypadMinus)) stepMusicVolume(run.audio, -1);
    // The steering keys, each press in order.
    Key key;
    while (platform::nextKeyPress(key)) {
        run.loop.keysSteer = true;
        switch (key) {
            case Key::Up: dispatchStep(run, Direction::Up); break;
            case Key::Down: dispatchStep(run, Direction::Down); break;
            case Key::Left: dispatchStep(run, Direction::Left); break;
            case Key::Right: dispatchStep(run, Direction::Right); break;
            default: dispatchPress(run); break;
        }
    }
}

// The controller: the d-pad and the left stick step like the arrows, A presses like Enter, B is
// Escape, and Start opens the in-game menu while playing (Escape's meaning there) and is Escape
// everywhere else.
void handleGamepads(Run& run) {
    using platform::PadButton;
    platform::examineGamepads();
    PadDirections pad;
    pad.up = platform::padHeld(PadButton::Up);
    pad.down = platform::padHeld(PadButton::Down);
    pad.left = platform::padHeld(PadButton::Left);
    pad.right = platform::padHeld(PadButton::Right);
    pad.stickX = platform::padStickX();
    pad.stickY = platform::padStickY();
    if (const std::optional<Direction> step = repeatStep(run.loop.padRepeat, heldDirection(pad))) {
        run.loop.keysSteer = true;
        dispatchStep(run, *step);
    }
    PadButton button;
    while (platform::nextPadPress(button)) {
        run.loop.keysSteer = true;
        if (button == PadButton::A)
            dispatchPress(run);
        else
            dispatchEscape(run);
    }
}

// Moving the mouse hands the hover back to the pointer.
void followMouse(Run& run) {
    const int64_t x = platform::mouseX(), y = platform::mouseY();
    if (x != run.loop.lastMouseX || y != run.loop.lastMouseY) run.loop.keysSteer = false;
    run.loop.lastMouseX = x;
    run.loop.lastMouseY = y;
}

// While the keys steer, an icon that does not light up shows it is chosen by a ring around it.
void drawIconRing(const Run& run) {
    const MenuButton* icon = chosenIcon(run.flow);
    if (icon == nullptr) return;
    constexpr int64_t t = 4;
    const int64_t w = icon->right - icon->left, h = icon->bottom - icon->top;
    const struct {
        int64_t x, y, w, h;
    } sides[] = {{icon->left - t, icon->top - t, w + 2 * t, t},
                 {icon->left - t, icon->bottom, w + 2 * t, t},
                 {icon->left - t, icon->top, t, h},
                 {icon->right, icon->top, t, h}};
    for (const auto& side : sides) {
        platform::zoomSprite(FocusBar, side.w, side.h);
        platform::displaySpriteAlpha(FocusBar, side.x, side.y);
    }
}

// Full screen and borderless cover the desktop: when its size changes (a new resolution chosen for
// the monitor), the screen is opened again at the new size, as Apply does. Asked twice a second.
void followDesktopSize(Run& run) {
    if (settings.GameScreen == ScreenMode::Windowed || ++run.loop.desktopFrames % 30 != 0 ||
        !platform::desktopResized())
        return;
    logValue("Desktop resized:", "OK");
    enterState(run.flow, reopenScreen(run, settings.GameScreen, settings.Resolution));
}

}  // namespace

FrameResult runFrame(Run& run) {
    // Present what the last frame drew, the pictures' memory having taken its step first (pictures
    // still waiting are decoded in the time left until it is due; one that turns out not to decode
    // is reported now).
    platform::stepPictures();
    platform::flip();
    if ((run.loop.failure = checkDecodedPictures())) return {FrameResult::Fatal, *run.loop.failure};

    // The frame's one read of the window system, right after the wait for the frame's moment:
    // everything below acts on what it delivered, and the picture drawn last shows it.
    platform::pumpEvents();
    // Window events (the windowed modes only; full screen has no window to speak of), except the
    // window system's close request (Alt+F4, a window manager's close), which ends the game in
    // every mode.
    for (platform::WindowEvent event = platform::nextWindowEvent(); event != platform::WindowEvent::None;
         event = platform::nextWindowEvent()) {
        if (event == platform::WindowEvent::CloseRequested || hasWindow(settings.GameScreen))
            handleWindowEvent(run, event);
    }

    if (!platform::isScreenActive()) {
        inactiveFrame(run);
    } else {
        if (!run.loop.screenActive) screenActiveAgain(run);
        platform::examineMouse();
        followMouse(run);
        // Timers, slides and the turn rules.
        advanceTitle(run);
        if (run.loop.failure) return {FrameResult::Fatal, *run.loop.failure};
        advancePanels(run);
        settleTurn(run);
        // Hover and the mouse buttons, keys and controllers.
        if (!run.loop.keysSteer) updateHover(run, platform::mouseX(), platform::mouseY());
        handleLeftPresses(run);
        handleRightPresses(run);
        handleKeys(run);
        handleGamepads(run);
        if (run.loop.failure) return {FrameResult::Fatal, *run.loop.failure};
        // The picture of the frame as it now stands, with the game's own pointer in the menus.
        // While the keys steer the board shows its focus and the pointer is hidden.
        const bool boardShown = drawScreenState(run);
        if (run.flow.screenState == ScreenState::Playing && run.loop.keysSteer) drawFocusFrame(run.board);
        if (run.loop.keysSteer) drawIconRing(run);
        if (run.flow.screenState >= ScreenState::MainMenu && !run.loop.keysSteer)
            platform::displaySpriteAlpha(Pointer, platform::mouseX(), platform::mouseY());
        drawFinishedBoardAhead(run);
        // A found pair fades a step in every frame that shows the board.
        if (boardShown) advanceFade(run.board);
    }
    followDesktopSize(run);
    if (run.loop.failure) return {FrameResult::Fatal, *run.loop.failure};
    // A setting changed in this frame goes to the disk beside the next ones.
    keepSettingsSaved(run.saver);
    // Termination signals end the game like the close button.
    if (platform::terminationRequested()) run.loop.quitRequested = true;
    return {run.loop.quitRequested ? FrameResult::Quit : FrameResult::Continue, {}};
}
