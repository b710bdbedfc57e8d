#pragma once

// The time of an animation that shows only whole steps of the game's own pace (a 60th of a
// second), however long a window's frames are: a frame shows what the frame of the fixed pace at
// that moment shows. A card or a number that pops thus passes through the same few sizes in every
// window, the ones the game drawn at its fixed pace shows (so their texts can be made ahead), and
// where every frame is one step (the headless runner) it reads what the frames' own sum reads, to
// the bit. It counts up or down from where it is set; the first frame after that shows at least
// the first step.
class StepClock {
public:
    static constexpr float STEP = 1.f / 60.f;

    // Sets both the time and what is shown to `seconds`.
    void Set(float seconds) {
        real = shown = seconds;
        fresh = true;
    }
    // Adds a frame of `seconds` (negative to count down); returns the time shown.
    float Advance(float seconds);
    // The time itself, and the time shown (the last whole step it reached).
    float Real() const { return real; }
    float Shown() const { return shown; }

private:
    float real = 0, shown = 0;
    bool fresh = false;  // not advanced since it was set
};
