// The window system's events: one pump a frame feeding the keyboard and mouse snapshots, the
// controllers and the window event queue, scripted input, the pointer, the message box and termination signals.
#include <pthread.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <deque>

#include <SDL.h>

#include "platform/input.h"
#include "platform/internal.h"
#include "platform/screen.h"
#include "platform/window.h"

namespace platform {

namespace {

constexpr int keyCount = 13;
constexpr int buttonCount = 3;  // index 1 left, 2 right
constexpr size_t windowQueueLimit = 256;
constexpr size_t pressQueueLimit = 64;

struct InputState {
    // Live state, updated by the pump.
    int64_t pointerX = 0, pointerY = 0;
    bool buttonDown[buttonCount] = {};
    bool buttonPressedSince[buttonCount] = {};
    bool keyDown[keyCount] = {};
    bool keyPressedSince[keyCount] = {};
    bool keyReleasedSince[keyCount] = {};
    // Snapshots taken by examineMouse / examineKeyboard.
    int64_t snapX = 0, snapY = 0;
    bool snapButton[buttonCount] = {};
    bool snapReleased[keyCount] = {};
    bool snapHeld[keyCount] = {};
    // Buttons SDL still counts as held although their release went to a window that no longer
    // exists (the screen was re-opened under a pressed button).
    bool staleButton[buttonCount] = {};
    // Presses not yet handed to the game, per button, oldest first.
    std::deque<ButtonPress> presses[buttonCount];
    // Presses of the steering keys not yet handed to the game, oldest first.
    std::deque<Key> keyPresses;
};

struct WindowEvents {
    std::deque<WindowEvent> queue;
    bool focused = true;
};

InputState input;
// Where scripted input last put the pointer (its button events happen there).
int64_t scriptedX = 0, scriptedY = 0;
WindowEvents windowEvents;
bool pointerIsHeld = false;
std::atomic<bool> terminationFlag{false};

int keyIndex(SDL_Keycode code) {
    switch (code) {
        case SDLK_F2: return static_cast<int>(Key::F2);
        case SDLK_m: return static_cast<int>(Key::M);
        case SDLK_n: return static_cast<int>(Key::N);
        case SDLK_ESCAPE: return static_cast<int>(Key::Escape);
        case SDLK_KP_PLUS: return static_cast<int>(Key::KeypadPlus);
        case SDLK_KP_MINUS: return static_cast<int>(Key::KeypadMinus);
        case SDLK_UP: return static_cast<int>(Key::Up);
        case SDLK_DOWN: return static_cast<int>(Key::Down);
        case SDLK_LEFT: return static_cast<int>(Key::Left);
        case SDLK_RIGHT: return static_cast<int>(Key::Right);
        case SDLK_RETURN: return static_cast<int>(Key::Enter);
        case SDLK_KP_ENTER: return static_cast<int>(Key::KeypadEnter);
        case SDLK_SPACE: return static_cast<int>(Key::Space);
        default: return -1;
    }
}

SDL_Keycode keyCode(Key key) {
    switch (key) {
        case Key::F2: return SDLK_F2;
        case Key::M: return SDLK_m;
        case Key::N: return SDLK_n;
        case Key::Escape: return SDLK_ESCAPE;
        case Key::KeypadPlus: return SDLK_KP_PLUS;
        case Key::KeypadMinus: return SDLK_KP_MINUS;
        case Key::Up: return SDLK_UP;
        case Key::Down: return SDLK_DOWN;
        case Key::Left: return SDLK_LEFT;
        case Key::Right: return SDLK_RIGHT;
        case Key::Enter: return SDLK_RETURN;
        case Key::KeypadEnter: return SDLK_KP_ENTER;
        case Key::Space: return SDLK_SPACE;
    }
    return SDLK_UNKNOWN;
}

int buttonIndex(Uint8 sdlButton) {
    if (sdlButton == SDL_BUTTON_LEFT) return static_cast<int>(MouseButton::Left);
    if (sdlButton == SDL_BUTTON_RIGHT) return static_cast<int>(MouseButton::Right);
    return -1;
}

void queueWindowEvent(WindowEvent event) {
    // A close request arrives both as the window's close and as the application's quit.
    if (event == WindowEvent::CloseRequested && !windowEvents.queue.empty() &&
        windowEvents.queue.back() == WindowEvent::CloseRequested)
        return;
    // In full screen nobody reads the queue; it keeps only the latest events.
    if (windowEvents.queue.size() >= windowQueueLimit) windowEvents.queue.pop_front();
    windowEvents.queue.push_back(event);
}

Uint32 ourWindowId() {
    SDL_Window* window = gameWindow();
    return window != nullptr ? SDL_GetWindowID(window) : 0;
}

void queuePress(int b, int64_t x, int64_t y) {
    std::deque<ButtonPress>& queue = input.presses[b];
    if (queue.size() >= pressQueueLimit) queue.pop_front();
    queue.push_back(ButtonPress{x, y});
}

// The arrows repeat while held; a held Enter or Space presses once.
void queueKeyPress(int k, bool repeat) {
    if (k < static_cast<int>(Key::Up)) return;
    const bool arrow = k <= static_cast<int>(Key::Right);
    if (repeat && !arrow) return;
    if (input.keyPresses.size() >= pressQueueLimit) input.keyPresses.pop_front();
    input.keyPresses.push_back(static_cast<Key>(k));
}

void handleWindowEvent(const SDL_WindowEvent& event) {
    const Uint32 ours = ourWindowId();
    if (ours != 0 && event.windowID != 0 && event.windowID != ours) return;
    switch (event.event) {
        case SDL_WINDOWEVENT_EXPOSED:
            requestRepaint();
            queueWindowEvent(WindowEvent::RepaintRequested);
            break;
        // The window's surface is made anew at the new size and holds none of the frame.
        case SDL_WINDOWEVENT_SIZE_CHANGED: requestRepaint(); break;
        case SDL_WINDOWEVENT_MINIMIZED: queueWindowEvent(WindowEvent::Minimised); break;
        case SDL_WINDOWEVENT_RESTORED: queueWindowEvent(WindowEvent::Restored); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            windowEvents.focused = true;
            queueWindowEvent(WindowEvent::FocusGained);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            windowEvents.focused = false;
            queueWindowEvent(WindowEvent::FocusLost);
            break;
        case SDL_WINDOWEVENT_CLOSE: queueWindowEvent(WindowEvent::CloseRequested); break;
        default: break;
    }
}

void handleEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT: queueWindowEvent(WindowEvent::CloseRequested); break;
        case SDL_WINDOWEVENT: handleWindowEvent(event.window); break;
        case SDL_MOUSEMOTION:
            input.pointerX = event.motion.x;
            input.pointerY = event.motion.y;
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            input.pointerX = event.button.x;
            input.pointerY = event.button.y;
            const int b = buttonIndex(event.button.button);
            if (b < 0) break;
            const bool down = event.type == SDL_MOUSEBUTTONDOWN;
            input.buttonDown[b] = down;
            if (down) {
                input.buttonPressedSince[b] = true;
                queuePress(b, input.pointerX, input.pointerY);
            }
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const int k = keyIndex(event.key.keysym.sym);
            if (k < 0) break;
            if (event.type == SDL_KEYDOWN) {
                queueKeyPress(k, event.key.repeat != 0);
                if (!event.key.repeat) input.keyPressedSince[k] = true;
                input.keyDown[k] = true;
            } else {
                input.keyDown[k] = false;
                input.keyReleasedSince[k] = true;
            }
            break;
        }
        default: handlePadEvent(event); break;
    }
}

