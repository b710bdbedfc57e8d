#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/EventSystem.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/SceneManager.h"
#include "engine/SceneRenderer.h"

// A finger for the interface tests: it taps an object by name as a player would, down on the
// middle of the object and up again a frame later, and fails the test when no object has that
// name, or when it is hidden or covered there. `frame` runs one frame of the test's clock.
namespace finger {

// The id of the test's finger (the bot and the runner use others).
constexpr int ID = 1;

inline void Tap(const GameObject* object, const std::function<void()>& frame) {
    ASSERT_NE(object, nullptr);
    ASSERT_TRUE(EventSystem::Reachable(object)) << object->name << " is hidden or covered";
    const Vector2 centre = SceneRenderer::ScreenRect(object).Center();
    Input::Pointer({ID, PointerEvent::Phase::Down, centre});
    frame();
    Input::Pointer({ID, PointerEvent::Phase::Up, centre});
    frame();
}

inline void Tap(const std::string& name, const std::function<void()>& frame) {
    const GameObject* object = SceneManager::Find(name);
    ASSERT_NE(object, nullptr) << "no object is named " << name;
    Tap(object, frame);
}

}  // namespace finger
