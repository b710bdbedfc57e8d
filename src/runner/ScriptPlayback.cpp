/*
 * Plays back what a recording holds: the store, the window size, the clock readings, the frame
 * durations and the input. Take lifts "autoplay" and "replay" out of the script and checks them;
 * Begin then restores the starting state and installs the recorded clock. For each frame,
 * BeforeFrame selects the clock group and feeds the input that is due, and FrameSeconds gives the
 * duration. End plays what is left and warns if the game read the clock more often than the
 * recording did. Without a replay, only the bot and the fixed frame duration remain.
 */
#include "runner/ScriptPlayback.h"

#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/PrefStore.h"
#include "engine/Time.h"
#include "platform/HeadlessBackend.h"

namespace {

// Returns false so that a check can set the message and leave in one statement.
bool Fail(std::string& problem, const std::string& text) {
    problem = text;
    return false;
}

bool IsCount(const Json& j) { return j.is_number_integer() && j.get<int64_t>() >= 0; }

}  // namespace

ScriptPlayback::ScriptPlayback() = default;
ScriptPlayback::~ScriptPlayback() = default;
ScriptPlayback::ScriptPlayback(ScriptPlayback&&) noexcept = default;
ScriptPlayback& ScriptPlayback::operator=(ScriptPlayback&&) noexcept = default;

// Removes the fields it reads from `script`, because RunnerScript::Parse refuses names it does not
// know. A script with neither field is fine and returns true.
bool ScriptPlayback::Take(Json& script, ScriptPlayback& p, std::string& problem) {
    p = ScriptPlayback{};
    if (!script.is_object()) return true;  // the script reader says what is wrong with it
    if (auto it = script.find("autoplay"); it != script.end()) {
        if (!it->is_boolean()) return Fail(problem, "\"autoplay\" must be true or false");
        p.autoplay = it->get<bool>();
        script.erase(it);
    }
    auto it = script.find("replay");
    if (it == script.end()) return true;
    // A copy, because the erase on the next line destroys the value `it` points to.
    const Json r = *it;
    script.erase(it);
    if (!r.is_object()) return Fail(problem, "\"replay\" must be an object");
    for (auto& [name, value] : r.items())
        if (name != "clockStart" && name != "screen" && name != "store" && name != "frameSeconds" &&
            name != "clock" && name != "input")
            return Fail(problem, "unknown field \"replay." + name + "\"");
    if (!r.contains("clockStart") || !r["clockStart"].is_number())
        return Fail(problem, "\"replay.clockStart\" must be a number");
    p.clock->start = r["clockStart"].get<double>();
    if (r.contains("screen")) {
        const Json& s = r["screen"];
        if (!s.is_array() || s.size() != 2 || !s[0].is_number() || !s[1].is_number() || s[0].get<double>() <= 0 ||
            s[1].get<double>() <= 0)
            return Fail(problem, "\"replay.screen\" must be [width, height]");
        p.screenW = s[0].get<float>();
        p.screenH = s[1].get<float>();
    }
    if (r.contains("store")) {
        if (!r["store"].is_object()) return Fail(problem, "\"replay.store\" must be an object");
        for (auto& [key, e] : r["store"].items())
            if (!e.is_object() || !e.contains("protected") || !e["protected"].is_boolean() ||
                !((e.contains("int") && e["int"].is_number_integer()) || (e.contains("text") && e["text"].is_string())))
                return Fail(problem, "\"replay.store\" entry \"" + key + "\" needs \"protected\" and an \"int\" or a \"text\"");
        p.store = r["store"];
    }
    if (!r.contains("frameSeconds") || !r["frameSeconds"].is_array())
        return Fail(problem, "\"replay.frameSeconds\" must be an array of seconds");
    for (const Json& s : r["frameSeconds"]) {
        // Durations from 0 to 10 seconds are accepted, both ends included.
        if (!s.is_number() || s.get<double>() < 0 || s.get<double>() > 10)
            return Fail(problem, "\"replay.frameSeconds\" holds a value that is no frame duration");
        p.frameSeconds.push_back(s.get<float>());
    }
    if (!r.contains("clock") || !r["clock"].is_array()) return Fail(problem, "\"replay.clock\" must be an array");
    for (const Json& g : r["clock"]) {
        if (!g.is_array()) return Fail(problem, "\"replay.clock\" holds a group that is not an array");
        std::vector<int64_t> readings;
        for (const Json& v : g) {
            // Steps may be 0 but not negative, so time cannot run backwards within a group.
            if (!IsCount(v)) return Fail(problem, "\"replay.clock\" holds a reading that is not a whole number of microseconds");
            readings.push_back(v.get<int64_t>());
        }
        p.clock->groups.push_back(std::move(readings));
    }
    if (r.contains("input")) {
        if (!r["input"].is_array()) return Fail(problem, "\"replay.input\" must be an array");
        long last = 0;
        for (const Json& e : r["input"]) {
            // Several events may share a frame, but none may go back to an earlier one:
            // BeforeFrame walks the list once and stops at the first event not yet due, so a
            // misplaced event would be played late.
            if (!e.is_object() || !e.contains("frame") || !IsCount(e["frame"]) || e["frame"].get<long>() < last)
                return Fail(problem, "\"replay.input\" needs a \"frame\" on every event, in order");
            last = e["frame"].get<long>();
            bool known = (e.contains("key") && e["key"].is_string() &&
                          Input::KeyFromName(e["key"].get<std::string>()) != KeyCode::None && e.contains("down") &&
                          e["down"].is_boolean()) ||
                         (e.contains("pointer") && e["pointer"].is_string() && e.contains("id") &&
                          e["id"].is_number_integer() && e.contains("x") && e["x"].is_number() && e.contains("y") &&
                          e["y"].is_number()) ||
                         (e.contains("appPause") && e["appPause"].is_boolean()) ||
                         (e.contains("screen") && e["screen"].is_array() && e["screen"].size() == 2);
            if (!known) return Fail(problem, "\"replay.input\" holds an event it cannot play: " + e.dump());
            p.input.push_back({last, e});
        }
    }
    // Set last, so that after a failed check Begin, BeforeFrame and End do not treat the half-read
    // replay as one to play.
    p.replaying = true;
    return true;
}

