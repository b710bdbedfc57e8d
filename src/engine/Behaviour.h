#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/LifeToken.h"
#include "engine/RectTransform.h"
#include "engine/Routine.h"

class GameObject;

// The base of every behaviour and widget attached to a scene object. The engine calls:
// the creation step (when the object is created or first activated), the activation step (once,
// before the first frame tick), the frame tick, the physics tick, the application pause step,
// enable, disable and destroy.
class Behaviour {
public:
    virtual ~Behaviour();

    // Creation step: the object exists and every other object of the same build exists too.
    virtual void OnCreate() {}
    // Activation step: once, before the first frame tick.
    virtual void OnActivate() {}
    // Frame tick: every frame while active and enabled.
    virtual void OnFrame() { ticksFrames = false; }
    // Physics tick: every fixed step while active and enabled.
    virtual void OnPhysics() { ticksPhysics = false; }
    // Application pause step: the application was paused (true) or resumed (false).
    virtual void OnAppPause(bool /*paused*/) {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    GameObject* gameObject = nullptr;
    RectTransform& transform() const;

    bool Enabled() const { return enabled; }
    // Switches this component on or off (its enable and disable steps run while its object is
    // active). Named apart from the game's own SetEnabled of sounds, music and toasts, which mean
    // something else and would otherwise hide it.
    void SetComponentEnabled(bool value);
    // Enabled and on an object active in the hierarchy.
    bool IsActiveAndEnabled() const;

    // Starts a staged routine owned by this behaviour; it runs up to its first wait at once.
    void StartRoutine(Routine routine);
    // Stops every routine this behaviour owns.
    void StopAllRoutines();
    int RunningRoutines() const;
    // The game time at which the earliest of this behaviour's routines that wait for a time is
    // due; infinity when none does (no routine, or only ones that wait a frame at a time).
    double NextTimedWake() const;

    const std::shared_ptr<LifeToken>& Life() const { return life; }
    // The same as the life token says, kept beside the other flags: the drawing pass asks it of every
    // behaviour in every frame, and the token is an allocation of its own, far from the behaviour.
    bool IsDestroyed() const { return dead; }

    // Engine bookkeeping.
    bool created = false;
    bool activated = false;
    // Cleared by the empty frame and physics ticks the first time they run: most behaviours
    // (pictures, texts, layout) have neither, and the engine stops calling them.
    bool ticksFrames = true;
    bool ticksPhysics = true;
    // What a behaviour is to the frame and the drawing pass, so that they need not ask each
    // behaviour's type on every frame: a graphic, a canvas group, a mask, a canvas, an animator
    // (which the engine advances after the routines).
    enum Role : unsigned { DRAWS = 1, GROUP = 2, MASK = 4, CANVAS = 8, ANIMATES = 16, STILL = 32 };
    virtual unsigned Roles() const { return 0; }
    // Bumped whenever a behaviour joins or leaves what the engine's frame must visit (attached,
    // enabled or disabled, first routine started); the scene tree keeps a version of its own.
    static inline uint64_t rosterVersion = 1;
    // Resumes the routines that are due; called once per frame by the engine.
    void TickRoutines();

protected:
    Behaviour() = default;

private:
    friend class GameObject;
    bool enabled = true;
    bool dead = false;
    std::shared_ptr<LifeToken> life = std::make_shared<LifeToken>();
    struct Running {
        std::coroutine_handle<Routine::promise_type> root;
        std::shared_ptr<Routine::Slot> slot;
    };
    std::vector<Running> routines;
    // Routines stopped while one of this behaviour's routines runs; freed when it suspends.
    std::vector<Running> doomed;
    bool ticking = false;
};
