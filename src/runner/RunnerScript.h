#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/Input.h"
#include "engine/Json.h"

// One thing the headless runner does at a frame: a key, a finger on a named object, a picture
// or an application pause.
struct RunnerEvent {
    enum class Kind { Key, Tap, Press, Release, Screenshot, AppPause };
    Kind kind = Kind::Key;
    // Frame it applies at, from 1; 0 for an interactive event (applied at once).
    int frame = 0;
    KeyCode key = KeyCode::None;
    bool down = false;
    // Object name or slash path for fingers, file name for pictures.
    std::string target;
    bool paused = false;
};

// A headless run's settings, read strictly from its JSON script: unknown fields and values of
// the wrong form are errors that name the field.
class RunnerScript {
public:
    std::optional<uint64_t> seed;
    // Records to seed before the first scene loads, as the script gave them (checked forms).
    Json prefs = Json::object();
    std::string prefsDir;
    std::optional<int> scene;
    std::optional<int> frames;
    // In the order they run: by frame, then as written.
    std::vector<RunnerEvent> events;
    std::vector<int> snapshots;

    // Reads a whole script. Returns false with `problem` naming the field when it is not valid.
    static bool Parse(const Json& json, RunnerScript& script, std::string& problem);
    // Reads one event; `withFrame` says whether a "frame" is required (scripts) or refused
    // (interactive lines).
    static bool ParseEvent(const Json& json, bool withFrame, RunnerEvent& event, std::string& problem);
    // The last frame an event or snapshot asks for (0 when none does).
    int LastNamedFrame() const;
};
