/*
 * Keeps key and pointer state in file-level variables that the static methods share. BeginFrame()
 * must run before a frame's events arrive, or it would wipe their edges; KeyEvent() and Pointer()
 * then record changes for the queries to read. Held keys, queued pointer events and the kind of
 * the last press outlast BeginFrame().
 */
#include "engine/Input.h"

#include <array>

#include "engine/KeyboardFocus.h"
#include "engine/Platform.h"

namespace {

constexpr int KEY_COUNT = int(KeyCode::Count);
std::array<bool, KEY_COUNT> held{};
std::array<bool, KEY_COUNT> wentDown{};
std::array<bool, KEY_COUNT> wentUp{};
std::vector<PointerEvent> pointerEvents;
bool anyPointerDown = false;
// The kind of the last press: unset until the first one.
enum class LastPress { None, Keys, Touch };
LastPress lastPress = LastPress::None;

// The enum value is the index here, so names must stay in KeyCode order.
const char* const KEY_NAMES[KEY_COUNT] = {
    "", "Left", "Right", "Up", "Down", "Space", "Escape", "Return", "Tab", "Backspace",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S",
    "T", "U", "V", "W", "X", "Y", "Z",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    "Left Shift", "Right Shift", "Left Ctrl", "Right Ctrl"};

int Index(KeyCode k) { return int(k); }

}  // namespace

bool Input::GetKeyDown(KeyCode key) { return wentDown[Index(key)]; }
bool Input::GetKeyUp(KeyCode key) { return wentUp[Index(key)]; }
bool Input::GetKey(KeyCode key) { return held[Index(key)]; }

bool Input::AnyDown() {
    if (anyPointerDown) return true;
    // Starts past KeyCode::None, which KeyEvent() never records.
    for (int i = 1; i < KEY_COUNT; ++i)
        if (wentDown[i]) return true;
    return false;
}

bool Input::PointerWentDown() { return anyPointerDown; }

bool Input::TouchInUse() {
    return lastPress == LastPress::None ? Platform::touchScreen : lastPress == LastPress::Touch;
}

void Input::BeginFrame() {
    wentDown.fill(false);
    wentUp.fill(false);
    anyPointerDown = false;
}

void Input::KeyEvent(KeyCode key, bool down, bool repeat) {
    if (key == KeyCode::None || repeat) return;
    int i = Index(key);
    // Edges come from comparing with the held state, so a second down without an up adds no press.
    // A quick tap within one frame leaves both edges set and held false.
    if (down && !held[i]) {
        wentDown[i] = true;
        lastPress = LastPress::Keys;
    }
    if (!down && held[i]) wentUp[i] = true;
    held[i] = down;
}

void Input::Pointer(const PointerEvent& event) {
    if (event.phase == PointerEvent::Phase::Down) {
        // Presses made by the keyboard focus count too; KeyboardFocus::Process() asks
        // PointerWentDown() before making one.
        anyPointerDown = true;
        // The presses Enter and Space make for the focused control are the keyboard's, not a finger's.
        if (event.id != KeyboardFocus::KEY_POINTER)
            lastPress = event.id == MOUSE_POINTER ? LastPress::Keys : LastPress::Touch;
    }
    pointerEvents.push_back(event);
}

std::vector<PointerEvent> Input::TakePointerEvents() {
    std::vector<PointerEvent> out;
    // The swap empties the queue, so an event is handed out once.
    out.swap(pointerEvents);
    return out;
}

void Input::Reset() {
    // Keys let go here get no up edge, and their later release is ignored because held is already
    // false.
    held.fill(false);
    BeginFrame();
    pointerEvents.clear();
    lastPress = LastPress::None;
}

KeyCode Input::KeyFromName(const std::string& name) {
    // The match is exact, including case.
    for (int i = 1; i < KEY_COUNT; ++i)
        if (name == KEY_NAMES[i]) return KeyCode(i);
    return KeyCode::None;
}

std::string Input::KeyName(KeyCode key) { return KEY_NAMES[Index(key)]; }