bool eventsReady() {
    keepSdlOutOfSignals();
    return SDL_WasInit(SDL_INIT_EVENTS) != 0 || SDL_InitSubSystem(SDL_INIT_EVENTS) == 0;
}

void push(SDL_Event& event) {
    if (!eventsReady()) return;
    SDL_PushEvent(&event);
}

bool driverNamed(const char* name) {
    const char* current = SDL_GetCurrentVideoDriver();
    if (current != nullptr) return SDL_strcasecmp(current, name) == 0;
    const char* asked = getenv("SDL_VIDEODRIVER");
    return asked != nullptr && SDL_strcasecmp(asked, name) == 0;
}

// While an error box waits nothing looks at the flag, so the signal then ends the process at
// once, by its default action.
std::atomic<bool> endAtOnce{false};
std::atomic<bool> inStartUp{false};
// What a request during start-up leaves on stderr, and the exit status it ends with.
char startUpFarewell[1024];
std::atomic<size_t> startUpFarewellLength{0};
std::atomic<int> startUpStatus{0};

void onTerminationSignal(int number) {
    terminationFlag.store(true);
    if (endAtOnce.load()) {
        // Delivered as the handler returns (the signal is blocked until then): nothing below may
        // end the process first with a status of its own.
        signal(number, SIG_DFL);
        raise(number);
        return;
    }
    if (inStartUp.load()) {
        if (const size_t length = startUpFarewellLength.load()) {
            if (write(STDERR_FILENO, startUpFarewell, length) < 0) {
                // Nowhere to say it: the status still tells.
            }
        }
        _exit(startUpStatus.load());
    }
}

std::atomic<void*> displayLostContext{nullptr};
std::atomic<void (*)(void*)> displayLost{nullptr};