// The store, the screen size and the clock have to be in place before game code reads them, so
// this belongs before the first scene loads, the point at which Recorder::Start took them down.
void ScriptPlayback::Begin() {
    if (autoplay) bot = std::make_unique<Autoplay>();
    if (!replaying) return;
    for (auto& [key, e] : store.items()) {
        bool isProtected = e["protected"].get<bool>();
        if (e.contains("int")) {
            if (isProtected) PrefStore::SetInt(key, e["int"].get<int>());
            else PrefStore::SetPlainInt(key, e["int"].get<int>());
        } else {
            if (isProtected) PrefStore::SetString(key, e["text"].get<std::string>());
            else PrefStore::SetPlainString(key, e["text"].get<std::string>());
        }
    }
    if (!store.empty()) PrefStore::Save();
    if (screenW > 0) Engine::SetScreenSize({screenW, screenH});
    clock->StartGroup(0);
    // The function captures the clock and not `this`, so it does not depend on where the playback
    // object is or whether it is moved.
    Time::SetWallClock([c = clock] { return c->Read(); });
}

// `micros` is left alone, so a read from an empty group repeats the last reading instead of
// jumping back to the start.
void ScriptPlayback::Clock::StartGroup(size_t g) {
    group = g;
    index = 0;
}

double ScriptPlayback::Clock::Read() {
    if (group < groups.size() && index < groups[group].size()) {
        int64_t v = groups[group][index];
        // Undoes the recorder's steps: a group [100, 150] reads as 100 and then 250 microseconds,
        // and the next group starts again from an absolute value.
        micros = index == 0 ? v : micros + v;
        ++index;
    } else {
        // Read more often than the recording did: the game has gone another way.
        if (overReads++ == 0) firstOverRead = Time::frameCount + 1;
    }
    return start + double(micros) * 1e-6;
}

void ScriptPlayback::Apply(const Json& e) {
    if (e.contains("key")) {
        Input::KeyEvent(Input::KeyFromName(e["key"].get<std::string>()), e["down"].get<bool>());
    } else if (e.contains("pointer")) {
        std::string phase = e["pointer"].get<std::string>();
        PointerEvent p;
        p.id = e["id"].get<int>();
        // A phase other than "down" or "up" is played as a move; Take checks only that it is a
        // text.
        p.phase = phase == "down" ? PointerEvent::Phase::Down : phase == "up" ? PointerEvent::Phase::Up : PointerEvent::Phase::Move;
        p.screen = {e["x"].get<float>(), e["y"].get<float>()};
        Input::Pointer(p);
    } else if (e.contains("appPause")) {
        Engine::ApplicationPause(e["appPause"].get<bool>());
    } else if (e.contains("screen")) {
        Engine::SetScreenSize({e["screen"][0].get<float>(), e["screen"][1].get<float>()});
    }
}

void ScriptPlayback::BeforeFrame(long frame) {
    if (replaying) {
        // Readings of group f are those after frame f - 1 ended, up to the end of frame f.
        if (size_t(frame - 1) != clock->group) clock->StartGroup(size_t(frame - 1));
        for (; nextInput < input.size() && input[nextInput].frame <= frame; ++nextInput) Apply(input[nextInput].what);
    }
    // The bot acts after the recorded input of the same frame has been fed in.
    if (bot) bot->BeforeFrame();
}

// Frames count from 1 and the list from 0. With three recorded durations, frame 3 gets the last
// and frame 4 the fixed duration, as does a run without a replay.
float ScriptPlayback::FrameSeconds(long frame) const {
    if (replaying && frame >= 1 && size_t(frame) <= frameSeconds.size()) return frameSeconds[size_t(frame - 1)];
    return HeadlessBackend::FRAME_SECONDS;
}

void ScriptPlayback::End() {
    if (!replaying) return;
    // After N frames this is group N, which the recorder opened when its last frame ended.
    clock->StartGroup(size_t(Time::frameCount));
    // Input noted after the last recorded frame, such as an application pause, carries the number
    // of a frame that never ran, so BeforeFrame has not reached it.
    for (; nextInput < input.size(); ++nextInput) Apply(input[nextInput].what);
    if (clock->overReads > 0)
        Log::Warn("brickwell", "the replay read the clock ", clock->overReads,
                  " more time(s) than the recording, first at frame ", clock->firstOverRead,
                  "; the game may have gone another way");
}
