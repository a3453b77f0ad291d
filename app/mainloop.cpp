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

void handleWindowEvent(platform::WindowEvent event) {
    using platform::WindowEvent;
    switch (event) {
        case WindowEvent::RepaintRequested:
            // The next flip draws the whole frame again.
            platform::requestRepaint();
            break;
        case WindowEvent::Minimised:
            if (settings.GameScreen == ScreenMode::Windowed) {
                startGamePause(PauseReason::Window);
                pauseMusicIfPlaying();
            }
            break;
        case WindowEvent::Restored:
        case WindowEvent::FocusGained:
            endGamePause(PauseReason::Window);
            resumeMusicIfPaused();
            break;
        case WindowEvent::FocusLost:
            startGamePause(PauseReason::Window);
            if (settings.GameScreen == ScreenMode::Borderless) {
                pauseMusicIfPlaying();
                // Re-opening the screen takes the focus away once; that must not minimise the
                // new window.
                if (!display.screenReopened)
                    platform::minimiseWindow();
                else
                    display.screenReopened = false;
            }
            break;
        case WindowEvent::CloseRequested: loop.quitRequested = true; break;
        default: break;
    }
}

void drawTitleScreen() {
    platform::displaySpriteOpaque(TitlePicture, 0, 0);
    platform::displaySpriteAlpha(Logo, display.logoX, display.logoY);
}

void drawBoardScreen(bool shaded) {
    platform::displaySpriteOpaque(Background, 0, 0);
    drawBoard(board);
    if (shaded) platform::displaySpriteAlpha(Shade, 0, 0);
}

