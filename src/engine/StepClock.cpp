#include "engine/StepClock.h"

namespace {

// A step counts once the time is this close to it: a frame of exactly one step, added to a sum of
// such frames, may come out a rounding short of it.
constexpr float NEARLY = 0.999f * StepClock::STEP;

}  // namespace

float StepClock::Advance(float seconds) {
    const bool first = fresh;
    fresh = false;
    real += seconds;
    // Step by step, in the order the frames' own sum adds them, so that frames of one step each
    // give the same float.
    if (seconds > 0) {
        while (real - shown >= NEARLY) shown += STEP;
        // The first frame after the start shows the first step, as a frame of the fixed pace
        // does, however short it is.
        if (first && real > shown) shown += STEP;
    } else if (seconds < 0) {
        while (shown - real >= NEARLY) shown -= STEP;
        if (first && real < shown) shown -= STEP;
    }
    return shown;
}
