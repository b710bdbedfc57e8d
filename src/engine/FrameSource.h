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
