// A controller plugged into the running window: SDL's own events reach the game as its keys.
#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/Canvas.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/SceneManager.h"
#include "platform/SdlBackend.h"

namespace {

std::vector<std::string> seen;

// Notes the game keys that went down and up in each frame.
class KeyWatch : public Behaviour {
public:
    void OnFrame() override {
        for (KeyCode k : {KeyCode::Up, KeyCode::Left, KeyCode::Escape}) {
            if (Input::GetKeyDown(k)) seen.push_back(Input::KeyName(k) + " down");
            if (Input::GetKeyUp(k)) seen.push_back(Input::KeyName(k) + " up");
        }
    }
};

TEST(SdlGamepadTest, APluggedInControllerPlaysThroughTheWindow) {
    seen.clear();
    Engine::Reset();
    SceneManager::Register(0, "Board", [] {
        auto* root = GameObject::Create("Canvas");
        root->AddComponent<Canvas>();
        root->AddComponent<KeyWatch>();
    });
    // The dummy driver's window never has the keyboard focus, and SDL keeps controller events from
    // windows without it.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    {
        SdlBackend backend;
        std::string problem;
        ASSERT_EQ(backend.Start(540, 960, problem), SdlBackend::StartResult::Started) << problem;
        SceneManager::LoadSceneNow(0);
        // The controllers are looked for once the first frame is on screen, not before it.
        EXPECT_FALSE(backend.GamepadsStarted());
        backend.RunFrames(1);
        EXPECT_TRUE(backend.GamepadsStarted());
        int device =
            SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, SDL_CONTROLLER_BUTTON_MAX, 0);
        ASSERT_GE(device, 0) << SDL_GetError();
        backend.RunFrames(2);
        SDL_Joystick* stick = SDL_JoystickOpen(device);
        ASSERT_NE(stick, nullptr) << SDL_GetError();

        auto set = [&](int button, bool down) {
            SDL_JoystickSetVirtualButton(stick, button, down ? 1 : 0);
            backend.RunFrames(2);
        };
        set(SDL_CONTROLLER_BUTTON_A, true);
        set(SDL_CONTROLLER_BUTTON_A, false);
        set(SDL_CONTROLLER_BUTTON_START, true);
        set(SDL_CONTROLLER_BUTTON_START, false);
        SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, -32768);
        backend.RunFrames(2);
        // Leaving the window lets go of what the controller holds.
        SDL_Event lost{};
        lost.type = SDL_WINDOWEVENT;
        lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
        SDL_PushEvent(&lost);
        backend.RunFrames(2);
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.back(), "Left up") << "let go when the window lost focus";

        SDL_JoystickClose(stick);
        SDL_JoystickDetachVirtual(device);
        backend.RunFrames(1);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"Up down", "Up up", "Escape down", "Escape up", "Left down",
                                              "Left up"}));
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, nullptr);
    Engine::Reset();
}

}  // namespace
