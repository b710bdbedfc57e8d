#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/Input.h"
#include "engine/Json.h"
#include "engine/LifeToken.h"
#include "engine/Math.h"

// Records a game played in a window as a script that `--headless --script` plays back to the same
// end: the seed, the store's records at the start, every frame's duration, every reading of the
// wall clock, and the input as the game saw it (keys, pointers, application pauses, window size).
// The clock is read in whole microseconds while recording, so the replay can give the game
// exactly the same readings.
class Recorder {
public:
    Recorder() = default;
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // Starts recording: call after the store is open and the generator seeded, before the first
    // scene loads. Installs the recording clock, which reads `micros` (microseconds from any fixed
    // start; the steady clock when empty).
    void Start(uint64_t seed, std::function<int64_t()> micros = {});
    // Notes the input of the frame about to run. Call after the frame's events have arrived and
    // just before it runs.
    void BeforeFrame();
    // Notes the duration of the frame that has just run.
    void AfterFrame();
    // Stops recording and writes the script to `path` and the end state to `path` + ".end.json".
    // Returns false with `problem` when a file cannot be written.
    bool Finish(const std::string& path, std::string& problem);
    bool Recording() const { return recording; }

    // The state a run ends in, as the headless runner's last snapshot reports it (without the
    // sounds and dialogs, which a window does not keep).
    static Json EndState();
    // Notes an application pause or resume (the recorder's own watcher calls it).
    void NotePause(bool paused);

private:
    class PauseWatch;
    double Read();
    void Unwatch();
    void Note(Json event);

    bool recording = false;
    uint64_t seed = 0;
    Json store = Json::object();
    double clockStart = 0;
    std::function<int64_t()> source;
    int64_t sourceStart = 0;
    int64_t lastMicros = 0;
    // Clock readings per frame: the first absolute, in microseconds from the start, the rest as
    // steps from the one before.
    std::vector<std::vector<int64_t>> clock;
    std::vector<float> frameSeconds;
    Json input = Json::array();
    std::array<bool, size_t(KeyCode::Count)> held{};
    Vector2 screen, startScreen;
    ObjRef<PauseWatch> watch;
};
