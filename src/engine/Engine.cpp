#include "engine/Engine.h"

#include <algorithm>
#include <cassert>
#include <limits>
#include <utility>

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
bool awakeAsked = false;
// The earliest WakeIn() ask since the loop last heard, in unscaled seconds of game time, and
// whether any came (one of nothing due at all says so too).
double wakeAskedAt = std::numeric_limits<double>::infinity();
bool wakeTold = false;
// The earliest LookAgainIn() ask since the loop last heard, in unscaled seconds of game time.
double lookAskedAt = std::numeric_limits<double>::infinity();
// Set while a frame runs: its phases walk the rosters taken at their start, so a frame never
// starts inside another.
bool inFrame = false;

void Collect(GameObject* o, std::vector<Behaviour*>& out) {
    if (!o->ActiveSelf() || !o->Life()->alive) return;
    for (auto& b : o->Behaviours())
        if (!b->IsDestroyed()) out.push_back(b.get());
    for (auto& c : o->Children()) Collect(c.get(), out);
}

// The behaviours of every active object, persistent ones first, each object before its children,
// with the shorter lists each frame phase visits. Rebuilt only when the tree or a behaviour's place
// in it changed; a phase holds the roster it started with, so behaviours added or destroyed during
// a phase never upset its walk (their memory lasts until the end of the frame).
struct Roster {
    uint64_t treeVersion = 0, rosterVersion = 0;
    std::vector<Behaviour*> all, waiting, physics, frame, routines;
    std::vector<Animator*> animators;
};
std::shared_ptr<Roster> roster;

std::shared_ptr<Roster> Current() {
    if (roster && roster->treeVersion == GameObject::TreeVersion() &&
        roster->rosterVersion == Behaviour::rosterVersion)
        return roster;
    auto r = std::make_shared<Roster>();
    r->treeVersion = GameObject::TreeVersion();
    r->rosterVersion = Behaviour::rosterVersion;
    r->all.reserve(roster ? roster->all.size() : 256);
    for (GameObject* root : SceneManager::Roots()) Collect(root, r->all);
    for (Behaviour* b : r->all) {
        if (!b->activated) r->waiting.push_back(b);
        if (b->ticksPhysics) r->physics.push_back(b);
        if (b->ticksFrames) r->frame.push_back(b);
        if (b->RunningRoutines() > 0) r->routines.push_back(b);
        if (b->Roles() & Behaviour::ANIMATES) r->animators.push_back(static_cast<Animator*>(b));
    }
    roster = r;
    return r;
}

bool Runs(const Behaviour* b) { return b->created && b->IsActiveAndEnabled(); }

}  // namespace

void Engine::Frame(float deltaSeconds) {
    assert(!inFrame && "a frame never starts inside another");
    inFrame = true;
    ++Time::frameCount;
    Time::unscaledDeltaTime = deltaSeconds;
    Time::deltaTime = deltaSeconds * Time::timeScale;
    Time::unscaledTime += deltaSeconds;
    Time::time += Time::deltaTime;

    // 1. Activation steps of behaviours that have not had one, before anything ticks them.
    //    Behaviours created during this step wait for the next frame's.
    {
        auto r = Current();
        for (Behaviour* b : r->waiting) {
            if (!Runs(b) || b->activated) continue;
            b->activated = true;
            b->OnActivate();
        }
        // Nothing changed meanwhile: the ones that ran need not be looked at again.
        if (r == roster && r->treeVersion == GameObject::TreeVersion() &&
            r->rosterVersion == Behaviour::rosterVersion)
            std::erase_if(r->waiting, [](const Behaviour* b) { return b->activated; });
    }

    // 2. Pointer input: presses, releases and clicks reach buttons before the frame ticks read keys.
    //    The keyboard focus goes first: Enter on a focused button is a press at its centre.
    KeyboardFocus::Process();
    EventSystem::Process();

    // 3. The physics ticks this frame's time makes due, on the fixed step.
    physicsAccumulator += Time::deltaTime;
    while (physicsAccumulator + 1e-9 >= Time::fixedDeltaTime) {
        physicsAccumulator -= Time::fixedDeltaTime;
        auto r = Current();
        for (Behaviour* b : r->physics)
            if (b->ticksPhysics && Runs(b) && b->activated) b->OnPhysics();
    }

    // 4. Frame ticks.
    {
        auto r = Current();
        for (Behaviour* b : r->frame)
            if (b->ticksFrames && Runs(b) && b->activated) b->OnFrame();
    }

    // 5. Staged routines and delayed tasks that are due, after the ticks that may have started them.
    {
        auto r = Current();
        for (Behaviour* b : r->routines)
            if (b->RunningRoutines() > 0 && Runs(b)) b->TickRoutines();
    }

    // 6. Animators and tweens move what this frame decided.
    {
        auto r = Current();
        for (Animator* a : r->animators)
            if (Runs(a)) a->Advance(Time::deltaTime);
    }
    Tween::Advance(Time::deltaTime);

    // 7. Last, because work earlier in the frame may expect a destroyed object to still be usable:
    //    deferred destruction, then a requested scene load.
    SceneManager::EndOfFrame();
    inFrame = false;
}

void Engine::ApplicationPause(bool paused) {
    auto r = Current();
    for (Behaviour* b : r->all)
        if (Runs(b)) b->OnAppPause(paused);
}

void Engine::StayAwake() { awakeAsked = true; }

void Engine::WakeIn(double seconds) {
    wakeTold = true;
    wakeAskedAt = std::min(wakeAskedAt, Time::unscaledTime + std::max(0.0, seconds));
}

void Engine::LookAgainIn(double seconds) {
    lookAskedAt = std::min(lookAskedAt, Time::unscaledTime + std::max(0.0, seconds));
}

Engine::Due Engine::NextDue() {
    constexpr double NEVER = std::numeric_limits<double>::infinity();
    // An ask holds until the loop has heard it, whether it came during a frame or before one
    // (the demo player's keys are sent before the frame).
    const bool awake = std::exchange(awakeAsked, false);
    const double asked = std::exchange(wakeAskedAt, NEVER);
    const bool told = std::exchange(wakeTold, false);
    const double look = std::exchange(lookAskedAt, NEVER);
    if (awake || Tween::AnyRunning()) return {0, told};
    auto r = Current();
    for (Animator* a : r->animators)
        if (Runs(a) && a->Moving()) return {0, told};
    double due = NEVER;
    for (Behaviour* b : r->routines)
        if (b->RunningRoutines() > 0 && Runs(b)) due = std::min(due, b->NextTimedWake());
    double wait = NEVER;
    if (due != NEVER && Time::timeScale > 0) wait = std::max(0.0, (due - Time::time) / Time::timeScale);
    if (asked != NEVER) wait = std::min(wait, std::max(0.0, asked - Time::unscaledTime));
    if (look != NEVER) wait = std::min(wait, std::max(0.0, look - Time::unscaledTime));
    return {wait, told};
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
    inFrame = false;
    roster.reset();
    awakeAsked = false;
    wakeAskedAt = std::numeric_limits<double>::infinity();
    wakeTold = false;
    lookAskedAt = std::numeric_limits<double>::infinity();
    quitRequested = false;
    quitHandler = nullptr;
    screenSize = {540, 960};
}