// Xlib calls this when the connection breaks, and ends the process itself (exit, from under
// whatever the game was doing) if it returns; it never does.
int onDisplayConnectionLost(void*) {
    if (void (*lost)(void*) = displayLost.exchange(nullptr)) lost(displayLostContext.load());
    _exit(1);
}

}  // namespace

//---- Pump (once a frame) ------------------------------------------------------------------------

void pumpEvents() {
    if (SDL_WasInit(SDL_INIT_EVENTS) == 0) return;
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) handleEvent(event);
}

bool trackedFocus() { return windowEvents.focused; }
void setTrackedFocus(bool focused) { windowEvents.focused = focused; }

void resetInputState() {
    const int64_t x = input.pointerX, y = input.pointerY;
    input = InputState{};
    input.pointerX = input.snapX = x;
    input.pointerY = input.snapY = y;
}

//---- Mouse and keyboard -----------------------------------------------------------------------

bool initKeyboard() { return eventsReady(); }
bool initMouse() { return eventsReady(); }

// When the screen is re-opened while a button is held (Apply is a press), the release goes to the
// closed window and SDL keeps counting the button as held, so it would drop the player's next
// press. Until SDL sees a release again, such a button follows the window system's own state.
void followStaleButtons() {
    const Uint32 seen = SDL_GetMouseState(nullptr, nullptr);
    if ((seen & (SDL_BUTTON_LMASK | SDL_BUTTON_RMASK)) == 0) {
        for (bool& stale : input.staleButton) stale = false;
        return;
    }
    const Uint32 real = SDL_GetGlobalMouseState(nullptr, nullptr);
    const Uint8 sdlButtons[] = {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT};
    for (Uint8 sdlButton : sdlButtons) {
        const int b = buttonIndex(sdlButton);
        const Uint32 mask = SDL_BUTTON(sdlButton);
        if ((seen & mask) == 0) {
            input.staleButton[b] = false;
            continue;
        }
        // Found held now: the press that was already acted on before the screen changed.
        const bool heldFromBefore = !input.buttonDown[b] && !input.staleButton[b];
        if (heldFromBefore) input.staleButton[b] = true;
        if (!input.staleButton[b]) continue;
        const bool down = (real & mask) != 0;
        if (down && !input.buttonDown[b]) {
            input.buttonPressedSince[b] = true;
            if (!heldFromBefore) queuePress(b, input.pointerX, input.pointerY);
        }
        input.buttonDown[b] = down;
    }
}

void examineMouse() {
    followStaleButtons();
    input.snapX = input.pointerX;
    input.snapY = input.pointerY;
    for (int b = 0; b < buttonCount; ++b) {
        input.snapButton[b] = input.buttonDown[b] || input.buttonPressedSince[b];
        input.buttonPressedSince[b] = false;
    }
}

int64_t mouseX() { return input.snapX; }
int64_t mouseY() { return input.snapY; }

bool mouseButtonDown(MouseButton button) {
    const int b = static_cast<int>(button);
    return b >= 0 && b < buttonCount && input.snapButton[b];
}

bool nextButtonPress(MouseButton button, ButtonPress& press) {
    followStaleButtons();
    const int b = static_cast<int>(button);
    if (b < 0 || b >= buttonCount || input.presses[b].empty()) return false;
    press = input.presses[b].front();
    input.presses[b].pop_front();
    return true;
}

void forgetButtonPresses() {
    for (std::deque<ButtonPress>& queue : input.presses) queue.clear();
}

void releasePointer() {
    pointerIsHeld = false;
    SDL_ShowCursor(SDL_ENABLE);
    if (SDL_Window* window = gameWindow()) SDL_SetWindowGrab(window, SDL_FALSE);
}

void capturePointer() {
    pointerIsHeld = true;
    SDL_ShowCursor(SDL_DISABLE);
    if (SDL_Window* window = gameWindow()) SDL_SetWindowGrab(window, SDL_TRUE);
}

bool pointerHeld() { return pointerIsHeld && SDL_ShowCursor(SDL_QUERY) == SDL_DISABLE; }

void movePointer(int64_t x, int64_t y) {
    if (SDL_Window* window = gameWindow()) SDL_WarpMouseInWindow(window, static_cast<int>(x), static_cast<int>(y));
    input.pointerX = scriptedX = x;
    input.pointerY = scriptedY = y;
}

void examineKeyboard() {
    for (int k = 0; k < keyCount; ++k) {
        input.snapReleased[k] = input.keyReleasedSince[k];
        input.snapHeld[k] = input.keyDown[k] || input.keyPressedSince[k];
        input.keyReleasedSince[k] = false;
        input.keyPressedSince[k] = false;
    }
}

bool keyReleased(Key key) {
    const int k = static_cast<int>(key);
    return k >= 0 && k < keyCount && input.snapReleased[k];
}

bool keyHeld(Key key) {
    const int k = static_cast<int>(key);
    return k >= 0 && k < keyCount && input.snapHeld[k];
}

