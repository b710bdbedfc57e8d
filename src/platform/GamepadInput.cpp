/*
 * Turns SDL game controller events into key events, so the rest of the game reads a controller as
 * a keyboard. Handle() sorts the events: plugging in and out goes to Open() and Close(), buttons
 * and stick motion end in Press(), which asks KeyFor() for the key that suits the current screen.
 * Each pad remembers the key that every button or lean pressed, and one table shared by the pads
 * counts the holders of each key. Start() has to succeed before SDL has controllers to report.
 */
#include "platform/GamepadInput.h"

#include <cstdlib>

#include "engine/KeyboardFocus.h"
#include "engine/Log.h"

namespace {

using Control = GamepadInput::Control;

// SDL's buttons as the game's controls; the two shoulders both hold.
bool ControlOf(Uint8 button, Control& control) {
    // Other buttons return false and leave `control` unset, so the caller may read it only after
    // true.
    switch (button) {
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            control = Control::Left;
            return true;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            control = Control::Right;
            return true;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            control = Control::Up;
            return true;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            control = Control::Down;
            return true;
        case SDL_CONTROLLER_BUTTON_A:
            control = Control::A;
            return true;
        case SDL_CONTROLLER_BUTTON_B:
            control = Control::B;
            return true;
        case SDL_CONTROLLER_BUTTON_X:
            control = Control::X;
            return true;
        case SDL_CONTROLLER_BUTTON_Y:
            control = Control::Y;
            return true;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            control = Control::Shoulder;
            return true;
        case SDL_CONTROLLER_BUTTON_START:
            control = Control::Start;
            return true;
        default:
            return false;
    }
}

}  // namespace

GamepadInput::~GamepadInput() {
    // The controllers are closed while their subsystem is still up. No key is let go of here;
    // ReleaseAll() does that.
    for (auto& [id, pad] : pads)
        if (pad.controller) SDL_GameControllerClose(pad.controller);
    if (started) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool GamepadInput::Start(std::string& problem) {
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        problem = SDL_GetError();
        return false;
    }
    started = true;
    // SDL also announces the controllers found at start as plugged in; Open() takes each once.
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_IsGameController(i)) Open(i);
    return true;
}

// `arrowsMove` matters only in menus. In a running game Up and B press nothing, and A gives the Up
// key.
KeyCode GamepadInput::KeyFor(Control control, bool menus, bool arrowsMove) {
    if (!menus) {
        switch (control) {
            case Control::Left:
                return KeyCode::Left;
            case Control::Right:
                return KeyCode::Right;
            case Control::Down:
                return KeyCode::Down;
            case Control::A:
                return KeyCode::Up;
            case Control::X:
            case Control::Y:
                return KeyCode::Space;
            case Control::Shoulder:
                return KeyCode::F;
            case Control::Start:
                return KeyCode::Escape;
            default:
                return KeyCode::None;
        }
    }
    switch (control) {
        // On the game screen the arrows turn the pieces even in its menus, so the d-pad uses Tab.
        case Control::Left:
            return arrowsMove ? KeyCode::Left : KeyCode::Tab;
        case Control::Right:
            return arrowsMove ? KeyCode::Right : KeyCode::Tab;
        case Control::Up:
            return arrowsMove ? KeyCode::Up : KeyCode::Tab;
        case Control::Down:
            return arrowsMove ? KeyCode::Down : KeyCode::Tab;
        case Control::A:
            return KeyCode::Return;
        case Control::B:
            return KeyCode::Escape;
        // Start resumes a paused game, and presses the focused button anywhere else.
        case Control::Start:
            return arrowsMove ? KeyCode::Return : KeyCode::Escape;
        default:
            return KeyCode::None;
    }
}

bool GamepadInput::Handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_CONTROLLERDEVICEADDED:
            // For this event `which` is a device index, as Open() takes; in the removal, button
            // and axis events it is the instance id that `pads` is keyed by.
            Open(e.cdevice.which);
            return true;
        case SDL_CONTROLLERDEVICEREMOVED:
            Close(e.cdevice.which);
            return true;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            Control control;
            if (ControlOf(e.cbutton.button, control))
                Press(pads[e.cbutton.which].buttons[size_t(control)], control,
                      e.type == SDL_CONTROLLERBUTTONDOWN);
            return true;
        }
        case SDL_CONTROLLERAXISMOTION:
            Stick(e.caxis.which, e.caxis.axis, e.caxis.value);
            return true;
        default:
            return false;
    }
}

