#pragma once

#include <string>
#include <vector>

#include "engine/Math.h"

// Keys the game reads, named as SDL names them ("Left", "A", "Space", "Escape", ...).
enum class KeyCode {
    None, Left, Right, Up, Down, Space, Escape, Return, Tab, Backspace,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    LeftShift, RightShift, LeftControl, RightControl,
    Count
};

// A pointer (mouse or finger) change, in screen pixels with y growing downward, as backends see it.
struct PointerEvent {
    enum class Phase { Down, Move, Up };
    int id = 0;
    Phase phase = Phase::Down;
    Vector2 screen;
};

// Keyboard and pointer state of the current frame. A key went down or up in this frame;
// key repeats are not presses.
class Input {
public:
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    static bool GetKey(KeyCode key);
    // Any key or pointer press in this frame.
    static bool AnyDown();
    // A pointer went down in this frame.
    static bool PointerWentDown();
    // The pointer of the mouse; every other pointer is a finger on a touch screen.
    static constexpr int MOUSE_POINTER = 0;
    // Whether the player's last press was a finger rather than a key or the mouse, so that texts
    // name what the player is using; before any press, whether the device is a touch screen.
    static bool TouchInUse();

    // Backend side: clears this frame's edges, then events come in before the frame runs.
    static void BeginFrame();
    static void KeyEvent(KeyCode key, bool down, bool repeat = false);
    static void Pointer(const PointerEvent& event);
    // Pointer events of this frame, in arrival order (the event system consumes them).
    static std::vector<PointerEvent> TakePointerEvents();
    static void Reset();

    static KeyCode KeyFromName(const std::string& name);
    static std::string KeyName(KeyCode key);
};
