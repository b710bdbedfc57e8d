/*
 * Turns a running game into a replay script. Start keeps the starting state and takes over the
 * wall clock; after that BeforeFrame writes down the input of a frame and AfterFrame its duration.
 * Clock readings go into the last group of `clock`, so the new group AfterFrame opens is what ties
 * later readings to the next frame. Finish gives the clock back and writes the script, then the
 * end state, which it reads from the live game.
 */
#include "runner/Recorder.h"

#include <chrono>
#include <fstream>

#include "app/Scenes.h"
#include "engine/Behaviour.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/PrefStore.h"
#include "engine/SceneManager.h"
#include "engine/Snapshot.h"
#include "engine/Time.h"

// Hears the application's pause steps for the recorder; it lives on a persistent object.
class Recorder::PauseWatch : public Behaviour {
public:
    // Null once Unwatch has let go of this object, which makes a late pause call do nothing.
    Recorder* recorder = nullptr;
    void OnAppPause(bool paused) override {
        if (recorder && recorder->Recording()) recorder->NotePause(paused);
    }
};

namespace {

// Each record becomes {"protected": ..., "int": ...} or {"protected": ..., "text": ...}, the form
// ScriptPlayback::Take checks and Begin writes back to the store.
Json StoreRecords() {
    Json records = Json::object();
    for (const auto& [key, entry] : PrefStore::Entries()) {
        Json e = {{"protected", entry.isProtected}};
        if (entry.isInt) e["int"] = entry.intValue;
        else e["text"] = entry.textValue;
        records[key] = e;
    }
    return records;
}

bool WriteFile(const std::string& path, const std::string& text, std::string& problem) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    // Closing flushes what is still buffered, so the test below also sees a write that fails only
    // at the end, such as on a full disk.
    file.close();
    if (!file) {
        problem = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace

Recorder::~Recorder() {
    // The clock and the pause watch reach this recorder; neither may outlive it.
    if (recording) Time::SetWallClock(nullptr);
    Unwatch();
}

void Recorder::Unwatch() {
    if (PauseWatch* w = watch.Get()) {
        w->recorder = nullptr;
        Destroy(w->gameObject);
    }
    watch = nullptr;
}

void Recorder::Start(uint64_t seed_, std::function<int64_t()> micros) {
    seed = seed_;
    store = StoreRecords();
    // Read from the clock in force before the recording one goes in; Read adds its microseconds to
    // this value.
    clockStart = Time::WallClock();
    source = micros ? std::move(micros) : [] {
        using namespace std::chrono;
        return int64_t(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
    };
    sourceStart = source();
    lastMicros = 0;
    // One group is open from the start, for readings made before the first frame ends.
    clock.assign(1, {});
    frameSeconds.clear();
    input = Json::array();
    held.fill(false);
    screen = startScreen = Engine::ScreenSize();
    recording = true;
    Time::SetWallClock([this] { return Read(); });

    // Drops the watcher of an earlier recording, so that a pause is not noted twice.
    Unwatch();
    GameObject* object = GameObject::Create("Recorder");
    watch = object->AddComponent<PauseWatch>();
    watch->recorder = this;
    SceneManager::MarkPersistent(object);
}

// The first reading of a group is absolute and the others are steps: readings at 100, 250 and, a
// frame later, 400 microseconds are kept as [100, 150] and [400]. The value returned is computed
// from whole microseconds just as ScriptPlayback::Clock::Read does it, so both give the same
// double.
double Recorder::Read() {
    int64_t micros = source() - sourceStart;
    if (recording) {
        auto& group = clock.back();
        group.push_back(group.empty() ? micros : micros - lastMicros);
        lastMicros = micros;
    }
    return clockStart + double(micros) * 1e-6;
}

void Recorder::Note(Json event) {
    // The event belongs to the frame about to run: with frameCount at 0 it is noted for frame 1.
    event["frame"] = Time::frameCount + 1;
    input.push_back(std::move(event));
}

void Recorder::NotePause(bool paused) { Note({{"appPause", paused}}); }

void Recorder::BeforeFrame() {
    if (!recording) return;
    Vector2 size = Engine::ScreenSize();
    if (!(size == screen)) {
        screen = size;
        Note({{"screen", {size.x, size.y}}});
    }
    // The keys as this frame sees them, rebuilt as the shortest run of presses and releases that
    // leaves the same edges and the same held keys.
    for (int k = 1; k < int(KeyCode::Count); ++k) {
        KeyCode key = KeyCode(k);
        bool down = Input::GetKeyDown(key), up = Input::GetKeyUp(key), now = Input::GetKey(key);
        // Whether the key was held when the frame before was noted; with both edges in one frame,
        // this decides which came first.
        bool before = held[size_t(k)];
        held[size_t(k)] = now;
        if (!down && !up) continue;
        std::vector<bool> steps;
        if (down && !up) steps = {true};
        else if (up && !down) steps = {false};
        else if (!before) steps = now ? std::vector<bool>{true, false, true} : std::vector<bool>{true, false};
        else steps = now ? std::vector<bool>{false, true} : std::vector<bool>{false, true, false};
        for (bool d : steps) Note({{"key", Input::KeyName(key)}, {"down", d}});
    }
    // Pointer events are taken to be noted and given back in the same order.
    for (const PointerEvent& e : Input::TakePointerEvents()) {
        const char* phase = e.phase == PointerEvent::Phase::Down ? "down" : e.phase == PointerEvent::Phase::Up ? "up" : "move";
        Note({{"pointer", phase}, {"id", e.id}, {"x", e.screen.x}, {"y", e.screen.y}});
        Input::Pointer(e);
    }
}

void Recorder::AfterFrame() {
    if (!recording) return;
    frameSeconds.push_back(Time::unscaledDeltaTime);
    // After N frames there are N durations but N + 1 groups, the last for readings made after the
    // final frame.
    clock.emplace_back();
}

Json Recorder::EndState() {
    Json s = Json::object();
    s["frame"] = Time::frameCount;
    s["scene"] = SceneManager::ActiveSceneIndex();
    ::Snapshot::Fill(s);
    Json prefs = Json::object();
    for (const auto& [key, entry] : PrefStore::Entries()) {
        if (entry.isInt) prefs[key] = entry.intValue;
        else prefs[key] = entry.textValue;
    }
    s["prefs"] = prefs;
    return s;
}

bool Recorder::Finish(const std::string& path, std::string& problem) {
    if (!recording) {
        problem = "nothing was recorded";
        return false;
    }
    recording = false;
    Time::SetWallClock(nullptr);
    Unwatch();
    // Numbers are written so that they read back as exactly the same values.
    Json seconds = Json::array();
    for (float f : frameSeconds) seconds.push_back(double(f));
    Json replay = {
        {"clockStart", clockStart},
        {"screen", {startScreen.x, startScreen.y}},
        {"store", store},
        {"frameSeconds", seconds},
        {"clock", clock},
        {"input", input},
    };
    Json script = {
        {"seed", seed},
        {"scene", Scenes::HOME},
        {"frames", frameSeconds.size()},
        {"replay", replay},
    };
    // Text that is not valid UTF-8 gets replacement characters here, where the default handler
    // would throw.
    const auto dump = [](const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n"; };
    // The end state is written only if the script was.
    return WriteFile(path, dump(script), problem) && WriteFile(path + ".end.json", dump(EndState()), problem);
}
