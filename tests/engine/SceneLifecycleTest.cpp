/*
 * Runs small scenes through the engine and checks in what order objects are created, activated,
 * ticked and destroyed, and when their routines resume. A test registers a build function, loads
 * it, steps time with Frames(n) and compares the shared trace that Tracer writes to, or the log a
 * Stepper keeps for itself. Order matters in the tests: the trace is cleared between steps so that
 * each comparison covers only the frames since then, and Destroy and LoadScene take effect only
 * once a frame has run.
 */
#include "engine/GameObject.h"

#include <algorithm>

#include "EngineFixture.h"
#include "engine/Input.h"
#include "engine/Routine.h"

namespace {

// Writes every step it gets into the trace as "<step>:<name>".
class Tracer : public Behaviour {
public:
    explicit Tracer(std::string n) : name(std::move(n)) {}
    std::string name;
    // Optional: when set, its object is built under this one while OnCreate is still running,
    // which tests creation nested inside creation.
    Template spawnOnCreate;
    void OnCreate() override {
        Trace().push_back("create:" + name);
        if (spawnOnCreate) Instantiate(spawnOnCreate, gameObject);
    }
    void OnActivate() override { Trace().push_back("activate:" + name); }
    void OnFrame() override { Trace().push_back("frame:" + name); }
    void OnDestroy() override { Trace().push_back("destroy:" + name); }
};

class LifecycleTest : public EngineFixture {};

// A singleton that keeps one live object across loads, as the game's persistent services do.
class Keeper : public Behaviour {
public:
    static inline Keeper* instance = nullptr;
    void OnCreate() override {
        // A later copy leaves before it claims the instance or is marked persistent. The return is
        // needed because Destroy only takes effect at the end of the frame.
        if (instance && instance != this) {
            Destroy(gameObject);
            return;
        }
        instance = this;
        SceneManager::MarkPersistent(gameObject);
    }
    void OnDestroy() override {
        // Only the holder clears the pointer; without the check, a duplicate being destroyed would
        // wipe the reference to the surviving keeper.
        if (instance == this) instance = nullptr;
    }
};

GameObject* KeeperTemplate(GameObject* parent) {
    auto* o = GameObject::Create("keeper", parent);
    o->AddComponent<Keeper>();
    return o;
}

void BuildTwoObjects() {
    auto* a = GameObject::Create("a");
    a->AddComponent<Tracer>("a");
    auto* b = GameObject::Create("b", a);
    auto* tb = b->AddComponent<Tracer>("b");
    tb->spawnOnCreate = [](GameObject* parent) {
        auto* c = GameObject::Create("c", parent);
        c->AddComponent<Tracer>("c");
        return c;
    };
}

TEST_F(LifecycleTest, EveryCreationStepRunsBeforeAnyActivationIncludingInstantiatedObjects) {
    SceneManager::Register(0, "s", BuildTwoObjects);
    SceneManager::LoadSceneNow(0);
    Frames(1);
    std::vector<std::string> expected = {"create:a", "create:b", "create:c",  // c made inside b's creation step
                                         "activate:a", "activate:b", "activate:c",
                                         "frame:a", "frame:b", "frame:c"};
    EXPECT_EQ(trace, expected);
}

TEST_F(LifecycleTest, ActivationRunsOnceAndInactiveObjectsWaitForTheirCreation) {
    SceneManager::Register(0, "s", [] {
        auto* hidden = GameObject::Create("hidden");
        // Deactivated before the tracer is added, so the tracer is never on an active object until
        // the SetActive(true) further down.
        hidden->SetActive(false);
        hidden->AddComponent<Tracer>("hidden");
        GameObject::Create("shown")->AddComponent<Tracer>("shown");
    });
    SceneManager::LoadSceneNow(0);
    Frames(2);
    EXPECT_EQ(trace, (std::vector<std::string>{"create:shown", "activate:shown", "frame:shown", "frame:shown"}));
    trace.clear();
    // Find has to return inactive objects too, as its result is used straight away.
    SceneManager::Find("hidden")->SetActive(true);
    Frames(1);
    EXPECT_EQ(trace, (std::vector<std::string>{"create:hidden", "activate:hidden", "frame:hidden", "frame:shown"}));  // ticks in tree order
}

// The engine keeps its list of what to tick between frames; every kind of change must still reach it.
class Adder : public Behaviour {
public:
    void OnFrame() override {
        // Adds one tracer only; without the flag every frame would add another "late".
        if (done) return;
        done = true;
        gameObject->AddComponent<Tracer>("late");
    }
    bool done = false;
};

TEST_F(LifecycleTest, TicksFollowChangesMadeBetweenAndDuringFrames) {
    SceneManager::Register(0, "s", [] {
        GameObject::Create("a")->AddComponent<Tracer>("a");
        GameObject::Create("b")->AddComponent<Adder>();
    });
    SceneManager::LoadSceneNow(0);
    Frames(1);
    trace.clear();
    Frames(1);  // the behaviour added during the last frame's ticks was created then; activated now
    EXPECT_EQ(trace, (std::vector<std::string>{"activate:late", "frame:a", "frame:late"}));

    trace.clear();
    auto* a = SceneManager::Find("a")->GetComponent<Tracer>();
    a->SetComponentEnabled(false);
    Frames(1);
    a->SetComponentEnabled(true);
    Frames(1);
    // The first frame gives only "frame:late", the second both ticks. No second "activate:a"
    // appears, so enabling a component again does not repeat its activation.
    EXPECT_EQ(trace, (std::vector<std::string>{"frame:late", "frame:a", "frame:late"}));

    trace.clear();
    GameObject* child = GameObject::Create("kid", SceneManager::Find("b"));
    child->AddComponent<Tracer>("kid");
    GameObject::Create("kid2", SceneManager::Find("b"))->AddComponent<Tracer>("kid2");
    // Puts kid behind kid2 after both have their tracers. Creation keeps the order in which the
    // tracers were added, while activation and ticks follow the new sibling order, after the
    // components of the parent b.
    child->SetAsLastSibling();
    Frames(1);
    EXPECT_EQ(trace, (std::vector<std::string>{"create:kid", "create:kid2", "activate:kid2", "activate:kid",
                                               "frame:a", "frame:late", "frame:kid2", "frame:kid"}));

    // A routine started from outside any frame, on a behaviour that had none, is resumed.
    trace.clear();
    // The lambda is a temporary that is gone before the routine resumes. That works because it
    // captures nothing; captures would be left dangling after the first co_await.
    a->StartRoutine([]() -> Routine {
        co_await NextFrame();
        Trace().push_back("resumed");
    }());
    Frames(2);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "resumed"), 1);
}

