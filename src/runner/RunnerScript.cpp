/*
 * Reads a headless script, or a single event, from JSON into checked fields. Parse looks for
 * unknown names first, then reads the fields one by one, passing each item of "events" to
 * ParseEvent, which also serves lines typed interactively. The first mistake ends the reading with
 * false and a message in `problem`. Events and snapshots come out sorted by frame, so a runner can
 * walk through them once, and the frame limit is compared with them last, when both lists are
 * complete.
 */
#include "runner/RunnerScript.h"

#include <algorithm>
#include <limits>

namespace {

// "autoplay" and "replay" are not listed, so a script that has them must go through
// ScriptPlayback::Take first, which removes them; otherwise Parse refuses them as unknown.
constexpr const char* SCRIPT_FIELDS[] = {"seed",   "prefs",  "prefsDir", "scene",
                                         "frames", "events", "snapshots"};
constexpr const char* EVENT_FIELDS[] = {"frame", "key",     "down",       "tap",
                                        "press", "release", "screenshot", "appPause"};
// The order here is the order in which ParseEvent looks, so an event with "press" and "tap" is
// reported as having both "tap" and "press".
constexpr const char* EVENT_ACTIONS[] = {"key", "tap", "press", "release", "screenshot", "appPause"};
// Longest run a script may ask for: an hour of play.
constexpr int MAX_FRAMES = 60 * 60 * 60;

// The array's length is deduced, so a name added to a list above needs no count changed.
template <size_t N>
bool Known(const std::string& name, const char* const (&names)[N]) {
    return std::any_of(std::begin(names), std::end(names), [&](const char* n) { return name == n; });
}

// A whole number in [min, max] as an int.
bool WholeNumber(const Json& value, int64_t min, int64_t max, int64_t& out) {
    // A number written with a fraction or exponent is stored as a float and refused, even 2.0.
    if (value.is_number_integer()) {
        if (value.is_number_unsigned()) {
            uint64_t u = value.get<uint64_t>();
            // An unsigned value above the int64_t maximum would turn negative in the cast and
            // could then pass a range that allows negatives.
            if (u > uint64_t(std::numeric_limits<int64_t>::max())) return false;
            out = int64_t(u);
        } else {
            out = value.get<int64_t>();
        }
        return out >= min && out <= max;
    }
    return false;
}

bool FrameNumber(const Json& value, int& out) {
    int64_t n = 0;
    // The upper bound, 216000, also makes the narrowing to int below lose nothing.
    if (!WholeNumber(value, 1, MAX_FRAMES, n)) return false;
    out = int(n);
    return true;
}

std::string FrameRange() {
    return "a whole number from 1 to " + std::to_string(MAX_FRAMES);
}

}  // namespace

// Checks the form of an event only; whether a named object exists is not asked here. `event` is
// reset once the field names are known to be good and filled as the checks pass, so after a false
// return it may be half filled and must not be used.
bool RunnerScript::ParseEvent(const Json& json, bool withFrame, RunnerEvent& event, std::string& problem) {
    if (!json.is_object()) {
        problem = "an event must be an object, as in {\"frame\": 10, \"tap\": \"holdBtn\"}";
        return false;
    }
    for (auto& [name, value] : json.items()) {
        if (!Known(name, EVENT_FIELDS)) {
            problem = "unknown event field \"" + name + "\"";
            return false;
        }
    }
    event = RunnerEvent{};
    if (withFrame) {
        if (!json.contains("frame")) {
            problem = "an event needs a \"frame\"";
            return false;
        }
        if (!FrameNumber(json["frame"], event.frame)) {
            problem = "event \"frame\" must be " + FrameRange();
            return false;
        }
    } else if (json.contains("frame")) {
        problem = "an interactive event takes no \"frame\": it applies at the current frame";
        return false;
    }
    std::string action;
    // The loop goes on after the first match in order to catch a second action, since an event
    // with two would leave open which one runs first.
    for (const char* a : EVENT_ACTIONS)
        if (json.contains(a)) {
            if (!action.empty()) {
                problem =
                    "an event does one thing, but this one has both \"" + action + "\" and \"" + a + "\"";
                return false;
            }
            action = a;
        }
    if (action.empty()) {
        problem =
            "an event needs one of \"key\", \"tap\", \"press\", \"release\", \"screenshot\", \"appPause\"";
        return false;
    }
    if (json.contains("down") && action != "key") {
        problem = "event field \"down\" belongs to a \"key\" event";
        return false;
    }
    // `json` is const, so [] must not be given a missing name; `action` was found by contains
    // above.
    const Json& value = json[action];
    if (action == "key") {
        event.kind = RunnerEvent::Kind::Key;
        // The key is assigned inside the condition: a value that is not a string stops before the
        // lookup, and KeyCode::None from the lookup means the name is unknown.
        if (!value.is_string() ||
            (event.key = Input::KeyFromName(value.get<std::string>())) == KeyCode::None) {
            problem = "event \"key\": " + value.dump() +
                      " is not a key name (\"Left\", \"A\", \"Space\", \"Escape\", ...)";
            return false;
        }
        if (!json.contains("down") || !json["down"].is_boolean()) {
            problem = "a \"key\" event needs \"down\": true or false";
            return false;
        }
        event.down = json["down"].get<bool>();
        return true;
    }
    if (action == "appPause") {
        event.kind = RunnerEvent::Kind::AppPause;
        if (!value.is_boolean()) {
            problem = "event \"appPause\" must be true or false";
            return false;
        }
        event.paused = value.get<bool>();
        return true;
    }
    // Four actions are left here, and they share one form: a non-empty text kept in `target`.
    event.kind = action == "tap"       ? RunnerEvent::Kind::Tap
                 : action == "press"   ? RunnerEvent::Kind::Press
                 : action == "release" ? RunnerEvent::Kind::Release
                                       : RunnerEvent::Kind::Screenshot;
    if (!value.is_string() || value.get<std::string>().empty()) {
        problem = "event \"" + action + "\" must be a non-empty text";
        return false;
    }
    event.target = value.get<std::string>();
    return true;
}

