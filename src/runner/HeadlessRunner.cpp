#include "runner/HeadlessRunner.h"

#include <stdlib.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <sstream>

#include "app/Scenes.h"
#include "engine/AudioMixer.h"
#include "engine/DurableFile.h"
#include "engine/FrameSource.h"
#include "engine/Button.h"
#include "engine/DurableFile.h"
#include "engine/CanvasGroup.h"
#include "engine/Engine.h"
#include "engine/EventSystem.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/JsonReader.h"
#include "engine/PointerHandler.h"
#include "engine/PrefKinds.h"
#include "engine/PrefStore.h"
#include "engine/Random.h"
#include "engine/SceneManager.h"
#include "engine/SceneRenderer.h"
#include "engine/ScreenTexts.h"
#include "engine/Snapshot.h"
#include "engine/Time.h"
#include "engine/Toggle.h"
#include "progress/GameRecords.h"
#include "progress/ReplayPlayer.h"
#include "runner/BuildKey.h"
#include "runner/TextsTour.h"

namespace fs = std::filesystem;

namespace {

// A script is a text of events: a recorded hour of play is a few megabytes.
constexpr uintmax_t MAX_SCRIPT_BYTES = 256u << 20;

// A store folder made for one run and removed after it.
class TempFolder {
public:
    TempFolder() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/brickwell-run-XXXXXX";
        if (mkdtemp(pattern.data())) path = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
    std::string path;
};

void ForEachObject(GameObject* o, const std::function<void(GameObject*)>& visit) {
    visit(o);
    for (auto& c : o->Children()) ForEachObject(c.get(), visit);
}

void ForEachObject(const std::function<void(GameObject*)>& visit) {
    for (GameObject* root : SceneManager::Roots()) ForEachObject(root, visit);
}

std::vector<std::string> SplitPath(const std::string& path) {
    std::vector<std::string> parts;
    std::stringstream stream(path);
    std::string part;
    while (std::getline(stream, part, '/'))
        if (!part.empty()) parts.push_back(part);
    return parts;
}

// Whether the object's name and its nearest parents' names end with the path's parts.
bool MatchesPath(const GameObject* o, const std::vector<std::string>& parts) {
    if (parts.empty()) return false;
    for (size_t i = parts.size(); i-- > 0; o = o->Parent())
        if (!o || o->name != parts[i]) return false;
    return true;
}

bool GroupsAllow(const GameObject* o) {
    for (; o; o = o->Parent())
        if (auto* g = o->GetComponent<CanvasGroup>(); g && g->Enabled() && !g->interactable) return false;
    return true;
}

// The first active pointer handler from an object up through its parents, as the event system finds it.
Behaviour* HandlerFrom(GameObject* hit) {
    for (GameObject* o = hit; o; o = o->Parent())
        for (auto& b : o->Behaviours())
            if (dynamic_cast<PointerHandler*>(b.get()) && b->IsActiveAndEnabled()) return b.get();
    return nullptr;
}

// Whether a finger on the object's centre reaches a handler that would react.
bool FingerWorks(const GameObject* object) {
    if (!EventSystem::Reachable(object)) return false;
    Behaviour* handler = HandlerFrom(EventSystem::HitTest(SceneRenderer::ScreenRect(object).Center()));
    if (!handler || !GroupsAllow(handler->gameObject)) return false;
    if (auto* button = dynamic_cast<Button*>(handler)) return button->interactable;
    if (auto* toggle = dynamic_cast<Toggle*>(handler)) return toggle->interactable;
    return true;
}

bool HasOwnHandler(const GameObject* o) {
    for (auto& b : o->Behaviours())
        if (dynamic_cast<PointerHandler*>(b.get()) && b->IsActiveAndEnabled()) return true;
    return false;
}

// The shortest text that reads back as the same double.
std::string ExactText(double value) {
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// Puts each seeded record into the entry kind the game keeps it in, in the game's value form.
void SeedRecord(const std::string& key, const Json& value) {
    bool plain = PrefKinds::IsPlain(key);
    if (value.is_boolean()) {
        if (plain)
            PrefStore::SetPlainInt(key, value.get<bool>() ? 1 : 0);
        else
            PrefStore::SetBool(key, value.get<bool>());
    } else if (value.is_string()) {
        if (plain)
            PrefStore::SetPlainString(key, value.get<std::string>());
        else
            PrefStore::SetString(key, value.get<std::string>());
    } else if (value.is_number_float()) {
        if (plain)
            PrefStore::SetDouble(key, value.get<double>());
        else
            PrefStore::SetString(key, ExactText(value.get<double>()));
    } else {
        int64_t n = value.is_number_unsigned() ? int64_t(value.get<uint64_t>()) : value.get<int64_t>();
        bool fitsInt = n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max();
        if (fitsInt && plain)
            PrefStore::SetPlainInt(key, int(n));
        else if (fitsInt)
            PrefStore::SetInt(key, int(n));
        else if (plain)
            PrefStore::SetPlainString(key, std::to_string(n));
        else
            PrefStore::SetLong(key, n);
    }
}

std::string Quoted(const std::string& text) {
    return Json(text).dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

HeadlessRunner::HeadlessRunner(std::istream& in_, std::ostream& out_, std::ostream& err_)
    : in(in_), out(out_), err(err_) {}

std::vector<std::string> HeadlessRunner::Tappable() {
    std::vector<std::string> names;
    ForEachObject([&](GameObject* o) {
        if (o->ActiveInHierarchy() && HasOwnHandler(o) && FingerWorks(o)) names.push_back(o->name);
    });
    return names;
}

GameObject* HeadlessRunner::FindTappable(const std::string& nameOrPath, std::string& problem) {
    std::vector<std::string> parts = SplitPath(nameOrPath);
    GameObject* found = nullptr;
    int named = 0;
    ForEachObject([&](GameObject* o) {
        if (found || !MatchesPath(o, parts)) return;
        ++named;
        if (FingerWorks(o)) found = o;
    });
    if (found) return found;
    std::string now;
    for (const auto& name : Tappable()) now += (now.empty() ? "" : ", ") + name;
    problem = (named == 0 ? "no object is named " + Quoted(nameOrPath)
                          : std::to_string(named) + " object(s) named " + Quoted(nameOrPath) +
                                " but none is visible and interactable") +
              " (tappable now: " + (now.empty() ? "none" : now) + ")";
    return nullptr;
}

namespace {
// A replay file larger than this is none the game wrote.
constexpr uintmax_t REPLAY_MAX_BYTES = 8 << 20;
}  // namespace

int HeadlessRunner::Run(const CommandLine& options, const std::function<void()>& setup) {
    if (options.makeTexts) return MakeTexts(options, setup);
    if (!options.script.empty()) {
        std::string text, problem;
        if (DurableFile::Read(options.script, MAX_SCRIPT_BYTES, text, problem) != DurableFile::ReadStatus::Ok) {
            err << "brickwell: cannot read the script " << options.script << ": it " << problem << std::endl;
            return 2;
        }
        Json json = JsonReader::Parse(text, problem);
        if (json.is_discarded()) {
            err << "brickwell: script " << options.script << " is not JSON: it " << problem << std::endl;
            return 2;
        }
        if (!ScriptPlayback::Take(json, playback, problem)) {
            err << "brickwell: script " << options.script << ": " << problem << std::endl;
            return 2;
        }
        if (!RunnerScript::Parse(json, script, problem)) {
            err << "brickwell: script " << options.script << ": " << problem << std::endl;
            return 2;
        }
    } else {
        script = RunnerScript{};
        playback = ScriptPlayback{};
    }
    if (autoplayOption) playback.SetAutoplay(true);
    std::optional<Replay> replay;
    if (!options.replay.empty()) {
        std::string text, problem;
        if (DurableFile::Read(options.replay, REPLAY_MAX_BYTES, text, problem) != DurableFile::ReadStatus::Ok) {
            err << "brickwell: cannot read the replay " << options.replay << ": it " << problem << std::endl;
            return 2;
        }
        replay = Replay::FromText(text, problem);
        if (!replay) {
            err << "brickwell: " << options.replay << " cannot be played: " << problem << std::endl;
            return 2;
        }
        // A replay plays in the game scene, from its own recorded start.
        if (!script.scene) script.scene = Scenes::GAME;
    }
    return Play(options, setup, replay);
}

int HeadlessRunner::MakeTexts(const CommandLine& options, const std::function<void()>& setup) {
    if (options.dataDir.empty()) {
        err << "brickwell: --make-texts needs --data-dir, the folder to keep the texts in" << std::endl;
        return 2;
    }
    // Each part of the tour is a script of its own, played in turn on the same folder; every
    // frame is drawn, so that every text shown is drawn (and kept) at the size it is shown at.
    drawEveryFrame = true;
    int code = 0;
    for (Json& json : TextsTour::Scripts()) {
        std::string problem;
        script = RunnerScript{};
        playback = ScriptPlayback{};
        if (!ScriptPlayback::Take(json, playback, problem) ||
            !RunnerScript::Parse(json, script, problem)) {
            err << "brickwell: the texts' tour: " << problem << std::endl;
            return 2;
        }
        code = std::max(code, Play(options, setup, std::nullopt));
    }
    drawEveryFrame = false;
    return code;
}

int HeadlessRunner::Play(const CommandLine& options, const std::function<void()>& setup,
                         const std::optional<Replay>& replay) {
    Engine::Reset();
    PrefStore::Reset();
    GameRecords::Reset();
    held.clear();
    nextPointerId = 1;
    std::string problem;
    backend = std::make_unique<HeadlessBackend>();
    if (!backend->Start(options.windowWidth, options.windowHeight, problem)) {
        err << "brickwell: the headless backend cannot start: " << problem << std::endl;
        return 1;
    }
    if (setup) setup();

    std::unique_ptr<TempFolder> temp;
    // The script's folder first, then --data-dir; without either a fresh one that goes at the end.
    std::string folder = script.prefsDir.empty() ? options.dataDir : script.prefsDir;
    if (folder.empty()) {
        temp = std::make_unique<TempFolder>();
        if (temp->path.empty()) {
            err << "brickwell: cannot make a temporary folder for the store" << std::endl;
            return 1;
        }
        folder = temp->path;
    }
    PrefStore::Open(folder);
    // A folder of the player's keeps the texts drawn, as the window does (a fresh one is thrown away).
    if (!temp) backend->KeepTextsIn(folder, BuildKey::OfThisProgram(), !PrefStore::ReadOnly());
    for (auto& [key, value] : script.prefs.items()) SeedRecord(key, value);
    if (!script.prefs.empty()) PrefStore::Save();

    Random::Seed(options.seed ? *options.seed : script.seed ? *script.seed : DEFAULT_SEED);
    int scene = script.scene.value_or(0);
    if (scene >= SceneManager::SceneCount()) {
        err << "brickwell: there is no scene " << scene << " (the game has " << SceneManager::SceneCount()
            << ")" << std::endl;
        return 2;
    }
    playback.Begin();
    if (replay) ReplayPlayer::Queue(*replay, 0);
    SceneManager::LoadSceneNow(scene);

    int code = RunScripted(options);
    if (code == 0 && replay) {
        // On to the end of the recording, and a little past it: the game ends on its last frame.
        for (size_t n = 0; n < replay->frameSeconds.size() + 2; ++n) {
            ReplayPlayer* p = ReplayPlayer::instance;
            if (!p || !p->Active() || p->GetOutcome() != ReplayPlayer::Outcome::Playing) break;
            if (!Frame()) break;
        }
    }
    if (code == 0 && options.interactive && !Engine::QuitRequested()) RunInteractive();
    playback.End();
    if (code == 0) {
        Engine::RunQuitHandler();
        Json last = Snapshot();
        last["end"] = true;
        if (replay) {
            ReplayPlayer* p = ReplayPlayer::instance;
            bool reached = p && p->GetOutcome() == ReplayPlayer::Outcome::Reproduced;
            last["replay"] = {{"score", replay->outcome.score}, {"lines", replay->outcome.lines},
                              {"frames", replay->frameSeconds.size()}, {"reproduced", reached}};
            // Said in the exit status too, for scripts that check shared replays.
            if (!reached) code = 3;
        }
        Print(last);
    }
    // Leave the engine as a new run expects it; the store forgets a folder that is about to go.
    SceneManager::Clear();
    Engine::Reset();
    PrefStore::Reset();
    GameRecords::Reset();
    backend.reset();
    return code;
}

int HeadlessRunner::RunScripted(const CommandLine& options) {
    int total = script.frames.value_or(std::max(script.LastNamedFrame(), options.interactive ? 0 : 1));
    listFrame = options.list ? (options.listFrame > 0 ? options.listFrame : std::max(total, 1)) : 0;
    total = std::max(total, listFrame);
    size_t nextEvent = 0, nextSnapshot = 0;
    for (int frame = 1; frame <= total; ++frame) {
        std::vector<const RunnerEvent*> pictures;
        for (; nextEvent < script.events.size() && script.events[nextEvent].frame == frame; ++nextEvent) {
            const RunnerEvent& e = script.events[nextEvent];
            // A picture shows the frame once it has run, as a snapshot does.
            if (e.kind == RunnerEvent::Kind::Screenshot) {
                pictures.push_back(&e);
                continue;
            }
            std::string problem;
            if (!Apply(e, problem)) {
                err << "brickwell: frame " << frame << ": " << problem << std::endl;
                return 1;
            }
        }
        bool goOn = Frame();
        // The tour draws what stays on screen for a moment (a frame the same as the one before it),
        // and reads its texts as a snapshot does (their measures are kept too). What an animation
        // passes through in between is drawn at sizes that depend on a window's frame times: of
        // it, the unwrapped texts are kept at each size it shows them and the sizes beside (a
        // number as its letters); a wrapped one's lines depend on its width at every frame too.
        bool still = false;
        if (drawEveryFrame) {
            SceneRenderer::Build(tourFrame);
            still = tourFrame.SameAs(tourShown);
            std::swap(tourFrame, tourShown);
            if (still) backend->Draw();
            backend->KeepTextsNear(tourShown, still);
        }
        for (const RunnerEvent* e : pictures) {
            std::string problem;
            if (!Apply(*e, problem)) {
                err << "brickwell: frame " << frame << ": " << problem << std::endl;
                return 1;
            }
        }
        if (nextSnapshot < script.snapshots.size() && script.snapshots[nextSnapshot] == frame) {
            ++nextSnapshot;
            Print(Snapshot());
        } else if (still) {
            Snapshot();
        }
        if (frame == listFrame) Print(ListLine());
        if (!goOn) break;
    }
    return 0;
}

bool HeadlessRunner::Frame() {
    // The bot's keys and a recording's input and clock come in just before the frame runs; a
    // recording also brings the duration each frame had.
    long frame = Time::frameCount + 1;
    playback.BeforeFrame(frame);
    if (playback.Replaying()) Engine::Frame(playback.FrameSeconds(frame));
    // A recorded game paces its own frames.
    else if (FrameSource* source = FrameSource::Current()) Engine::Frame(source->NextFrameSeconds());
    else backend->Step();
    Input::BeginFrame();
    return !Engine::QuitRequested();
}

bool HeadlessRunner::Apply(const RunnerEvent& event, std::string& problem) {
    switch (event.kind) {
        case RunnerEvent::Kind::Key:
            Input::KeyEvent(event.key, event.down);
            return true;
        case RunnerEvent::Kind::AppPause:
            Engine::ApplicationPause(event.paused);
            return true;
        case RunnerEvent::Kind::Screenshot:
            return backend->Screenshot(event.target, problem);
        default:
            return Finger(event, problem);
    }
}

bool HeadlessRunner::Finger(const RunnerEvent& event, std::string& problem) {
    const char* verb = event.kind == RunnerEvent::Kind::Tap     ? "tap"
                       : event.kind == RunnerEvent::Kind::Press ? "press"
                                                                : "release";
    if (event.kind == RunnerEvent::Kind::Release) {
        // A finger that is down can always be lifted, even when what it pressed has gone.
        auto it = held.find(event.target);
        if (it == held.end()) {
            problem = std::string(verb) + " " + Quoted(event.target) + ": nothing was pressed by that name";
            return false;
        }
        Input::Pointer({it->second.id, PointerEvent::Phase::Up, it->second.screen});
        held.erase(it);
        return true;
    }
    if (event.kind == RunnerEvent::Kind::Press && held.count(event.target)) {
        problem =
            std::string(verb) + " " + Quoted(event.target) + ": it is already pressed; release it first";
        return false;
    }
    GameObject* target = FindTappable(event.target, problem);
    if (!target) {
        problem = std::string(verb) + ": " + problem;
        return false;
    }
    Vector2 at = SceneRenderer::ScreenRect(target).Center();
    int id = nextPointerId++;
    Input::Pointer({id, PointerEvent::Phase::Down, at});
    if (event.kind == RunnerEvent::Kind::Tap)
        Input::Pointer({id, PointerEvent::Phase::Up, at});
    else
        held[event.target] = {id, at};
    return true;
}

Json HeadlessRunner::Snapshot() {
    Json s = Json::object();
    s["frame"] = Time::frameCount;
    s["scene"] = SceneManager::ActiveSceneIndex();
    // The sounds since the last snapshot; a long stretch without one names only the latest and
    // counts the rest, so the log never grows past its bound.
    int64_t soundsLeftOut = 0;
    s["sounds"] = AudioMixer::TakePlayedLog(soundsLeftOut);
    if (soundsLeftOut > 0) s["soundsLeftOut"] = soundsLeftOut;
    s["dialogs"] = Json::array();
    ::Snapshot::Fill(s);
    // What a player reads off the screen now, from the frame as it would be drawn.
    DrawList frame;
    SceneRenderer::Build(frame);
    s["texts"] = ScreenTexts::Read(frame, Engine::ScreenSize());
    s["prefs"] = Snapshot::StoredRecords();
    return s;
}

Json HeadlessRunner::ListLine() {
    return {
        {"frame", Time::frameCount}, {"scene", SceneManager::ActiveSceneIndex()}, {"tappable", Tappable()}};
}

void HeadlessRunner::Print(const Json& line) {
    // Records may hold any bytes (a tampered store); they are shown, never a reason to stop.
    out << line.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n' << std::flush;
}

void HeadlessRunner::Answer(const std::string& text, int lineNumber) {
    Print({{"error", "line " + std::to_string(lineNumber) + ": " + text}});
}

void HeadlessRunner::RunInteractive() {
    std::string line;
    int lineNumber = 0;
    while (!Engine::QuitRequested() && std::getline(in, line)) {
        ++lineNumber;
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        std::string problem;
        Json request = JsonReader::Parse(line, problem);
        if (request.is_discarded()) {
            Answer("not JSON: it " + problem, lineNumber);
            continue;
        }
        if (!request.is_object()) {
            Answer("a request is a JSON object", lineNumber);
            continue;
        }
        auto only = [&](const char* field) {
            for (auto& [name, value] : request.items())
                if (name != field) {
                    Answer("unknown field \"" + name + "\" beside \"" + field + "\"", lineNumber);
                    return false;
                }
            return true;
        };
        if (request.contains("step")) {
            if (!only("step")) continue;
            const Json& n = request["step"];
            if (!n.is_number_integer() || (!n.is_number_unsigned() && n.get<int64_t>() < 0) ||
                n.get<uint64_t>() > uint64_t(MAX_STEP)) {
                Answer("\"step\" must be a whole number from 0 to " + std::to_string(MAX_STEP), lineNumber);
                continue;
            }
            for (int i = n.get<int>(); i > 0; --i)
                if (!Frame()) break;
            Print(Snapshot());
        } else if (request.contains("snapshot")) {
            if (!only("snapshot")) continue;
            if (request["snapshot"] != true)
                Answer("\"snapshot\" must be true", lineNumber);
            else
                Print(Snapshot());
        } else if (request.contains("list")) {
            if (!only("list")) continue;
            if (request["list"] != true)
                Answer("\"list\" must be true", lineNumber);
            else
                Print(ListLine());
        } else {
            RunnerEvent event;
            std::string eventProblem;
            if (!RunnerScript::ParseEvent(request, false, event, eventProblem) || !Apply(event, eventProblem))
                Answer(eventProblem, lineNumber);
            else
                Print({{"ok", true}, {"frame", Time::frameCount}});
        }
    }
}
