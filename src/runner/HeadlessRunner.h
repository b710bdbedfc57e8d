#pragma once

#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/Json.h"
#include "engine/Math.h"
#include "platform/HeadlessBackend.h"
#include "progress/Replay.h"
#include "runner/CommandLine.h"
#include "runner/RunnerScript.h"
#include "runner/ScriptPlayback.h"

class GameObject;

// Runs the real game without a window for tests, bug reports and replays: a script's settings,
// its events at their frames, one JSON snapshot per line when asked and one at the end; or,
// interactively, one JSON request per input line and one answer line for each.
class HeadlessRunner {
public:
    // Seed used when neither the command line nor the script gives one.
    static constexpr uint64_t DEFAULT_SEED = 1;
    // Most frames one interactive {"step": N} may run.
    static constexpr int MAX_STEP = 60 * 60 * 60;

    HeadlessRunner(std::istream& in, std::ostream& out, std::ostream& err);

    // Runs as the options say. `setup` registers the scenes and the game's rules before the store
    // opens and the first scene loads. Returns the process exit code: 0 done, 1 a run failure
    // (an event that could not happen, a picture that could not be written), 2 a bad script.
    int Run(const CommandLine& options, const std::function<void()>& setup);

    // Names of the objects a finger can use right now, in drawing order.
    static std::vector<std::string> Tappable();
    // Lets the bot play, as --autoplay asks (a script asks with "autoplay": true).
    void SetAutoplay(bool on) { autoplayOption = on; }
    // The visible, interactable object a finger would reach by this name or slash path; null,
    // with `problem` saying why, when there is none.
    static GameObject* FindTappable(const std::string& nameOrPath, std::string& problem);

private:
    // A finger held on an object by a "press", lifted by its "release".
    struct HeldFinger {
        int id = 0;
        Vector2 screen;
    };

    // The run of the script (and replay) taken, from the store's opening to the last snapshot.
    int Play(const CommandLine& options, const std::function<void()>& setup, const std::optional<Replay>& replay);
    // --make-texts: the texts' tour (TextsTour), each frame drawn, nothing printed but the ends.
    int MakeTexts(const CommandLine& options, const std::function<void()>& setup);
    int RunScripted(const CommandLine& options);
    void RunInteractive();
    // Applies an event now (screenshots are drawn now too).
    bool Apply(const RunnerEvent& event, std::string& problem);
    bool Finger(const RunnerEvent& event, std::string& problem);
    // Runs one frame; false once the game has asked to quit.
    bool Frame();
    Json Snapshot();
    Json ListLine();
    void Print(const Json& line);
    void Answer(const std::string& text, int lineNumber);

    std::istream& in;
    std::ostream& out;
    std::ostream& err;
    RunnerScript script;
    // The bot and a recorded game's input, frame durations and clock, when the script has them.
    ScriptPlayback playback;
    bool autoplayOption = false;
    bool drawEveryFrame = false;
    DrawList tourFrame, tourShown;
    std::unique_ptr<HeadlessBackend> backend;
    std::map<std::string, HeldFinger> held;
    int nextPointerId = 1;
    int listFrame = 0;
};
