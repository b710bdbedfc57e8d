/*
 * Feeds hand-built SDL controller events to a GamepadInput and checks which keys the engine's
 * Input then reports as held. What a button means depends on the screen: a KeyboardClaim on the
 * canvas decides between the game's keys and the menu's keys, so tests set up the screen before
 * they press. Engine and Input state is shared by the whole process, while held buttons and stick
 * lean carry over from event to event within a test. The last test goes through SDL's own event
 * queue with a virtual controller.
 */
#include <gtest/gtest.h>

#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Input.h"
#include "engine/KeyboardClaim.h"
#include "platform/GamepadInput.h"

namespace {

// Only the last test opens a controller. The others send events under this id without one, and
// still expect them to work the keys.
constexpr SDL_JoystickID PAD = 3;

SDL_Event ButtonEvent(Uint8 button, bool down, SDL_JoystickID pad = PAD) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.which = pad;
    e.cbutton.button = button;
    return e;
}

// The value must fit a Sint16, -32768 to 32767, or the cast changes it.
SDL_Event Axis(Uint8 axis, int value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = PAD;
    e.caxis.axis = axis;
    e.caxis.value = Sint16(value);
    return e;
}

class GamepadInputTest : public ::testing::Test {
protected:
    // Reset on both sides of a test keeps a menu built by one test from choosing the key mapping
    // in the next.
    void SetUp() override { Engine::Reset(); }
    void TearDown() override { Engine::Reset(); }

    // A menu with one button: the controller then works the menus.
    void ShowMenu(KeyboardClaim::Scope claim = KeyboardClaim::Scope::None) {
        auto* canvas = GameObject::Create("Canvas");
        canvas->transform.Stretch();
        canvas->AddComponent<Canvas>();
        auto* button = GameObject::Create("btn", canvas);
        button->AddComponent<Image>();
        button->AddComponent<Button>();
        // With None no KeyboardClaim is added at all, so that case stands for a plain menu with a
        // button and no claim.
        if (claim != KeyboardClaim::Scope::None) canvas->AddComponent<KeyboardClaim>()->scope = claim;
        Engine::Frame(1 / 60.f);
    }
    // Sends an event and reports which of the keys are held afterwards.
    std::vector<KeyCode> Held(const SDL_Event& e) {
        // Handle must return true even for input that moves no key, such as the guide button or
        // the right stick.
        EXPECT_TRUE(pads.Handle(e));
        return Held();
    }
    std::vector<KeyCode> Held() {
        std::vector<KeyCode> keys;
        // Value 0 is left out, and keys come back in enum order, so an expected list of several
        // keys would have to follow that order.
        for (int k = 1; k < int(KeyCode::Count); ++k)
            if (Input::GetKey(KeyCode(k))) keys.push_back(KeyCode(k));
        return keys;
    }
    using Keys = std::vector<KeyCode>;
    // One object serves every case of a table, so each case releases its button before the next
    // one starts.
    GamepadInput pads;
};

TEST_F(GamepadInputTest, InARunningGameTheButtonsAreTheGamesKeys) {
    ShowMenu(KeyboardClaim::Scope::Everything);
    struct Case {
        Uint8 button;
        Keys held;
    };
    // An empty list means the press is accepted but holds no key, as for B and d-pad up here.
    const Case cases[] = {
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, {KeyCode::Left}},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, {KeyCode::Right}},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, {KeyCode::Down}},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, {}},
        {SDL_CONTROLLER_BUTTON_A, {KeyCode::Up}},
        {SDL_CONTROLLER_BUTTON_B, {}},
        {SDL_CONTROLLER_BUTTON_X, {KeyCode::Space}},
        {SDL_CONTROLLER_BUTTON_Y, {KeyCode::Space}},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, {KeyCode::F}},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, {KeyCode::F}},
        {SDL_CONTROLLER_BUTTON_START, {KeyCode::Escape}},
        {SDL_CONTROLLER_BUTTON_GUIDE, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(SDL_GameControllerGetStringForButton(SDL_GameControllerButton(c.button)));
        EXPECT_EQ(Held(ButtonEvent(c.button, true)), c.held);
        EXPECT_EQ(Held(ButtonEvent(c.button, false)), Keys{});
    }
}

TEST_F(GamepadInputTest, InMenusTheDpadMovesTheFocusAPressesAndBGoesBack) {
    struct Case {
        KeyboardClaim::Scope claim;
        Uint8 button;
        Keys held;
    };
    using S = KeyboardClaim::Scope;
    const Case cases[] = {
        {S::None, SDL_CONTROLLER_BUTTON_DPAD_UP, {KeyCode::Up}},
        {S::None, SDL_CONTROLLER_BUTTON_DPAD_LEFT, {KeyCode::Left}},
        {S::None, SDL_CONTROLLER_BUTTON_A, {KeyCode::Return}},
        {S::None, SDL_CONTROLLER_BUTTON_B, {KeyCode::Escape}},
        {S::None, SDL_CONTROLLER_BUTTON_START, {KeyCode::Return}},
        {S::None, SDL_CONTROLLER_BUTTON_X, {}},
        // The paused game screen keeps its arrows: the d-pad steps with Tab, Start resumes.
        {S::ArrowsAndSpace, SDL_CONTROLLER_BUTTON_DPAD_UP, {KeyCode::Tab}},
        {S::ArrowsAndSpace, SDL_CONTROLLER_BUTTON_A, {KeyCode::Return}},
        {S::ArrowsAndSpace, SDL_CONTROLLER_BUTTON_START, {KeyCode::Escape}},
    };
    for (const Case& c : cases) {
        // Clears the previous case's canvas, whose claim could otherwise still affect the mapping.
        Engine::Reset();
        ShowMenu(c.claim);
        SCOPED_TRACE(SDL_GameControllerGetStringForButton(SDL_GameControllerButton(c.button)));
        EXPECT_EQ(Held(ButtonEvent(c.button, true)), c.held);
        EXPECT_EQ(Held(ButtonEvent(c.button, false)), Keys{});
    }
}

