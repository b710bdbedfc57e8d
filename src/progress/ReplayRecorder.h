#pragma once

#include <functional>
#include <optional>

#include "progress/Replay.h"

// Records a classic game as it is played, in the form Replay keeps. While it records, every
// reading of the wall clock within one frame gives the frame's first reading (as the headless
// runner's clock always does), so one reading per frame replays the game exactly.
class ReplayRecorder {
public:
    ReplayRecorder() = default;
    ~ReplayRecorder();
    ReplayRecorder(const ReplayRecorder&) = delete;
    ReplayRecorder& operator=(const ReplayRecorder&) = delete;

    // Starts with the game's difficulty, before its first piece is drawn, and whether it waits
    // for the player's first tap or key.
    void Start(int difficulty, bool waitsForStart);
    bool Recording() const { return recording; }
    // Notes the frame running now; the game calls it first thing in each of its frame ticks.
    void NoteFrame();
    // Notes a command given during the current frame.
    void Note(Replay::Command command);
    // Notes a command that arrived between frames (an application pause): it belongs to the next.
    void NoteBeforeNextFrame(Replay::Command command);
    // Ends the recording with the game's outcome. None when the game ran past the longest kept.
    std::optional<Replay> Finish(const GameSummary& outcome);
    // Ends the recording and forgets it (a game left before its end).
    void Stop();

private:
    double Read();
    void Add(uint32_t frame, Replay::Command command);

    bool recording = false;
    bool tooLong = false;
    long startFrame = 0;
    long latchFrame = -1;
    double latch = 0;
    std::function<double()> clock;
    Replay replay;
};
