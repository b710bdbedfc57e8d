#pragma once

// Paces the loop instead of the time that passes: a game played back from its recording runs
// the frames it recorded, each with its recorded duration, one or more for every frame shown.
// The window and the headless runner ask the source installed here before every frame.
class FrameSource {
public:
    virtual ~FrameSource() = default;
    // How many frames to run before the next one is shown (1 at normal speed, 2 or 4 faster).
    virtual int FramesPerShown() = 0;
    // The duration of the next frame; called just before that frame runs.
    virtual float NextFrameSeconds() = 0;
    // Seconds of the loop's clock between the last frame shown and the next: the time the frames
    // of the next one took where they came from, at the speed watched (a recorded game that
    // rested between its moves ran long frames). 0: the loop's usual pace.
    virtual double SecondsUntilNextShown() { return 0; }
    // The next frame shown runs none of the source's frames and lasts no time: it answers input
    // that came while the loop waits for them.
    virtual void HoldNextShown() {}

    // The source in use, or none when the loop's own clock paces it.
    static FrameSource* Current() { return current; }
    static void Install(FrameSource* source) { current = source; }
    // Takes the source out, only when it is still the one installed.
    static void Remove(FrameSource* source) {
        if (current == source) current = nullptr;
    }

private:
    static inline FrameSource* current = nullptr;
};
