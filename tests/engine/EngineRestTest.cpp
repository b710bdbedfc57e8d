/*
 * Checks how long the engine says a loop may rest before the next frame. A small scene holds one
 * object whose routines either poll each frame or wait for a time, and a tween, explicit wake asks
 * and a behaviour are added in turn. The steps share one running clock, so each expected number
 * depends on the frames run before it.
 */
#include <cmath>
#include <limits>

#include "EngineFixture.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Routine.h"
#include "engine/Tween.h"

namespace {

// What the engine tells a loop about when the next frame is needed.
class Waiter : public Behaviour {
public:
    Routine WaitThen(float seconds) { co_await Wait(seconds); }
    Routine Poll() {
        for (;;) co_await NextFrame();
    }
};

class Awake : public Behaviour {
public:
    bool on = true;
    void OnFrame() override {
        if (on) Engine::StayAwake();
    }
};

class EngineRestTest : public EngineFixture {
protected:
    GameObject* object = nullptr;
    Waiter* waiter = nullptr;
    void SetUp() override {
        EngineFixture::SetUp();
        SceneManager::Register(0, "s", [] { GameObject::Create("o")->AddComponent<Waiter>(); });
        SceneManager::LoadSceneNow(0);
        object = SceneManager::Find("o");
        waiter = object->GetComponent<Waiter>();
        Frames(1);
    }
};

TEST_F(EngineRestTest, TheNextFrameIsNeededWhenSomethingIsDueOrMoving) {
    EXPECT_TRUE(std::isinf(Engine::SecondsUntilDue())) << "nothing at all";

    // This routine never ends, so it stays in the background of every later check.
    waiter->StartRoutine(waiter->Poll());
    Frames(1);
    EXPECT_TRUE(std::isinf(Engine::SecondsUntilDue())) << "a routine that only watches, frame by frame";

    waiter->StartRoutine(waiter->WaitThen(2.0f));
    Frames(30);
    EXPECT_NEAR(Engine::SecondsUntilDue(), 1.5, 0.01) << "the timed routine, half a second on";
    // The 1.5 s of game time left take 1.5 / 0.5 = 3 real seconds.
    Time::timeScale = 0.5f;
    EXPECT_NEAR(Engine::SecondsUntilDue(), 3.0, 0.02) << "game time at half speed";
    Time::timeScale = 0;
    EXPECT_TRUE(std::isinf(Engine::SecondsUntilDue())) << "game time stopped";
    Time::timeScale = 1;

    Tween::ScaleTo(object, {2, 2, 1}, 0.5f);
    Frames(1);
    EXPECT_EQ(Engine::SecondsUntilDue(), 0) << "a tween moves every frame";
    // With the frame above, 41 frames are about 0.68 s, past the tween's 0.5 s.
    Frames(40);
    EXPECT_GT(Engine::SecondsUntilDue(), 0) << "the tween has ended";

    // Told by the behaviours themselves: the earliest ask, from the start of the frame it came in.
    Engine::WakeIn(0.8);
    Engine::WakeIn(0.3);
    Engine::WakeIn(std::numeric_limits<double>::infinity());
    Engine::Due due = Engine::NextDue();
    EXPECT_TRUE(due.told);
    EXPECT_NEAR(due.seconds, 0.3, 1e-9);
    EXPECT_FALSE(Engine::NextDue().told) << "an ask is heard once";
    Engine::WakeIn(std::numeric_limits<double>::infinity());
    due = Engine::NextDue();
    EXPECT_TRUE(due.told) << "told that nothing of its own is due";
    // 71 frames, about 1.18 s, of the 2 s wait have passed, leaving about 0.82 s.
    EXPECT_NEAR(due.seconds, 0.8, 0.05) << "the routine still is";
    waiter->StartRoutine(waiter->WaitThen(0.1f));
    Engine::WakeIn(0.5);
    EXPECT_NEAR(Engine::NextDue().seconds, 0.1, 0.01) << "a timed routine due sooner";

    auto* awake = object->AddComponent<Awake>();
    Frames(1);
    EXPECT_EQ(Engine::SecondsUntilDue(), 0) << "a behaviour asked for the next frame";
    // The 0.1 s routine is still pending after these two frames, so the result stays finite but
    // above 0.
    awake->on = false;
    Frames(1);
    EXPECT_GT(Engine::SecondsUntilDue(), 0) << "the ask lasts one frame";
}

}  // namespace