TEST_F(LifecycleTest, DestroyWaitsForTheEndOfTheFrame) {
    SceneManager::Register(0, "s", [] { GameObject::Create("a")->AddComponent<Tracer>("a"); });
    SceneManager::LoadSceneNow(0);
    GameObject* a = SceneManager::Find("a");
    // Watches the object through its end: the raw pointer must not be read after the frame below,
    // but the reference can still be tested and turns false.
    ObjRef<GameObject> ref(a);
    Destroy(a);
    EXPECT_TRUE(ref) << "still usable until the end of the frame";
    EXPECT_EQ(a->name, "a");
    Frames(1);
    EXPECT_FALSE(ref);
    EXPECT_EQ(trace.back(), "destroy:a");
    EXPECT_EQ(SceneManager::Find("a"), nullptr);
}

TEST_F(LifecycleTest, PersistentObjectsSurviveLoadsAndAreNotDuplicated) {
    auto build = [] {
        GameObject::Create("controller")->AddComponent<Tracer>("controller");
        // With no keeper alive, the first load makes the survivor here and a duplicate on the next
        // line. On the second load the instance is set, so only the duplicate is made.
        if (!Keeper::instance) Instantiate(KeeperTemplate, nullptr);
        Instantiate(KeeperTemplate, nullptr);  // a second copy destroys itself
    };
    SceneManager::Register(0, "home", build);
    SceneManager::Register(1, "game", build);
    SceneManager::LoadSceneNow(0);
    Frames(1);
    Keeper* first = Keeper::instance;
    ASSERT_NE(first, nullptr);
    SceneManager::LoadScene(1);
    Frames(1);
    EXPECT_EQ(SceneManager::ActiveSceneIndex(), 1);
    EXPECT_EQ(Keeper::instance, first);
    int keepers = 0;
    for (GameObject* root : SceneManager::Roots())
        if (root->name == "keeper") ++keepers;
    EXPECT_EQ(keepers, 1);
    // Exactly one: the first scene's controller went with its scene, and the second scene's is
    // still alive.
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "destroy:controller"), 1);
}

