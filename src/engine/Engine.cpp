#include "engine/Engine.h"

#include "engine/Animator.h"
#include "engine/AudioMixer.h"
#include "engine/EventSystem.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/KeyboardFocus.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "engine/Tween.h"

namespace {

Vector2 screenSize{540, 960};
bool quitRequested = false;
std::function<void()> quitHandler;
double physicsAccumulator = 0;

void Collect(GameObject* o, std::vector<Behaviour*>& out) {
    if (!o->ActiveSelf() || !o->Life()->alive) return;
    for (auto& b : o->Behaviours())
        if (!b->IsDestroyed()) out.push_back(b.get());
    for (auto& c : o->Children()) Collect(c.get(), out);
}

// The behaviours of every active object, persistent ones first, each object before its children.
// Phases walk this copy, so behaviours added or destroyed during a phase never upset the walk.
std::vector<Behaviour*> ActiveBehaviours() {
    std::vector<Behaviour*> out;
    out.reserve(256);
    for (GameObject* root : SceneManager::Roots()) Collect(root, out);
    return out;
}

bool Runs(const Behaviour* b) { return b->created && b->IsActiveAndEnabled(); }

}  // namespace

void Engine::Frame(float deltaSeconds) {
    ++Time::frameCount;
    Time::unscaledDeltaTime = deltaSeconds;
    Time::deltaTime = deltaSeconds * Time::timeScale;
    Time::unscaledTime += deltaSeconds;
    Time::time += Time::deltaTime;

    // 1. Activation steps of behaviours that have not had one, before anything ticks them.
    //    Behaviours created during this step wait for the next frame's.
    for (Behaviour* b : ActiveBehaviours()) {
        if (!Runs(b) || b->activated) continue;
        b->activated = true;
        b->OnActivate();
    }

    // 2. Pointer input: presses, releases and clicks reach buttons before the frame ticks read keys.
    //    The keyboard focus goes first: Enter on a focused button is a press at its centre.
    KeyboardFocus::Process();
    EventSystem::Process();

    // 3. The physics ticks this frame's time makes due, on the fixed step.
    physicsAccumulator += Time::deltaTime;
    while (physicsAccumulator + 1e-9 >= Time::fixedDeltaTime) {
        physicsAccumulator -= Time::fixedDeltaTime;
        for (Behaviour* b : ActiveBehaviours())
            if (Runs(b) && b->activated) b->OnPhysics();
    }

    // 4. Frame ticks.
    for (Behaviour* b : ActiveBehaviours())
        if (Runs(b) && b->activated) b->OnFrame();

    // 5. Staged routines and delayed tasks that are due, after the ticks that may have started them.
    for (Behaviour* b : ActiveBehaviours())
        if (Runs(b)) b->TickRoutines();

    // 6. Animators and tweens move what this frame decided.
    for (Behaviour* b : ActiveBehaviours())
        if (Runs(b))
            if (auto* a = dynamic_cast<Animator*>(b)) a->Advance(Time::deltaTime);
    Tween::Advance(Time::deltaTime);

    // 7. Last, because work earlier in the frame may expect a destroyed object to still be usable:
    //    deferred destruction, then a requested scene load.
    SceneManager::EndOfFrame();
}

void Engine::ApplicationPause(bool paused) {
    for (Behaviour* b : ActiveBehaviours())
        if (Runs(b)) b->OnAppPause(paused);
}

void Engine::RequestQuit() { quitRequested = true; }
bool Engine::QuitRequested() { return quitRequested; }
void Engine::SetQuitHandler(std::function<void()> handler) { quitHandler = std::move(handler); }

void Engine::RunQuitHandler() {
    if (quitHandler) quitHandler();
}

Vector2 Engine::ScreenSize() { return screenSize; }
void Engine::SetScreenSize(Vector2 pixels) { screenSize = pixels; }

void Engine::Reset() {
    SceneManager::Clear();
    Input::Reset();
    EventSystem::Reset();
    KeyboardFocus::Reset();
    Tween::Reset();
    AudioMixer::Reset();
    Time::Reset();
    physicsAccumulator = 0;
    quitRequested = false;
    quitHandler = nullptr;
    screenSize = {540, 960};
}
