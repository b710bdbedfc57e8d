#pragma once

#include <string>

#include "engine/EngineFixture.h"
#include "engine/EventSystem.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/SceneManager.h"
#include "engine/SceneRenderer.h"

// A swipe for the scene-content tests, as a player's finger would make it, one frame a step (taps
// are the fixture's own, engine/Finger.h).
namespace hintskit {

inline GameObject* Find(const std::string& name) { return SceneManager::Find(name); }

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