TEST_F(LifecycleTest, LoadRequestedDuringAFrameHappensAtItsEndAndRaisesTheNotice) {
    int loaded = 0;
    SceneManager::Register(0, "a", [] { GameObject::Create("first")->AddComponent<Tracer>("first"); });
    SceneManager::Register(1, "b", [] { GameObject::Create("second")->AddComponent<Tracer>("second"); });
    SceneManager::SceneLoaded().Add([&] { ++loaded; });
    SceneManager::LoadSceneNow(0);
    Frames(1);
    trace.clear();
    SceneManager::LoadScene(1);
    EXPECT_NE(SceneManager::Find("first"), nullptr);
    Frames(1);
    // The old scene still gets its tick, then is destroyed before the new one is created. "second"
    // has no activation or tick yet, as those wait for the next frame.
    EXPECT_EQ(trace, (std::vector<std::string>{"frame:first", "destroy:first", "create:second"}));
    // The handler was added before the first load, so it counts both the immediate load and the
    // requested one.
    EXPECT_EQ(loaded, 2);
}

// Routines.

class Stepper : public Behaviour {
public:
    std::vector<std::string> log;
    Routine Steps() {
        log.push_back("start");
        co_await NextFrame();
        log.push_back("next");
        // Inner runs at once up to its own first wait, so "next" and "inner" are logged in the
        // same frame. When it finishes, this routine likewise goes on in that frame, without
        // losing one.
        co_await Inner();
        log.push_back("after inner");
        co_await Wait(0.5f);
        log.push_back("waited");
    }
    Routine Inner() {
        log.push_back("inner");
        co_await Wait(0.1f);
        log.push_back("inner done");
    }
};

class RoutineTest : public EngineFixture {
protected:
    // Returns before any frame has run, so a test can start a routine ahead of the first tick. The
    // scene's object owns the Stepper; the pointer is good only while that object lives.
    Stepper* MakeStepper() {
        SceneManager::Register(0, "s", [] { GameObject::Create("s")->AddComponent<Stepper>(); });
        SceneManager::LoadSceneNow(0);
        return SceneManager::Find("s")->GetComponent<Stepper>();
    }
};

TEST_F(RoutineTest, RunsToItsFirstWaitAtOnceThenFollowsFramesWaitsAndInnerRoutines) {
    Stepper* s = MakeStepper();
    s->StartRoutine(s->Steps());
    EXPECT_EQ(s->log, (std::vector<std::string>{"start"}));
    Frames(1);
    EXPECT_EQ(s->log.back(), "inner");
    Frames(5);  // 0.083 s
    EXPECT_EQ(s->log.back(), "inner");
    Frames(1);  // 0.1 s after the inner wait began
    EXPECT_EQ(s->log.back(), "after inner");
    // The 0.5 s wait starts in the frame where Inner ended. At 60 frames a second it takes 30
    // frames: 29 make 0.483 s, which is too short, and the next one resumes the routine.
    Frames(29);
    EXPECT_EQ(s->log.back(), "after inner");
    Frames(1);
    EXPECT_EQ(s->log.back(), "waited");
    EXPECT_EQ(s->RunningRoutines(), 0);
}

TEST_F(RoutineTest, DiesWhenItsObjectIsDeactivatedOrDestroyed) {
    Stepper* s = MakeStepper();
    s->StartRoutine(s->Steps());
    s->gameObject->SetActive(false);
    EXPECT_EQ(s->RunningRoutines(), 0);
    // Activating the object again must not bring the routine back: the log still holds only
    // "start" after three frames.
    s->gameObject->SetActive(true);
    Frames(3);
    EXPECT_EQ(s->log, (std::vector<std::string>{"start"}));

    s->StartRoutine(s->Steps());
    Destroy(s->gameObject);
    // Steps would need 1 + 6 + 30 = 37 frames to finish, so 40 pass every point at which a routine
    // left behind could be resumed. The pointer s is not used after this.
    Frames(40);  // the routine's frame is freed with the behaviour; nothing crashes under ASan
    SUCCEED();
}

// A routine that deactivates its own object while it runs.
class SelfStopper : public Behaviour {
public:
    bool reached = false;
    Routine Run() {
        co_await NextFrame();
        // The routine is stopped while it is the code being run. Destroying a coroutine that is
        // not suspended is undefined in C++, so its frame has to last until the co_await below,
        // from which it is never resumed.
        gameObject->SetActive(false);
        co_await NextFrame();
        reached = true;
    }
};

TEST_F(RoutineTest, ARoutineMayDeactivateItsOwnObject) {
    SceneManager::Register(0, "s", [] { GameObject::Create("s")->AddComponent<SelfStopper>(); });
    SceneManager::LoadSceneNow(0);
    auto* s = SceneManager::Find("s")->GetComponent<SelfStopper>();
    s->StartRoutine(s->Run());
    // The first frame resumes the routine and deactivates the object; a routine still alive would
    // set reached in the second.
    Frames(3);
    EXPECT_FALSE(s->reached);
    EXPECT_EQ(s->RunningRoutines(), 0);
}

}  // namespace
