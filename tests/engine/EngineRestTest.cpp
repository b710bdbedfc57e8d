#include <cmath>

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

    waiter->StartRoutine(waiter->Poll());
    Frames(1);
    EXPECT_TRUE(std::isinf(Engine::SecondsUntilDue())) << "a routine that only watches, frame by frame";

    waiter->StartRoutine(waiter->WaitThen(2.0f));
    Frames(30);
    EXPECT_NEAR(Engine::SecondsUntilDue(), 1.5, 0.01) << "the timed routine, half a second on";
    Time::timeScale = 0.5f;
    EXPECT_NEAR(Engine::SecondsUntilDue(), 3.0, 0.02) << "game time at half speed";
    Time::timeScale = 0;
    EXPECT_TRUE(std::isinf(Engine::SecondsUntilDue())) << "game time stopped";
    Time::timeScale = 1;

    Tween::ScaleTo(object, {2, 2, 1}, 0.5f);
    Frames(1);
    EXPECT_EQ(Engine::SecondsUntilDue(), 0) << "a tween moves every frame";
    Frames(40);
    EXPECT_GT(Engine::SecondsUntilDue(), 0) << "the tween has ended";

    auto* awake = object->AddComponent<Awake>();
    Frames(1);
    EXPECT_EQ(Engine::SecondsUntilDue(), 0) << "a behaviour asked for the next frame";
    awake->on = false;
    Frames(1);
    EXPECT_GT(Engine::SecondsUntilDue(), 0) << "the ask lasts one frame";
}

}  // namespace