TEST_F(GamepadInputTest, AReleaseLetsGoOfTheKeyItsPressHeldEvenAfterTheScreenChanged) {
    // With no menu on screen A acts as in a running game and holds Up.
    EXPECT_EQ(Held(ButtonEvent(SDL_CONTROLLER_BUTTON_A, true)), Keys{KeyCode::Up});
    ShowMenu();
    // A would now mean Return, so looking the key up afresh on release would leave Up stuck. The
    // next press does take the new meaning.
    EXPECT_EQ(Held(ButtonEvent(SDL_CONTROLLER_BUTTON_A, false)), Keys{});
    EXPECT_EQ(Held(ButtonEvent(SDL_CONTROLLER_BUTTON_A, true)), Keys{KeyCode::Return});
}

TEST_F(GamepadInputTest, TheStickLeansWithSomeSlackAndSharesItsKeysWithTheDpad) {
    // Two thresholds: a lean starts at STICK_PRESS and lasts until the stick is back within
    // STICK_RELEASE, so a value trembling around one limit doesn't make the key flicker.
    const int press = GamepadInput::STICK_PRESS, release = GamepadInput::STICK_RELEASE;
    EXPECT_EQ(Held(Axis(SDL_CONTROLLER_AXIS_LEFTX, press - 1)), Keys{});
    EXPECT_EQ(Held(Axis(SDL_CONTROLLER_AXIS_LEFTX, press)), Keys{KeyCode::Right});
    EXPECT_EQ(Held(Axis(SDL_CONTROLLER_AXIS_LEFTX, release + 1)), Keys{KeyCode::Right}) << "still leaning";
    // A single event goes from right to left without passing the centre, and must let go of Right
    // as well as press Left.
    EXPECT_EQ(Held(Axis(SDL_CONTROLLER_AXIS_LEFTX, -press)), Keys{KeyCode::Left}) << "swung across";
    // One step inside the release limit on the left side, so Left comes up.
    EXPECT_EQ(Held(Axis(SDL_CONTROLLER_AXIS_LEFTX, -release + 1)), Keys{});
    EXPECT_EQ(Held(Axis(SDL_CONTROLLER_AXIS_LEFTY, 32767)), Keys{KeyCode::Down}) << "down speeds the fall";
    // Down is still held from the left stick's event before; the right stick neither adds a key
    // nor lets go of one.
    EXPECT_EQ(Held(Axis(SDL_CONTROLLER_AXIS_RIGHTX, 32767)), Keys{KeyCode::Down})
        << "the right stick does nothing";

    // The d-pad and the stick both on Down: the key is held until both let go.
    EXPECT_EQ(Held(ButtonEvent(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true)), Keys{KeyCode::Down});
    EXPECT_EQ(Held(Axis(SDL_CONTROLLER_AXIS_LEFTY, 0)), Keys{KeyCode::Down});
    EXPECT_EQ(Held(ButtonEvent(SDL_CONTROLLER_BUTTON_DPAD_DOWN, false)), Keys{});
}

TEST_F(GamepadInputTest, ControllersComeAndGoWhileTheGameRuns) {
    std::string problem;
    ASSERT_TRUE(pads.Start(problem)) << problem;
    // Holds only if no real controller is attached to the machine running the test.
    EXPECT_EQ(pads.Connected(), 0);
    // SDL announces a controller plugged in (and one pulled out) through its event queue.
    auto deliver = [&] {
        SDL_Event e;
        while (SDL_PollEvent(&e)) pads.Handle(e);
    };
    // Six axes, every standard button and no hats; the result is a device index, negative on
    // failure.
    int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(device, 0) << SDL_GetError();
    deliver();
    ASSERT_EQ(pads.Connected(), 1);
    SDL_Event again{};
    again.type = SDL_CONTROLLERDEVICEADDED;
    again.cdevice.which = device;
    pads.Handle(again);  // announced twice (found at start, then plugged in): opened once
    EXPECT_EQ(pads.Connected(), 1);
    // Added events carry a device index, but button events carry the instance id, so it is fetched
    // while the device is still attached.
    SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(device);
    EXPECT_EQ(Held(ButtonEvent(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true, id)), Keys{KeyCode::Left});

    // Pulled out with a button down: the key comes up.
    SDL_JoystickDetachVirtual(device);
    deliver();
    EXPECT_EQ(pads.Connected(), 0);
    // The press went straight to Handle and never to the virtual device, so the removal itself has
    // to release Left.
    EXPECT_EQ(Held(), Keys{});
}

}  // namespace