bool nextKeyPress(Key& key) {
    if (input.keyPresses.empty()) return false;
    key = input.keyPresses.front();
    input.keyPresses.pop_front();
    return true;
}

void forgetKeyPresses() { input.keyPresses.clear(); }

void injectMouseMove(int64_t x, int64_t y) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = ourWindowId();
    event.motion.x = static_cast<Sint32>(x);
    event.motion.y = static_cast<Sint32>(y);
    scriptedX = x;
    scriptedY = y;
    push(event);
}

void injectMouseButton(MouseButton button, bool down) {
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.windowID = ourWindowId();
    event.button.button = button == MouseButton::Left ? SDL_BUTTON_LEFT : SDL_BUTTON_RIGHT;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    event.button.x = static_cast<Sint32>(scriptedX);
    event.button.y = static_cast<Sint32>(scriptedY);
    push(event);
}

void injectKey(Key key, bool down) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.windowID = ourWindowId();
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = keyCode(key);
    event.key.keysym.scancode = SDL_GetScancodeFromKey(keyCode(key));
    push(event);
}

//---- Window events ----------------------------------------------------------------------------

WindowEvent nextWindowEvent() {
    if (windowEvents.queue.empty()) return WindowEvent::None;
    const WindowEvent event = windowEvents.queue.front();
    windowEvents.queue.pop_front();
    return event;
}

void injectWindowEvent(WindowEvent event) {
    SDL_Event e{};
    if (event == WindowEvent::None) return;
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = ourWindowId();
    switch (event) {
        case WindowEvent::RepaintRequested: e.window.event = SDL_WINDOWEVENT_EXPOSED; break;
        case WindowEvent::Minimised: e.window.event = SDL_WINDOWEVENT_MINIMIZED; break;
        case WindowEvent::Restored: e.window.event = SDL_WINDOWEVENT_RESTORED; break;
        case WindowEvent::FocusGained: e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED; break;
        case WindowEvent::FocusLost: e.window.event = SDL_WINDOWEVENT_FOCUS_LOST; break;
        case WindowEvent::CloseRequested: e.window.event = SDL_WINDOWEVENT_CLOSE; break;
        default: e.window.event = SDL_WINDOWEVENT_MOVED; break;
    }
    push(e);
}

namespace {

// SDL shows a box on X from a child process of its own, which the game cannot reach: ended while the
// box is up, the game would leave it on the screen. A child forked while a box is being shown ends
// with the game.
std::atomic<bool> showingBox{false};
pid_t boxParent = 0;

void boxEndsWithTheGame() {
    if (!showingBox.load()) return;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != boxParent) _exit(1);  // the game ended before the line above
}

}  // namespace

bool showMessageBox(const std::string& title, const std::string& message) {
    // The offscreen and dummy drivers have no screen to show a box on.
    if (driverNamed("offscreen") || driverNamed("dummy")) return false;
    // A held pointer could not reach the box's button.
    pointerIsHeld = false;
    if (SDL_Window* window = gameWindow()) SDL_SetWindowGrab(window, SDL_FALSE);
    SDL_ShowCursor(SDL_ENABLE);
    [[maybe_unused]] static const bool watched = pthread_atfork(nullptr, nullptr, boxEndsWithTheGame) == 0;
    boxParent = getpid();
    showingBox.store(true);
    const bool shown = SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), message.c_str(), nullptr) == 0;
    showingBox.store(false);
    return shown;
}

bool terminationRequested() { return terminationFlag.load(); }

void terminationEndsAtOnce(bool atOnce) { endAtOnce.store(atOnce); }

void terminationEndsStartUp(bool duringStartUp, int status, const std::string& farewell) {
    inStartUp.store(false);
    const size_t length = std::min(farewell.size(), sizeof startUpFarewell);
    std::memcpy(startUpFarewell, farewell.data(), length);
    startUpFarewellLength.store(length);
    startUpStatus.store(status);
    inStartUp.store(duringStartUp);
}

void whenDisplayLost(void (*lost)(void*), void* context) {
    displayLostContext.store(context);
    displayLost.store(lost);
}

void watchDisplayConnection() {
    if (!driverNamed("x11")) return;
    using IoErrorHandler = int (*)(void*);
    using SetIoErrorHandler = IoErrorHandler (*)(IoErrorHandler);
    if (auto set = reinterpret_cast<SetIoErrorHandler>(xlibFunction("XSetIOErrorHandler")))
        set(onDisplayConnectionLost);
}

void installTerminationHandlers() {
    keepSdlOutOfSignals();
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a call the signal interrupts returns instead of waiting on.
    action.sa_flags = 0;
    for (int number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaction(number, &action, nullptr);
}

}  // namespace platform
