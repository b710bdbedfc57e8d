#pragma once

#include <functional>

// Game time. One frame advances it by the frame's duration; physics ticks run on a fixed step
// from an accumulator. The game never scales time, but the scaled and unscaled forms both exist.
class Time {
public:
    // Seconds of game time at the start of the current frame.
    static inline double time = 0;
    static inline double unscaledTime = 0;
    // Duration of the current frame, scaled and unscaled.
    static inline float deltaTime = 0;
    static inline float unscaledDeltaTime = 0;
    static inline float timeScale = 1;
    // The physics step, in seconds.
    static inline float fixedDeltaTime = 0.02f;
    // Frames run so far; the first frame is 1.
    static inline long frameCount = 0;
    // Frames per second the loop aims at.
    static inline int targetFrameRate = 60;

    // Wall clock in seconds since 1970 (local time), the source piece movement reads.
    // Injectable: the headless runner and tests use a manual clock.
    static double WallClock();
    static void SetWallClock(std::function<double()> source);
    // The source in use, so that a wrapper can read through it (the replay recorder does).
    static std::function<double()> GetWallClock();

    // Back to frame 0 and time 0 (tests, new runs).
    static void Reset();
};
