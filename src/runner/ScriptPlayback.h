#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bot/Autoplay.h"
#include "engine/Json.h"

// What a headless script plays besides its own events: the bot (`"autoplay": true`) and a game
// recorded in a window (`"replay"`, written by Recorder), whose input, frame durations and clock
// readings it hands to the game frame by frame so the game runs exactly as it did.
class ScriptPlayback {
public:
    ScriptPlayback();
    ~ScriptPlayback();
    ScriptPlayback(ScriptPlayback&&) noexcept;
    ScriptPlayback& operator=(ScriptPlayback&&) noexcept;

    // Takes the "autoplay" and "replay" fields out of a script, so the rest reads as an ordinary
    // script. Returns false with `problem` naming the field when one is not valid.
    static bool Take(Json& script, ScriptPlayback& playback, std::string& problem);

    // Turns the bot on, as --autoplay does.
    void SetAutoplay(bool on) { autoplay = on; }
    bool Autoplaying() const { return autoplay; }
    bool Replaying() const { return replaying; }

    // Call once the store is open and seeded, before the first scene loads: restores the recorded
    // records, the screen size and the recorded clock.
    void Begin();
    // Call before frame `frame` runs, after the script's own events for it.
    void BeforeFrame(long frame);
    // Duration of frame `frame`: the recorded one, or the runner's fixed step.
    float FrameSeconds(long frame) const;
    // Call after the last frame: applies what was recorded after it (a closing pause), and says
    // on stderr when the game read the clock more often than recorded, which means it went another way.
    void End();

private:
    struct Event {
        long frame = 0;
        Json what;
    };
    // The recorded clock readings and where the game is in them. Shared with the clock the game
    // reads, so the readings live as long as that clock is installed.
    struct Clock {
        double start = 0;
        // Readings per frame: the first absolute, in microseconds from the start, the rest as
        // steps from the one before.
        std::vector<std::vector<int64_t>> groups;
        size_t group = 0, index = 0;
        int64_t micros = 0;
        long overReads = 0;
        long firstOverRead = 0;
        double Read();
        void StartGroup(size_t g);
    };
    void Apply(const Json& what);

    bool autoplay = false;
    std::unique_ptr<Autoplay> bot;
    bool replaying = false;
    float screenW = 0, screenH = 0;
    Json store = Json::object();
    std::vector<float> frameSeconds;
    std::shared_ptr<Clock> clock = std::make_shared<Clock>();
    std::vector<Event> input;
    size_t nextInput = 0;
};
