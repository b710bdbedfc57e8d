#pragma once

#include <string>

#include "engine/EngineFixture.h"
#include "engine/EventSystem.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/SceneManager.h"
#include "engine/SceneRenderer.h"

// Fingers for the scene-content tests: tap an object by name, or swipe across one, as a player
// would, one frame a step.
namespace hintskit {

inline GameObject* Find(const std::string& name) { return SceneManager::Find(name); }

// Taps the object's centre; fails the test when no finger could reach it.
inline void Tap(EngineFixture& /*fixture*/, const std::string& name) {
    GameObject* o = Find(name);
    ASSERT_NE(o, nullptr) << name;
    ASSERT_TRUE(EventSystem::Reachable(o)) << name << " is not reachable";
    Vector2 at = SceneRenderer::ScreenRect(o).Center();
    Input::Pointer({7, PointerEvent::Phase::Down, at});
    Input::Pointer({7, PointerEvent::Phase::Up, at});
}

// A horizontal swipe of `dx` pixels across the centre of an object over `frames` frames.
template <class F>
void Swipe(const std::string& name, float dx, int frames, F&& frame) {
    GameObject* o = Find(name);
    ASSERT_NE(o, nullptr) << name;
    Vector2 at = SceneRenderer::ScreenRect(o).Center();
    Input::Pointer({8, PointerEvent::Phase::Down, at});
    frame();
    for (int i = 1; i <= frames; ++i) {
        Input::Pointer({8, PointerEvent::Phase::Move, {at.x + dx * float(i) / float(frames), at.y}});
        frame();
    }
    Input::Pointer({8, PointerEvent::Phase::Up, {at.x + dx, at.y}});
    frame();
}

}  // namespace hintskit
