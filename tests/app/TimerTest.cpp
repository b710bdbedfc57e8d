/*
 * Checks when a task given to Timer::Schedule runs and what cancels it. Each test attaches a
 * behaviour to a new object, schedules a lambda that records a frame number, a time or a flag,
 * then steps the engine with Frames and looks at the record. The lambdas write to locals of the
 * test, so those locals have to outlive the frames that are run.
 */
#include "app/Timer.h"
#include "engine/EngineFixture.h"
#include "engine/GameObject.h"
#include "engine/Time.h"

namespace {

class Host : public Behaviour {};

class TimerTest : public EngineFixture {
protected:
    Host* MakeHost(const std::string& name = "host") {
        return GameObject::Create(name)->AddComponent<Host>();
    }
};

}  // namespace

TEST_F(TimerTest, ADelayOfZeroRunsOnALaterFrameNeverInsideTheCall) {
    Host* host = MakeHost();
    Frames(1);
    long ranOnFrame = -1;
    Timer::Schedule(host, 0, [&] { ranOnFrame = Time::frameCount; });
    EXPECT_EQ(ranOnFrame, -1);
    // Read before any further frame runs, so the expected frame is exactly the one after the call.
    const long scheduledOn = Time::frameCount;
    Frames(3);
    EXPECT_EQ(ranOnFrame, scheduledOn + 1);
}

TEST_F(TimerTest, ScheduledDuringAFrameTickWaitsForTheNextFrame) {
    // A task scheduled from a frame tick must not run in the routine step of that same frame.
    struct Scheduler : Behaviour {
        long* ranOn = nullptr;
        bool done = false;
        void OnFrame() override {
            // OnFrame is called again on later frames; without this guard each would schedule
            // another task and overwrite the recorded frame.
            if (done) return;
            done = true;
            Timer::Schedule(this, 0, [this] { *ranOn = Time::frameCount; });
        }
    };
    long ranOn = -1;
    GameObject::Create("s")->AddComponent<Scheduler>()->ranOn = &ranOn;
    Frames(1);
    EXPECT_EQ(ranOn, -1);
    Frames(1);
    EXPECT_EQ(ranOn, 2);
}

TEST_F(TimerTest, RunsOnceAfterItsDelayAndTwoSchedulesAreIndependent) {
    Host* host = MakeHost();
    Host* other = MakeHost("other");
    std::vector<double> halfAt, quarterAt;
    Timer::Schedule(host, 0.5f, [&] { halfAt.push_back(Time::time); });
    Timer::Schedule(other, 0.1f, [] {});
    Timer::Schedule(host, 0.25f, [&] { quarterAt.push_back(Time::time); });
    // The last call was for host, so the field has moved back from other, whose task is still
    // pending.
    EXPECT_EQ(Timer::behaviour, host);
    Frames(120);
    ASSERT_EQ(halfAt.size(), 1u);
    ASSERT_EQ(quarterAt.size(), 1u);
    // A task can only run on a frame boundary, so it may be up to one frame of 1/60 s off its
    // delay.
    EXPECT_NEAR(halfAt[0], 0.5, 1 / 60.0 + 1e-6);
    EXPECT_NEAR(quarterAt[0], 0.25, 1 / 60.0 + 1e-6);
}

TEST_F(TimerTest, ATaskDiesWithItsBehaviour) {
    struct Case {
        const char* what;
        void (*end)(GameObject*);
    };
    const Case cases[] = {
        {"destroyed", [](GameObject* o) { Destroy(o); }},
        {"deactivated", [](GameObject* o) { o->SetActive(false); }},
    };
    for (const Case& c : cases) {
        Host* host = MakeHost(c.what);
        bool ran = false;
        Timer::Schedule(host, 0.1f, [&] { ran = true; });
        // Two frames, about 0.03 s, leave the 0.1 s task pending when its object is ended; the 30
        // frames below go well past its due time.
        Frames(2);
        c.end(host->gameObject);
        if (host->gameObject->ActiveSelf() == false)
            host->gameObject->SetActive(true);  // back, but the task is gone
        Frames(30);
        EXPECT_FALSE(ran) << c.what;
    }
}

TEST_F(TimerTest, ASceneLoadDropsThePendingTaskOfTheScene) {
    bool ran = false;
    SceneManager::Register(0, "first", [&] {
        Timer::Schedule(GameObject::Create("spawner")->AddComponent<Host>(), 0.2f, [&] { ran = true; });
    });
    SceneManager::Register(1, "second", [] { GameObject::Create("empty"); });
    SceneManager::LoadSceneNow(0);
    // About 0.05 s of the 0.2 s delay, so the load finds the task still waiting.
    Frames(3);
    SceneManager::LoadScene(1);
    Frames(30);
    EXPECT_FALSE(ran);
}
