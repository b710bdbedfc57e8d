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
    // Clears the scene, input and time (tests).
    static void Reset();
};
