// Game controllers through SDL's game-controller layer, fed by the one event pump.
#include "platform/gamepad.h"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <map>
#include <string>

#include <SDL.h>

#include "platform/internal.h"

namespace platform {

namespace {

// Turns controller events from SDL into state that is read in two ways: a snapshot of held buttons
// and the stick, and a queue of presses. Events update the open pads as they arrive, but padHeld
// and the stick getters see nothing new until examineGamepads takes the next snapshot. Presses of
// A, B and Start are also queued in order for nextPadPress, independently of snapshots. Scripted
// pads are virtual joysticks given a controller mapping, so their input takes the same path as
// that of real ones.
constexpr int padButtonCount = 7;
constexpr size_t pressQueueLimit = 64;

struct OpenPad {
    SDL_GameController* controller = nullptr;
    bool down[padButtonCount] = {};
    int64_t stickX = 0, stickY = 0;
};

struct PadState {
    std::map<SDL_JoystickID, OpenPad> open;  // by joystick instance
    // Set by a press and cleared by the next snapshot, so a tap that begins and ends between two
    // snapshots still counts as held once.
    bool pressedSince[padButtonCount] = {};
    bool snapHeld[padButtonCount] = {};
    int64_t snapX = 0, snapY = 0;
    std::deque<PadButton> presses;
};

PadState pads;
// These joystick references are separate from the controller references in pads.open, and each is
// closed on its own.
std::map<int64_t, SDL_Joystick*> scripted;  // by handle
int64_t nextScriptedHandle = 1;

int padButtonIndex(Uint8 sdlButton) {
    switch (sdlButton) {
        case SDL_CONTROLLER_BUTTON_A: return static_cast<int>(PadButton::A);
        case SDL_CONTROLLER_BUTTON_B: return static_cast<int>(PadButton::B);
        case SDL_CONTROLLER_BUTTON_START: return static_cast<int>(PadButton::Start);
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return static_cast<int>(PadButton::Up);
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return static_cast<int>(PadButton::Down);
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return static_cast<int>(PadButton::Left);
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return static_cast<int>(PadButton::Right);
        default: return -1;
    }
}

// The scripted controller's joystick buttons and axes, in its mapping's order.
constexpr int scriptedButtons[padButtonCount] = {0, 1, 6, 7, 8, 9, 10};
constexpr const char* scriptedName = "Tavimo scripted pad";

// Takes a device index, which can shift as devices come and go, so the pad is filed under its
// instance id, the key later events carry.
void padAdded(int deviceIndex) {
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (controller == nullptr) return;
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    if (pads.open.count(id) != 0) {
        // Opened twice (announced at start and again by the layer): one reference is enough.
        SDL_GameControllerClose(controller);
        return;
    }
    pads.open[id].controller = controller;
}

void padRemoved(SDL_JoystickID id) {
    const auto found = pads.open.find(id);
    if (found == pads.open.end()) return;
    SDL_GameControllerClose(found->second.controller);
    pads.open.erase(found);
}

// Events from pads that aren't open and buttons without a PadButton are dropped. A release only
// clears the live state; the press it ends stays recorded.
void padButton(SDL_JoystickID id, Uint8 sdlButton, bool down) {
    const auto found = pads.open.find(id);
    const int b = padButtonIndex(sdlButton);
    if (found == pads.open.end() || b < 0) return;
    found->second.down[b] = down;
    if (!down) return;
    pads.pressedSince[b] = true;
    const auto button = static_cast<PadButton>(b);
    if (button == PadButton::A || button == PadButton::B || button == PadButton::Start) {
        // When the queue is full the oldest press gives way: the 65th unread press pushes out the
        // first.
        if (pads.presses.size() >= pressQueueLimit) pads.presses.pop_front();
        pads.presses.push_back(button);
    }
}

void padAxis(SDL_JoystickID id, Uint8 axis, int64_t value) {
    const auto found = pads.open.find(id);
    if (found == pads.open.end()) return;
    if (axis == SDL_CONTROLLER_AXIS_LEFTX) found->second.stickX = value;
    if (axis == SDL_CONTROLLER_AXIS_LEFTY) found->second.stickY = value;
}

}  // namespace

void handlePadEvent(const SDL_Event& event) {
    switch (event.type) {
        // For an added device, which is a device index; for the other events here it is an
        // instance id.
        case SDL_CONTROLLERDEVICEADDED: padAdded(event.cdevice.which); break;
        case SDL_CONTROLLERDEVICEREMOVED: padRemoved(event.cdevice.which); break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            padButton(event.cbutton.which, event.cbutton.button, event.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        case SDL_CONTROLLERAXISMOTION: padAxis(event.caxis.which, event.caxis.axis, event.caxis.value); break;
        default: break;
    }
}

bool initGamepads() {
    keepSdlOutOfSignals();
    // SDL would drop a controller's reports whenever it thinks no window has the focus, which the
    // offscreen drivers never give; the game itself ignores them while its screen is inactive.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // SDL counts subsystem starts, so one that is already running isn't started again.
    return SDL_WasInit(SDL_INIT_GAMECONTROLLER) != 0 || SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

int64_t padCount() {
    return static_cast<int64_t>(pads.open.size());
}

void examineGamepads() {
    for (int b = 0; b < padButtonCount; ++b) {
        bool down = false;
        for (const auto& [id, pad] : pads.open) down = down || pad.down[b];
        // A button is held if any open pad has it down now or it was pressed since the last
        // snapshot.
        pads.snapHeld[b] = down || pads.pressedSince[b];
        pads.pressedSince[b] = false;
    }
    pads.snapX = pads.snapY = 0;
    // Starting below zero lets a centred stick be chosen too. The stick pushed furthest along
    // either axis wins whole, never mixed with another: (3000, -20000) reaches 20000 and beats
    // (15000, 15000). On a tie the lower instance id stays.
    int64_t furthest = -1;
    for (const auto& [id, pad] : pads.open) {
        const int64_t reach = std::max(std::llabs(pad.stickX), std::llabs(pad.stickY));
        if (reach <= furthest) continue;
        furthest = reach;
        pads.snapX = pad.stickX;
        pads.snapY = pad.stickY;
    }
}

bool padHeld(PadButton button) {
    const int b = static_cast<int>(button);
    return b >= 0 && b < padButtonCount && pads.snapHeld[b];
}

int64_t padStickX() { return pads.snapX; }
int64_t padStickY() { return pads.snapY; }

bool nextPadPress(PadButton& button) {
    if (pads.presses.empty()) return false;
    button = pads.presses.front();
    pads.presses.pop_front();
    return true;
}

// Leaves the live buttons and the last snapshot alone, so a button still down reads as held in the
// next snapshot as well.
void forgetPadPresses() {
    pads.presses.clear();
    for (bool& pressed : pads.pressedSince) pressed = false;
}

//---- Scripted controllers ----------------------------------------------------------------------

int64_t attachScriptedPad() {
    if (!initGamepads()) return -1;
    SDL_VirtualJoystickDesc desc;
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = 2;
    // Indices 0 to 10; the mapping leaves 2 to 5 unused.
    desc.nbuttons = 11;
    desc.vendor_id = 0x7a71;
    desc.product_id = 0x0001;
    desc.name = scriptedName;
    const int deviceIndex = SDL_JoystickAttachVirtualEx(&desc);
    if (deviceIndex < 0) return -1;
    // Its buttons as a controller: A, B and Start, then the d-pad; the left stick on axes 0 and 1.
    char guid[64];
    // The mapping is keyed by GUID, which can be asked for only once the device is attached. From
    // here on, each failure must detach it again.
    SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(deviceIndex), guid, sizeof guid);
    const std::string mapping = std::string(guid) + "," + scriptedName +
                                ",a:b0,b:b1,start:b6,dpup:b7,dpdown:b8,dpleft:b9,dpright:b10,leftx:a0,lefty:a1,";
    if (SDL_GameControllerAddMapping(mapping.c_str()) < 0) {
        SDL_JoystickDetachVirtual(deviceIndex);
        return -1;
    }
    SDL_Joystick* joystick = SDL_JoystickOpen(deviceIndex);
    if (joystick == nullptr) {
        SDL_JoystickDetachVirtual(deviceIndex);
        return -1;
    }
    const int64_t handle = nextScriptedHandle++;
    scripted[handle] = joystick;
    return handle;
}

void detachScriptedPad(int64_t pad) {
    const auto found = scripted.find(pad);
    if (found == scripted.end()) return;
    // Read before the close, while the joystick pointer is still valid. Detaching needs a device
    // index, which may have changed since attaching, so the loop looks it up by this id.
    const SDL_JoystickID id = SDL_JoystickInstanceID(found->second);
    SDL_JoystickClose(found->second);
    scripted.erase(found);
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (SDL_JoystickGetDeviceInstanceID(i) == id) {
            SDL_JoystickDetachVirtual(i);
            break;
        }
    }
}

void setScriptedPadButton(int64_t pad, PadButton button, bool down) {
    const auto found = scripted.find(pad);
    if (found == scripted.end()) return;
    SDL_JoystickSetVirtualButton(found->second, scriptedButtons[static_cast<int>(button)], down ? 1 : 0);
}

void setScriptedPadStick(int64_t pad, int64_t x, int64_t y) {
    const auto found = scripted.find(pad);
    if (found == scripted.end()) return;
    // Clamped before narrowing: 40000 becomes 32767, where a bare cast would wrap to -25536 and
    // push the stick the other way.
    SDL_JoystickSetVirtualAxis(found->second, 0, static_cast<Sint16>(std::clamp<int64_t>(x, -32768, 32767)));
    SDL_JoystickSetVirtualAxis(found->second, 1, static_cast<Sint16>(std::clamp<int64_t>(y, -32768, 32767)));
}

}  // namespace platform
