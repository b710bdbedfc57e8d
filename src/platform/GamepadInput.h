#pragma once

#include <SDL.h>

#include <array>
#include <map>

#include "engine/Input.h"

// Game controllers through SDL's game controller API, plugged in and out while the game runs.
// Their buttons become the keys the game already reads: in a running game the d-pad and the left
// stick move and speed the fall, A turns, X or Y drops, a shoulder holds and Start pauses; in menus
// and dialogs the d-pad moves the focus, A presses, and B or Start go back.
class GamepadInput {
public:
    // How far the left stick must lean to count as a push, and how far back to let go (of 32767).
    static constexpr int STICK_PRESS = 16000;
    static constexpr int STICK_RELEASE = 9000;

    GamepadInput() = default;
    ~GamepadInput();
    GamepadInput(const GamepadInput&) = delete;
    GamepadInput& operator=(const GamepadInput&) = delete;

    // Starts SDL's controller subsystem and opens the controllers already plugged in; false (and
    // `problem` set) when the subsystem is missing, which leaves the game without controllers.
    bool Start(std::string& problem);
    // Handles a controller event; false when the event is not a controller's.
    bool Handle(const SDL_Event& event);
    // Lets go of every key a controller holds (focus lost, controller gone).
    void ReleaseAll();

    int Connected() const { return int(pads.size()); }

    // The controller inputs the mapping knows, apart from SDL's numbering.
    enum class Control { Left, Right, Up, Down, A, B, X, Y, Shoulder, Start, Count };
    // The key a control presses in a running game or in the menus (None: nothing).
    static KeyCode KeyFor(Control control, bool menus, bool arrowsMove);

private:
    // Presses or lets go of the key a control stands for; `slot` keeps the key it pressed.
    void Press(KeyCode& slot, Control control, bool down);
    void LetGo(SDL_JoystickID pad);
    void Stick(SDL_JoystickID pad, int axis, int value);
    void Open(int deviceIndex);
    void Close(SDL_JoystickID pad);

    struct Pad {
        SDL_GameController* controller = nullptr;
        // The key each button pressed, and each lean of the stick, so a release lets go of the
        // same key even when the screen changed in between.
        std::array<KeyCode, size_t(Control::Count)> buttons{};
        std::array<KeyCode, size_t(Control::Count)> stick{};
    };
    std::map<SDL_JoystickID, Pad> pads;
    // How many controls hold each key down, so two on one key (stick and d-pad) let go together.
    std::array<int, size_t(KeyCode::Count)> holding{};
    bool started = false;
};
