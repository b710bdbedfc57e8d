/*
 * Captures a game while it runs: Start stores the generator's state and replaces the wall clock
 * with one that holds still within a frame, NoteFrame and the Note methods append to the
 * recording, and Finish hands it over. Stop puts the saved clock back, and Start, Finish and the
 * destructor all go through it.
 */
#include "progress/ReplayRecorder.h"

#include <sstream>

#include "engine/Random.h"
#include "engine/Time.h"

ReplayRecorder::~ReplayRecorder() { Stop(); }

void ReplayRecorder::Start(int difficulty, bool waitsForStart) {
    // Ends a running recording first; otherwise the clock saved below would be this recorder's
    // own, and its readings would stand still.
    Stop();
    replay = Replay{};
    replay.difficulty = difficulty;
    replay.waitsForStart = waitsForStart;
    std::ostringstream state;
    state << Random::Engine();
    replay.random = state.str();
    startFrame = Time::frameCount;
    latchFrame = -1;
    tooLong = false;
    clock = Time::GetWallClock();
    Time::SetWallClock([this] { return Read(); });
    recording = true;
    replay.clockStart = Read();
}

double ReplayRecorder::Read() {
    if (latchFrame != Time::frameCount) {
        latchFrame = Time::frameCount;
        latch = clock ? clock() : 0;
    }
    return latch;
}

void ReplayRecorder::NoteFrame() {
    if (!recording || tooLong) return;
    // Frames are numbered from the start. If frames 0 to 2 are stored and this is frame 5, the
    // loop below adds three entries with the present duration and reading; a second call in one
    // frame adds none.
    const size_t frame = size_t(Time::frameCount - startFrame);
    if (frame >= Replay::MAX_FRAMES) {
        tooLong = true;
        return;
    }
    // One entry per frame since the start, whichever frames the game's tick did not see.
    while (replay.frameSeconds.size() <= frame) {
        replay.frameSeconds.push_back(Time::unscaledDeltaTime);
        replay.clock.push_back(Read());
    }
}

void ReplayRecorder::Add(uint32_t frame, Replay::Command command) {
    if (!recording || tooLong) return;
    if (replay.steps.size() >= Replay::MAX_COMMANDS) {
        tooLong = true;
        return;
    }
    replay.steps.push_back({frame, command});
}

void ReplayRecorder::Note(Replay::Command command) { Add(uint32_t(Time::frameCount - startFrame), command); }

void ReplayRecorder::NoteBeforeNextFrame(Replay::Command command) {
    Add(uint32_t(Time::frameCount + 1 - startFrame), command);
}

std::optional<Replay> ReplayRecorder::Finish(const GameSummary& outcome) {
    if (!recording) return std::nullopt;
    // Must come before Stop, after which NoteFrame does nothing.
    NoteFrame();
    bool kept = !tooLong && !replay.frameSeconds.empty();
    Stop();
    if (!kept) return std::nullopt;
    // A command noted for a frame after the last one (a pause as the game ended) changes nothing.
    while (!replay.steps.empty() && replay.steps.back().frame >= replay.frameSeconds.size()) replay.steps.pop_back();
    replay.outcome = outcome;
    replay.outcome.hasReplay = true;
    return std::move(replay);
}

void ReplayRecorder::Stop() {
    // A second call must not install the clock that the first one emptied.
    if (!recording) return;
    recording = false;
    Time::SetWallClock(clock);
    clock = nullptr;
}
