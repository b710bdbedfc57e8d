// The headless runner's script reader: a whole script file (RunnerScript::Parse) and, line by
// line, the requests of an interactive run (RunnerScript::ParseEvent without a frame).
// Whatever the bytes, a script is either refused with a reason or read into a run that keeps
// its promises: events in frame order, frames in range, no event past the last frame.
// fuzz-sources: src/runner/RunnerScript.cpp
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "engine/JsonReader.h"
#include "runner/RunnerScript.h"

namespace {

constexpr int MAX_FRAMES = 60 * 60 * 60;

void CheckScript(const RunnerScript& script) {
    int previous = 0;
    for (const RunnerEvent& e : script.events) {
        if (e.frame < 1 || e.frame > MAX_FRAMES) FuzzSupport::Fail("an event outside the frames of a run");
        if (e.frame < previous) FuzzSupport::Fail("events out of frame order");
        previous = e.frame;
        if (e.kind == RunnerEvent::Kind::Key && e.key == KeyCode::None) FuzzSupport::Fail("a key event without a key");
        if (e.kind != RunnerEvent::Kind::Key && e.kind != RunnerEvent::Kind::AppPause && e.target.empty())
            FuzzSupport::Fail("a finger or picture event without a target");
    }
    if (!std::is_sorted(script.snapshots.begin(), script.snapshots.end()) ||
        std::adjacent_find(script.snapshots.begin(), script.snapshots.end()) != script.snapshots.end())
        FuzzSupport::Fail("snapshots not in order or repeated");
    for (int f : script.snapshots)
        if (f < 1 || f > MAX_FRAMES) FuzzSupport::Fail("a snapshot outside the frames of a run");
    if (script.frames && (*script.frames < 1 || script.LastNamedFrame() > *script.frames))
        FuzzSupport::Fail("a run shorter than its events");
    if (script.scene && (*script.scene < 0)) FuzzSupport::Fail("a negative scene");
    if (!script.prefs.is_object()) FuzzSupport::Fail("prefs that are not an object");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    // Read as the runner reads a script file and each line it is sent.
    std::string readProblem;
    Json json = JsonReader::Parse(text, readProblem);
    if (json.is_discarded() && readProblem.empty()) FuzzSupport::Fail("a text refused without a reason");
    if (!json.is_discarded()) {
        RunnerScript script;
        std::string problem;
        if (RunnerScript::Parse(json, script, problem))
            CheckScript(script);
        else if (problem.empty())
            FuzzSupport::Fail("a script refused without a reason");
    }

    // The same bytes as the lines of an interactive run.
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        Json request = JsonReader::Parse(line, readProblem);
        if (request.is_discarded()) continue;
        RunnerEvent event;
        std::string problem;
        if (RunnerScript::ParseEvent(request, false, event, problem)) {
            if (event.frame != 0) FuzzSupport::Fail("an interactive event with a frame");
        } else if (problem.empty()) {
            FuzzSupport::Fail("an interactive line refused without a reason");
        }
    }
    return 0;
}