// The splash, the board, or a panel with the buttons that ride on it over the title or the board.
// True when the board was drawn.
bool drawScreenState() {
    const ScreenState state = loop.screenState;
    if (state == ScreenState::StudioLogo) {
        platform::displaySpriteOpaque(StudioPicture, 0, 0);
        return false;
    }
    if (state == ScreenState::Playing) {
        drawBoardScreen(false);
        return true;
    }
    const PanelView view = panelShownIn(state);
    if (view.panel == nullptr) return false;
    if (view.overBoard)
        drawBoardScreen(true);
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
void advanceTitle() {
    if (loop.screenState == ScreenState::StudioLogo) {
        loop.frameCounter += 1;
        if (loop.frameCounter > 100) {
            // Every picture has been checked by the end of the splash.
            platform::decodeAllPictures();
            if ((loop.failure = checkDecodedPictures())) return;
            enterState(ScreenState::TitleIntro);
            platform::freeSprite(StudioPicture);
            loop.frameCounter = 0;
        }
    }
    if (loop.screenState != ScreenState::TitleIntro) return;
    loop.frameCounter += 1;
    if (loop.frameCounter <= 100) return;
    if (display.logoPercent != 25) {
        // The menu rises in as many steps as the logo shrinks.
        if (display.logoPercent == 50) menus.mainMenu.slide = slideFrames;
        display.logoPercent -= 1;
        display.logoY -= display.logoStepY;
        platform::resetZoom(Logo);
        const double w = static_cast<double>(platform::spriteWidth(Logo));
        const double h = static_cast<double>(platform::spriteHeight(Logo));
        const int64_t width = display.ScreenWidth / 100 * display.logoPercent;
        const double height =
            static_cast<double>(display.logoPercent) * (static_cast<double>(display.ScreenWidth) / 100.0) * h / w;
        const int64_t zoomedWidth = w > 0 ? width : 0;
        platform::zoomSprite(Logo, zoomedWidth, static_cast<int64_t>(std::nearbyint(static_cast<float>(height))));
        display.logoX = display.ScreenWidth / 2 - platform::spriteWidth(Logo) / 2;
        slideStep(menus.mainMenu);
    } else {
        loop.frameCounter = 0;
        enterState(ScreenState::MainMenu);
        panelCameToRest();
    }
}

// Nothing is drawn while another window has the focus: the flip keeps the last picture on the
// screen. The game clock stops until the screen is active again, and presses that reach the
// window meanwhile are not acted on.
void inactiveFrame() {
    if (loop.screenActive) {
        loop.screenActive = false;
        startGamePause(PauseReason::InactiveScreen);
    }
    if (loop.screenState > ScreenState::Playing) pauseMusicIfPlaying();
    platform::releasePointer();
    platform::forgetButtonPresses();
    platform::forgetKeyPresses();
    platform::forgetPadPresses();
    loop.padRepeat = RepeatState{};
    platform::delayMs(100);
    platform::flip();
}

// The first active frame after the screen was inactive: the clock runs again, music paused while
// the player was away plays on, and the game takes the pointer back unless the player gave it to
// the desktop with the right button. Full screen has no window events to do this for it.
void screenActiveAgain() {
    loop.screenActive = true;
    endGamePause(PauseReason::InactiveScreen);
    if (settings.Music) resumeMusicIfPaused();
    if (!loop.pointerReleased) platform::capturePointer();
}

// Every press that reached the game since the last frame acts once, in order, where it happened;
// the button hovered at that point is the one it presses.
void handleLeftPresses() {
    platform::ButtonPress press;
    bool pressed = false;
    while (platform::nextButtonPress(platform::MouseButton::Left, press)) {
        pressed = true;
        loop.keysSteer = false;
        updateHover(press.x, press.y);
        dispatchClick(press.x, press.y);
    }
    loop.leftArmed = !pressed && !platform::mouseButtonDown(platform::MouseButton::Left);
}

// In a window the right button gives the pointer to the desktop and takes it back, once per press.
void handleRightPresses() {
    platform::ButtonPress press;
    bool pressed = false;
    while (platform::nextButtonPress(platform::MouseButton::Right, press)) {
        pressed = true;
        if (!hasWindow(settings.GameScreen)) continue;
        if (!loop.pointerReleased) {
            platform::releasePointer();
            loop.pointerReleased = true;
        } else {
            platform::capturePointer();
            loop.pointerReleased = false;
        }
    }
    loop.rightArmed = !pressed && !platform::mouseButtonDown(platform::MouseButton::Right);
}

void handleKeys() {
    using platform::Key;
    platform::examineKeyboard();
    if (platform::keyReleased(Key::F2)) takeScreenshot();
    if (loop.screenState != ScreenState::Settings) {
        if (platform::keyReleased(Key::M)) toggleMusic();
        if (platform::keyReleased(Key::N)) toggleSounds();
    }
    if (platform::keyReleased(Key::Escape)) dispatchEscape();
    if (platform::keyHeld(Key::KeypadPlus)) stepMusicVolume(+1);
    if (platform::keyHeld(Key::KeypadMinus)) stepMusicVolume(-1);
    // The steering keys, each press in order.
    Key key;
    while (platform::nextKeyPress(key)) {
        loop.keysSteer = true;
        switch (key) {
            case Key::Up: dispatchStep(Direction::Up); break;
            case Key::Down: dispatchStep(Direction::Down); break;
            case Key::Left: dispatchStep(Direction::Left); break;
            case Key::Right: dispatchStep(Direction::Right); break;
            default: dispatchPress(); break;
        }
    }
}

// The controller: the d-pad and the left stick step like the arrows, A presses like Enter, B is
// Escape, and Start opens the in-game menu while playing (Escape's meaning there) and is Escape
// everywhere else.
void handleGamepads() {
    using platform::PadButton;
    platform::examineGamepads();
    PadDirections pad;
    pad.up = platform::padHeld(PadButton::Up);
    pad.down = platform::padHeld(PadButton::Down);
    pad.left = platform::padHeld(PadButton::Left);
    pad.right = platform::padHeld(PadButton::Right);
    pad.stickX = platform::padStickX();
    pad.stickY = platform::padStickY();
    if (const std::optional<Direction> step = repeatStep(loop.padRepeat, heldDirection(pad))) {
        loop.keysSteer = true;
        dispatchStep(*step);
    }
    PadButton button;
    while (platform::nextPadPress(button)) {
        loop.keysSteer = true;
        if (button == PadButton::A)
            dispatchPress();
        else
            dispatchEscape();
    }
}

// Moving the mouse hands the hover back to the pointer.
void followMouse() {
    const int64_t x = platform::mouseX(), y = platform::mouseY();
    if (x != loop.lastMouseX || y != loop.lastMouseY) loop.keysSteer = false;
    loop.lastMouseX = x;
    loop.lastMouseY = y;
}

// While the keys steer, an icon that does not light up shows it is chosen by a ring around it.
void drawIconRing() {
    const MenuButton* icon = chosenIcon();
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
void followDesktopSize() {
    static int64_t frames = 0;
    if (settings.GameScreen == ScreenMode::Windowed || ++frames % 30 != 0 || !platform::desktopResized()) return;
    logValue("Desktop resized:", "OK");
    enterState(reopenScreen(settings.GameScreen, settings.Resolution));
}

}  // namespace

// The one place the screen state changes: every handler returns the state that comes next.
void enterState(ScreenState next) {
    loop.screenState = next;
    restFullScreenPictures(next == ScreenState::Playing || panelShownIn(next).overBoard);
}

FrameResult runFrame() {
    // Present what the last frame drew, the pictures' memory having taken its step first (pictures
    // still waiting are decoded in the time left until it is due; one that turns out not to decode
    // is reported now).
    platform::stepPictures();
    platform::flip();
    if ((loop.failure = checkDecodedPictures())) return {FrameResult::Fatal, *loop.failure};

    // The frame's one read of the window system, right after the wait for the frame's moment:
    // everything below acts on what it delivered, and the picture drawn last shows it.
    platform::pumpEvents();
    // Window events (the windowed modes only; full screen has no window to speak of), except the
    // window system's close request (Alt+F4, a window manager's close), which ends the game in
    // every mode.
    for (platform::WindowEvent event = platform::nextWindowEvent(); event != platform::WindowEvent::None;
         event = platform::nextWindowEvent()) {
        if (event == platform::WindowEvent::CloseRequested || hasWindow(settings.GameScreen))
            handleWindowEvent(event);
    }

    if (!platform::isScreenActive()) {
        inactiveFrame();
    } else {
        if (!loop.screenActive) screenActiveAgain();
        platform::examineMouse();
        followMouse();
        // Timers, slides and the turn rules.
        advanceTitle();
        if (loop.failure) return {FrameResult::Fatal, *loop.failure};
        advancePanels();
        settleTurn();
        // Hover and the mouse buttons, keys and controllers.
        if (!loop.keysSteer) updateHover(platform::mouseX(), platform::mouseY());
        handleLeftPresses();
        handleRightPresses();
        handleKeys();
        handleGamepads();
        if (loop.failure) return {FrameResult::Fatal, *loop.failure};
        // The picture of the frame as it now stands, with the game's own pointer in the menus.
        // While the keys steer the board shows its focus and the pointer is hidden.
        const bool boardShown = drawScreenState();
        if (loop.screenState == ScreenState::Playing && loop.keysSteer) drawFocusFrame(board);
        if (loop.keysSteer) drawIconRing();
        if (loop.screenState >= ScreenState::MainMenu && !loop.keysSteer)
            platform::displaySpriteAlpha(Pointer, platform::mouseX(), platform::mouseY());
        // A found pair fades a step in every frame that shows the board.
        if (boardShown) advanceFade(board);
    }
    followDesktopSize();
    if (loop.failure) return {FrameResult::Fatal, *loop.failure};
    // A setting changed in this frame goes to the disk beside the next ones.
    keepSettingsSaved();
    // Termination signals end the game like the close button.
    if (platform::terminationRequested()) loop.quitRequested = true;
    return {loop.quitRequested ? FrameResult::Quit : FrameResult::Continue, {}};
}
