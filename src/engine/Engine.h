#pragma once

#include <functional>

#include "engine/Math.h"

// Runs frames. The order of one frame lives in Frame(); the backends (window or headless) call it
// with each frame's duration after feeding the frame's input events.
class Engine {
public:
    // One frame: input dispatch, the physics ticks due, the frame ticks, staged routines, animators
    // and tweens, then deferred destruction and scene loads.
    static void Frame(float deltaSeconds);
    // Runs the application pause step of every behaviour (paused true, or false on resume).
    static void ApplicationPause(bool paused);
    // Asks the loop to end after this frame.
    static void RequestQuit();
    static bool QuitRequested();
    // Runs just before the application quits (the game saves its store here).
    static void SetQuitHandler(std::function<void()> handler);
    static void RunQuitHandler();
    // Size of the screen or window, in pixels.
    static Vector2 ScreenSize();
    static void SetScreenSize(Vector2 pixels);
    // A behaviour that changes things by the clock in its frame tick (a falling piece, a running
    // game clock, a countdown) calls this on every frame it does, so that the next frame comes
    // at the usual rate. The ask holds until the loop next calls SecondsUntilDue().
    static void StayAwake();
    // A behaviour that changes things by the clock and knows when it next will (a falling piece's
    // next row, its lock, a held key's repeat, the next second on a clock) says so instead: it
    // has nothing to do for this many seconds from the start of the frame running now (0: at the
    // next frame; infinity: not until something else changes). The earliest ask wins; it holds
    // until the loop next calls SecondsUntilDue().
    static void WakeIn(double seconds);
    // A behaviour or routine that watches something outside the game frame by frame (a network
    // answer) or counts the frames' time towards something no one sees coming (the ads' retry)
    // says when it next needs a frame: this many seconds from the start of the frame running now.
    // Unlike WakeIn, it does not let the loop rest any sooner; it only keeps a rest from running
    // past that time. The earliest ask holds until the loop next calls SecondsUntilDue().
    static void LookAgainIn(double seconds);
    // When the loop must run its next frame, and whether a behaviour said so (WakeIn): a loop
    // may then rest as soon as the screen is still, where a time it only inferred from the
    // routines waits for the screen to stay still a while.
    struct Due {
        double seconds;
        bool told;
    };
    // After a frame: how many seconds the loop may wait for input before another frame is needed.
    // 0 when something moves on its own (a tween, an animator in a clip, a behaviour that asked
    // to stay awake); otherwise the time until the earliest timed routine, WakeIn() or
    // LookAgainIn() is due, or infinity. Routines that wait a frame at a time only watch for something else to change,
    // and do not count. A loop uses this together with whether its screen stopped changing.
    static Due NextDue();
    static double SecondsUntilDue() { return NextDue().seconds; }
    // Clears the scene, input and time (tests).
    static void Reset();
};