// Fills `script` field by field, starting from a fresh one, so settings of an earlier parse do not
// linger. After a false return it may hold the fields read before the mistake. Optional fields
// that are absent stay empty, which lets the caller tell "not given" from 0.
bool RunnerScript::Parse(const Json& json, RunnerScript& script, std::string& problem) {
    script = RunnerScript{};
    if (!json.is_object()) {
        problem = "a script must be a JSON object";
        return false;
    }
    for (auto& [name, value] : json.items()) {
        if (!Known(name, SCRIPT_FIELDS)) {
            problem = "unknown field \"" + name + "\"";
            return false;
        }
    }
    if (json.contains("seed")) {
        const Json& v = json["seed"];
        // WholeNumber is not used because it stops at the int64_t maximum, while a seed may use
        // all 64 bits: 18446744073709551615 is accepted and -1 refused.
        if (!v.is_number_integer() || (!v.is_number_unsigned() && v.get<int64_t>() < 0)) {
            problem = "\"seed\" must be a whole number of 0 or more";
            return false;
        }
        script.seed = v.get<uint64_t>();
    }
    if (json.contains("prefs")) {
        const Json& v = json["prefs"];
        if (!v.is_object()) {
            problem = "\"prefs\" must be an object of keys and values";
            return false;
        }
        for (auto& [key, value] : v.items()) {
            int64_t n = 0;
            // With the full int64_t range as its limits, WholeNumber refuses only integers too
            // large for that type. Null, lists and objects fail all four tests.
            bool ok = value.is_string() || value.is_boolean() || value.is_number_float() ||
                      WholeNumber(value, std::numeric_limits<int64_t>::min(),
                                  std::numeric_limits<int64_t>::max(), n);
            if (key.empty() || !ok) {
                problem = "\"prefs\" \"" + key + "\": a record holds a number, a text or true/false";
                return false;
            }
        }
        script.prefs = v;
    }
    if (json.contains("prefsDir")) {
        const Json& v = json["prefsDir"];
        if (!v.is_string() || v.get<std::string>().empty()) {
            problem = "\"prefsDir\" must be a folder name";
            return false;
        }
        script.prefsDir = v.get<std::string>();
    }
    if (json.contains("scene")) {
        int64_t n = 0;
        // The limit of 1000 checks the form only; it does not show that a scene with this index
        // exists.
        if (!WholeNumber(json["scene"], 0, 1000, n)) {
            problem = "\"scene\" must be a scene's build index (0, 1, 2, ...)";
            return false;
        }
        script.scene = int(n);
    }
    if (json.contains("frames")) {
        int n = 0;
        if (!FrameNumber(json["frames"], n)) {
            problem = "\"frames\" must be " + FrameRange();
            return false;
        }
        script.frames = n;
    }
    if (json.contains("events")) {
        const Json& v = json["events"];
        if (!v.is_array()) {
            problem = "\"events\" must be a list";
            return false;
        }
        for (size_t i = 0; i < v.size(); ++i) {
            RunnerEvent e;
            if (!ParseEvent(v[i], true, e, problem)) {
                // Items are counted from 1 in the message, so v[0] is reported as item 1, followed
                // by ParseEvent's own words.
                problem = "\"events\" item " + std::to_string(i + 1) + ": " + problem;
                return false;
            }
            script.events.push_back(std::move(e));
        }
        // The sort must be stable: a press and a release both at frame 10 have to stay in the
        // order written, or the release would come before its press.
        std::stable_sort(script.events.begin(), script.events.end(),
                         [](const RunnerEvent& a, const RunnerEvent& b) { return a.frame < b.frame; });
    }
    if (json.contains("snapshots")) {
        const Json& v = json["snapshots"];
        if (!v.is_array()) {
            problem = "\"snapshots\" must be a list of frame numbers";
            return false;
        }
        for (const Json& f : v) {
            int n = 0;
            if (!FrameNumber(f, n)) {
                problem = "\"snapshots\": " + f.dump() + " is not " + FrameRange();
                return false;
            }
            script.snapshots.push_back(n);
        }
        // std::unique drops only neighbours that are equal, so the sort has to come first: [30,
        // 10, 30] becomes [10, 30, 30] and then [10, 30].
        std::sort(script.snapshots.begin(), script.snapshots.end());
        script.snapshots.erase(std::unique(script.snapshots.begin(), script.snapshots.end()),
                               script.snapshots.end());
    }
    // Without "frames" there is no limit to compare with. With "frames" at 100, an event at 120 is
    // an error, since the run would end before reaching it.
    if (script.frames) {
        int last = script.LastNamedFrame();
        if (last > *script.frames) {
            problem = "frame " + std::to_string(last) +
                      " is past the last frame of the run (\"frames\": " + std::to_string(*script.frames) +
                      ")";
            return false;
        }
    }
    return true;
}

// Looks through both lists in full, so it does not depend on their being sorted: events at 5 and
// 40 with a snapshot at 60 give 60.
int RunnerScript::LastNamedFrame() const {
    int last = 0;
    for (const auto& e : events) last = std::max(last, e.frame);
    for (int s : snapshots) last = std::max(last, s);
    return last;
}