void GamepadInput::Press(KeyCode& slot, Control control, bool down) {
    if (down) {
        if (slot != KeyCode::None) return;
        // The key is chosen once, at the press. If A goes down in a running game it presses Up,
        // and its release lets go of Up even if a menu has opened since, where A would mean
        // Return.
        slot = KeyFor(control, KeyboardFocus::DrivesMenus(), KeyboardFocus::ArrowsMove());
        // Only the first holder sends the key down and only the last sends it up: with d-pad and
        // stick both left the count goes 0, 1, 2 with one press, then 2, 1, 0 with one release.
        if (slot != KeyCode::None && holding[size_t(slot)]++ == 0) Input::KeyEvent(slot, true);
    } else {
        // A release with nothing pressed is ignored, so Stick() and LetGo() can release every slot
        // without checking, and the count cannot fall below zero.
        if (slot == KeyCode::None) return;
        if (--holding[size_t(slot)] == 0) Input::KeyEvent(slot, false);
        slot = KeyCode::None;
    }
}

void GamepadInput::Stick(SDL_JoystickID id, int axis, int value) {
    Control less, more;
    if (axis == SDL_CONTROLLER_AXIS_LEFTX) {
        less = Control::Left;
        more = Control::Right;
    } else if (axis == SDL_CONTROLLER_AXIS_LEFTY) {
        less = Control::Up;  // SDL's y grows downward
        more = Control::Down;
    } else {
        return;
    }
    Pad& pad = pads[id];
    // A lean counts from STICK_PRESS and lasts until the stick comes back inside STICK_RELEASE, so a
    // stick resting near the threshold does not chatter; swinging across lets go of the other side.
    auto lean = [&](Control c, bool pushed) {
        KeyCode& slot = pad.stick[size_t(c)];
        if (pushed)
            Press(slot, c, true);
        else
            Press(slot, c, false);
    };
    if (value <= -STICK_PRESS) {
        // The old side is released before the new one is pressed. Where both sides mean Tab, the
        // count then drops to 0 and a fresh Tab press goes out; the other way round it would go 1,
        // 2, 1 and send nothing.
        lean(more, false);
        lean(less, true);
    } else if (value >= STICK_PRESS) {
        lean(less, false);
        lean(more, true);
    } else if (std::abs(value) < STICK_RELEASE) {
        lean(less, false);
        lean(more, false);
    }
}

void GamepadInput::Open(int deviceIndex) {
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (!controller) {
        Log::Warn("brickwell", "cannot use the game controller ", deviceIndex, ": ", SDL_GetError());
        return;
    }
    // Device indexes shift as controllers come and go, so the pad is filed under its instance id,
    // which stays the same while it is connected.
    SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    if (pads.count(id) && pads[id].controller) {
        // Opened already (found at start and announced as well): SDL counts the second open.
        SDL_GameControllerClose(controller);
        return;
    }
    pads[id].controller = controller;
    const char* name = SDL_GameControllerName(controller);
    Log::Info("brickwell", "game controller connected: ", name ? name : "unnamed");
}

// Keys that another pad also holds stay down, since only this pad's share of the count is given
// back. The pad itself stays in the map.
void GamepadInput::LetGo(SDL_JoystickID id) {
    auto it = pads.find(id);
    if (it == pads.end()) return;
    for (size_t c = 0; c < size_t(Control::Count); ++c) {
        Press(it->second.buttons[c], Control(c), false);
        Press(it->second.stick[c], Control(c), false);
    }
}

void GamepadInput::Close(SDL_JoystickID id) {
    auto it = pads.find(id);
    if (it == pads.end()) return;
    // This must come before the erase: the slots are the only record of what the pad holds, and
    // without them the counts would stay raised and those keys would remain down.
    LetGo(id);
    if (it->second.controller) SDL_GameControllerClose(it->second.controller);
    pads.erase(it);
    Log::Info("brickwell", "game controller disconnected");
}

// A button still held afterwards does nothing until it is pressed anew, as its release finds an
// empty slot. A stick still leaning presses again at its next motion event past STICK_PRESS.
void GamepadInput::ReleaseAll() {
    for (auto& entry : pads) LetGo(entry.first);
}
