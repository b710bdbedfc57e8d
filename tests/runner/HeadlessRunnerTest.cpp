/*
 * Builds a small game of two scenes, runs scripts on it through HeadlessRunner inside this
 * process, and checks the exit code, the JSON lines and the error text. The scenes note what
 * reaches them in the global `seen`, a snapshot provider copies that into the reported lines, and
 * the tests read it back from there. Run() is the common path: it writes the script, parses the
 * arguments, clears `seen`, runs and splits the output into lines. Screenshot tests load the
 * written picture and compare pixels, and the last test checks the command line parser alone.
 */
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/AudioClip.h"
#include "engine/AudioMixer.h"
#include "engine/AudioSource.h"
#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Input.h"
#include "engine/PrefKinds.h"
#include "engine/PrefStore.h"
#include "engine/Random.h"
#include "engine/SceneManager.h"
#include "engine/Snapshot.h"
#include "engine/Text.h"
#include "engine/Time.h"
#include "runner/HeadlessRunner.h"

namespace fs = std::filesystem;

namespace {

constexpr Color MENU_BACKGROUND = Color::Hex(0x204060);
constexpr Color OTHER_BACKGROUND = Color::Hex(0x602040);
constexpr Color BUTTON_COLOR = Color::Hex(0xE03020);
constexpr Color TITLE_COLOR = Color::Hex(0xF0F040);

// What the test scenes saw, reported in every snapshot.
struct Seen {
    int clicks = 0;
    int presses = 0;
    int releases = 0;
    // Holds one entry for each press, not for each frame the key is held: down at frame 3, up at 4
    // and down again from 6 to the end gives 3 and 6.
    std::vector<long> spaceDownFrames;
    std::vector<bool> pauses;
} seen;

class Recorder : public Behaviour {
public:
    void OnFrame() override {
        if (Input::GetKeyDown(KeyCode::Space)) seen.spaceDownFrames.push_back(Time::frameCount);
    }
    void OnAppPause(bool paused) override { seen.pauses.push_back(paused); }
};

// The position counts from the middle of the parent, with y going up: {0, 0} on the canvas lands
// on pixel 270,480 of a 540x960 picture. A button made with interactable false has the same image
// and size as the others.
GameObject* MakeButton(GameObject* parent, const std::string& name, Vector2 at, bool interactable = true) {
    auto* o = GameObject::Create(name, parent);
    o->transform.SetSize({200, 100});
    o->transform.SetLocalPosition(at);
    o->AddComponent<Image>()->color = BUTTON_COLOR;
    auto* button = o->AddComponent<Button>();
    button->interactable = interactable;
    return o;
}

// The root stretches over the whole window and carries the background image, so a pixel away from
// the other objects shows which scene was drawn.
GameObject* MakeCanvas(Color background) {
    auto* root = GameObject::Create("Canvas");
    root->transform.Stretch();
    root->AddComponent<Canvas>();
    root->AddComponent<Image>()->color = background;
    return root;
}

// Scene 0: a title, a working button, and three a finger cannot use (hidden, covered, switched off).
void BuildMenu() {
    auto* root = MakeCanvas(MENU_BACKGROUND);
    root->AddComponent<Recorder>();
    auto* source = root->AddComponent<AudioSource>();
    auto* title = GameObject::Create("Title", root);
    title->transform.SetSize({600, 160});
    title->transform.SetLocalPosition({0, 400});
    auto* text = title->AddComponent<Text>();
    text->text = "MENU";
    text->fontSize = 100;
    text->color = TITLE_COLOR;

    auto* go = MakeButton(root, "goBtn", {0, 0})->GetComponent<Button>();
    // The clip's name is what the snapshots list under "sounds", so the tests look for "beep".
    auto beep = AudioClip::FromSamples("beep", std::vector<float>(100, 0.1f));
    // The listener keeps a plain pointer to the source, which belongs to the same scene as the
    // button, and its own copy of the clip handle.
    go->onClick.Add([source, beep] {
        ++seen.clicks;
        source->PlayOneShot(beep);
    });
    go->onPress.Add([] { ++seen.presses; });
    go->onRelease.Add([] { ++seen.releases; });

    MakeButton(root, "hiddenBtn", {0, -200})->SetActive(false);
    MakeButton(root, "coveredBtn", {0, -400});
    // Created after coveredBtn under the same parent, at the same place and larger (300x150 over
    // 200x100), so it lies on top and hides the whole button from a finger.
    auto* cover = GameObject::Create("cover", root);
    cover->transform.SetSize({300, 150});
    cover->transform.SetLocalPosition({0, -400});
    cover->AddComponent<Image>()->color = Color::Black();
    MakeButton(root, "offBtn", {0, 200}, false);
}

// Scene 1 holds only a background in another colour and no Recorder, so nothing is added to `seen`
// there.
void BuildOther() {
    MakeCanvas(OTHER_BACKGROUND);
}

// Handed to the runner as the game's setup. The provider and the plain rule it installs are global
// and are taken out again in TearDown.
void SetupTestGame() {
    SceneManager::Register(0, "Menu", BuildMenu);
    SceneManager::Register(1, "Other", BuildOther);
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // key begins with "plain_": "plain_count" does, "coins" does not.
    PrefKinds::SetPlainRule([](const std::string& key) { return key.rfind("plain_", 0) == 0; });
    Snapshot::AddProvider("platformTest", [](Json& s) {
        s["clicks"] = seen.clicks;
        s["presses"] = seen.presses;
        s["releases"] = seen.releases;
        s["spaceDownFrames"] = seen.spaceDownFrames;
        s["pauses"] = seen.pauses;
        // Each snapshot draws a number, so the value depends on the seed and on how many draws
        // came before. Runs can be compared on it only when they take the same snapshots.
        s["random"] = Random::Range(0, 1000000);
        s["clock"] = Time::WallClock();
    });
}

struct RunResult {
    // The tests expect 0 for a finished run, 1 for an event that failed while running and 2 for
    // input refused before the first frame.
    int code = 0;
    std::vector<Json> lines;
    std::string errors;
};

class HeadlessRunnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        seen = Seen{};
        folder =
            fs::temp_directory_path() / ("brickwell-runner-test-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier process with the same id may have left behind.
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    // The provider and the rule would otherwise stay in force for later tests in the same process.
    void TearDown() override {
        Snapshot::RemoveProvider("platformTest");
        PrefKinds::SetPlainRule(nullptr);
        fs::remove_all(folder);
    }

    std::string Path(const std::string& name) const { return (folder / name).string(); }

    // Runs the runner on a script text with extra arguments and standard input.
    RunResult Run(const std::string& scriptText, std::vector<std::string> args = {},
                  const std::string& input = "") {
        // The first entry stands for the program's name. An empty script text leaves out --script
        // altogether, which the tests for --list and for a folder as script rely on.
        std::vector<std::string> all = {"brickwell", "--headless"};
        if (!scriptText.empty()) {
            std::ofstream(Path("script.json")) << scriptText;
            all.push_back("--script");
            all.push_back(Path("script.json"));
        }
        all.insert(all.end(), args.begin(), args.end());
        // These pointers lead into the strings of `all`, which must not change from here until the
        // parser has read them.
        std::vector<const char*> argv;
        for (auto& a : all) argv.push_back(a.c_str());
        CommandLine options = CommandLine::Parse(int(argv.size()), argv.data());
        // EXPECT is used because gtest's ASSERT cannot return from a function that gives back a
        // value.
        EXPECT_EQ(options.error, "");
        std::istringstream in(input);
        std::ostringstream out, err;
        // SetUp clears this once for each test, but a test may call Run several times, and each
        // run has to count from zero.
        seen = Seen{};
        RunResult result;
        result.code = HeadlessRunner(in, out, err).Run(options, SetupTestGame);
        std::istringstream lines(out.str());
        // Each line of output has to parse as JSON on its own, so stray text on the output would
        // not go unnoticed.
        for (std::string line; std::getline(lines, line);) result.lines.push_back(Json::parse(line));
        result.errors = err.str();
        return result;
    }

    fs::path folder;
};

// Rows are found by pitch, which counts bytes and may include padding, and only the pixel's own
// bytes are copied, so 3-byte and 4-byte pictures both work. The coordinates are not checked and
// must lie inside the picture.
Color PixelOf(SDL_Surface* s, int x, int y) {
    Uint32 p = 0;
    SDL_LockSurface(s);
    auto* row = static_cast<Uint8*>(s->pixels) + y * s->pitch;
    std::memcpy(&p, row + x * s->format->BytesPerPixel, s->format->BytesPerPixel);
    SDL_UnlockSurface(s);
    Uint8 r, g, b;
    SDL_GetRGB(p, s->format, &r, &g, &b);
    return {r / 255.f, g / 255.f, b / 255.f};
}

// The allowance of 0.02 is about five steps of a 0 to 255 channel, room for rounding but far less
// than the gaps between the test colours.
void ExpectNear(Color got, Color want, const std::string& where) {
    EXPECT_NEAR(got.r, want.r, 0.02) << where;
    EXPECT_NEAR(got.g, want.g, 0.02) << where;
    EXPECT_NEAR(got.b, want.b, 0.02) << where;
}

TEST_F(HeadlessRunnerTest, ScreenshotWritesThePictureOfTheScene) {
    std::string shot = Path("menu.png");
    RunResult r = Run(R"({"frames": 3, "events": [{"frame": 2, "screenshot": ")" + shot + R"("}]})");
    ASSERT_EQ(r.code, 0) << r.errors;
    SDL_Surface* picture = IMG_Load(shot.c_str());
    ASSERT_NE(picture, nullptr) << IMG_GetError();
    EXPECT_EQ(picture->w, 540);
    EXPECT_EQ(picture->h, 960);
    ExpectNear(PixelOf(picture, 5, 5), MENU_BACKGROUND, "background");
    // The middle of 540x960, where goBtn sits at {0, 0}.
    ExpectNear(PixelOf(picture, 270, 480), BUTTON_COLOR, "the button in the middle");
    // The title's letters are there, in its colour, in the upper part only.
    int titlePixels = 0;
    // Every second pixel each way is enough to find the letters and reads a quarter of the
    // picture.
    for (int y = 0; y < picture->h; y += 2)
        for (int x = 0; x < picture->w; x += 2) {
            Color c = PixelOf(picture, x, y);
            // Red and blue are enough to tell the title from the rest. The button's red (0.88) is
            // close to the title's (0.94), but its blue is 0.13 against 0.25, well outside the
            // 0.05 allowed.
            if (std::abs(c.r - TITLE_COLOR.r) < 0.05f && std::abs(c.b - TITLE_COLOR.b) < 0.05f) {
                ++titlePixels;
                EXPECT_LT(y, 300);
            }
        }
    // Without this the loop would also pass on a picture with no title at all.
    EXPECT_GT(titlePixels, 100);
    SDL_FreeSurface(picture);
}

TEST_F(HeadlessRunnerTest, SceneAndWindowSizeShapeThePicture) {
    std::string shot = Path("other.png");
    RunResult r = Run(R"({"scene": 1, "events": [{"frame": 1, "screenshot": ")" + shot + R"("}]})",
                      {"--window", "120x200"});
    ASSERT_EQ(r.code, 0) << r.errors;
    SDL_Surface* picture = IMG_Load(shot.c_str());
    ASSERT_NE(picture, nullptr) << IMG_GetError();
    EXPECT_EQ(picture->w, 120);
    EXPECT_EQ(picture->h, 200);
    ExpectNear(PixelOf(picture, 60, 100), OTHER_BACKGROUND, "scene 1");
    SDL_FreeSurface(picture);
    // The script asks for no snapshots, so the closing line is the only one.
    ASSERT_EQ(r.lines.size(), 1u);
    EXPECT_EQ(r.lines[0]["scene"], 1);
}

TEST_F(HeadlessRunnerTest, BadScriptsStopBeforeRunningAndNameTheProblem) {
    struct Case {
        std::string script;
        std::string named;
    };
    // The cases cover unknown fields, an unknown key, a missing or out-of-range value, two actions
    // in one event, a snapshot past the last frame (9 of 5), a pref that is a list, a scene that
    // is not registered, and text that is not a JSON object. The second text is what the message
    // has to mention.
    const Case cases[] = {
        {R"({"frames": 5, "speed": 2})", "\"speed\""},
        {R"({"events": [{"frame": 1, "tap": "goBtn", "finger": 2}]})", "\"finger\""},
        {R"({"events": [{"frame": 1, "key": "Banana", "down": true}]})", "Banana"},
        {R"({"events": [{"frame": 1, "key": "Left"}]})", "\"down\""},
        {R"({"events": [{"frame": 0, "tap": "goBtn"}]})", "\"frame\""},
        {R"({"events": [{"frame": 2, "tap": "goBtn", "press": "goBtn"}]})", "\"press\""},
        {R"({"frames": 5, "snapshots": [3, 9]})", "frame 9"},
        {R"({"prefs": {"coins": [1, 2]}})", "coins"},
        {R"({"seed": -1})", "\"seed\""},
        {R"({"scene": 7})", "no scene 7"},
        {R"({"frames": 5,)", "not JSON"},
        {R"([1, 2])", "object"},
    };
    for (const Case& c : cases) {
        RunResult r = Run(c.script);
        EXPECT_EQ(r.code, 2) << c.script;
        EXPECT_NE(r.errors.find(c.named), std::string::npos) << c.script << " -> " << r.errors;
        // No line at all, not even the closing one, shows that the game did not start.
        EXPECT_TRUE(r.lines.empty()) << c.script;
    }
}

TEST_F(HeadlessRunnerTest, FingersFailLoudlyWhenNoUsableObjectHasTheName) {
    struct Case {
        std::string event;
        std::string said;
    };
    // These separate a name that is not found from one that is found but hidden, covered or
    // switched off. "Other/goBtn" fails because the path in front of the name has to match too,
    // and the release fails because no press came before it.
    const Case cases[] = {
        {R"({"frame": 2, "tap": "noSuchBtn"})", "no object is named \"noSuchBtn\""},
        {R"({"frame": 2, "tap": "hiddenBtn"})", "none is visible and interactable"},
        {R"({"frame": 2, "tap": "coveredBtn"})", "none is visible and interactable"},
        {R"({"frame": 2, "press": "offBtn"})", "none is visible and interactable"},
        {R"({"frame": 2, "tap": "Other/goBtn"})", "no object is named"},
        {R"({"frame": 2, "release": "goBtn"})", "nothing was pressed"},
    };
    for (const Case& c : cases) {
        // Snapshots on both sides of the failing frame 2 show where the run stops: frame 1 is
        // reported, while frame 3 and the closing line are not.
        RunResult r = Run(R"({"frames": 4, "snapshots": [1, 3], "events": [)" + c.event + "]}");
        EXPECT_EQ(r.code, 1) << c.event;
        EXPECT_NE(r.errors.find(c.said), std::string::npos) << c.event << " -> " << r.errors;
        EXPECT_NE(r.errors.find("frame 2"), std::string::npos) << r.errors;
        // What ran before the failure is still reported; nothing after it.
        ASSERT_EQ(r.lines.size(), 1u) << c.event;
        EXPECT_EQ(r.lines[0]["frame"], 1);
    }
    // The message tells what a finger could use instead.
    RunResult r = Run(R"({"events": [{"frame": 1, "tap": "nope"}]})");
    EXPECT_NE(r.errors.find("tappable now: goBtn"), std::string::npos) << r.errors;
}

TEST_F(HeadlessRunnerTest, FingersWorkLikeATouchOnTheNamedObject) {
    RunResult r = Run(R"({"frames": 6, "snapshots": [1, 2, 3, 4, 5], "events": [
        {"frame": 2, "tap": "Canvas/goBtn"},
        {"frame": 4, "press": "goBtn"},
        {"frame": 5, "release": "goBtn"}]})");
    ASSERT_EQ(r.code, 0) << r.errors;
    // Five snapshots and the closing line.
    ASSERT_EQ(r.lines.size(), 6u);
    // Entry i belongs to frame i + 1. The tap at frame 2 presses, releases and clicks within that
    // one frame; the press at frame 4 raises only the presses, and the release at frame 5 adds
    // both the release and the click.
    const int clicks[] = {0, 1, 1, 1, 2};
    const int presses[] = {0, 1, 1, 2, 2};
    const int releases[] = {0, 1, 1, 1, 2};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(r.lines[size_t(i)]["clicks"], clicks[i]) << "frame " << i + 1;
        EXPECT_EQ(r.lines[size_t(i)]["presses"], presses[i]) << "frame " << i + 1;
        EXPECT_EQ(r.lines[size_t(i)]["releases"], releases[i]) << "frame " << i + 1;
    }
    // Each click's sound shows in the snapshot of its frame, and only there.
    EXPECT_EQ(r.lines[1]["sounds"], Json::array({"beep"}));
    EXPECT_EQ(r.lines[2]["sounds"], Json::array());
    EXPECT_EQ(r.lines[4]["sounds"], Json::array({"beep"}));
}

// A long run without snapshots does not keep every sound for its last line: that names the latest
// and says how many came before them.
TEST_F(HeadlessRunnerTest, ALongRunWithoutSnapshotsNamesTheLatestSoundsAndCountsTheRest) {
    // One tap a frame plays one beep a frame, so the log overflows by exactly 76, the number
    // expected in soundsLeftOut.
    const int taps = int(AudioMixer::MAX_PLAYED_LOG) + 76;
    std::string events;
    for (int frame = 1; frame <= taps; ++frame)
        events += (frame > 1 ? ", " : "") + std::string(R"({"frame": )") + std::to_string(frame) + R"(, "tap": "goBtn"})";
    RunResult r = Run(R"({"events": [)" + events + "]}");
    ASSERT_EQ(r.code, 0) << r.errors;
    ASSERT_EQ(r.lines.size(), 1u);
    // The clicks are counted apart from the sound log, so this shows that each tap arrived even
    // though the log dropped some of the beeps.
    EXPECT_EQ(r.lines[0]["clicks"], taps);
    EXPECT_EQ(r.lines[0]["sounds"], Json(std::vector<std::string>(AudioMixer::MAX_PLAYED_LOG, "beep")));
    EXPECT_EQ(r.lines[0]["soundsLeftOut"], 76);

    // A run with fewer sounds names them all, and has nothing to count.
    r = Run(R"({"frames": 3, "events": [{"frame": 2, "tap": "goBtn"}]})");
    ASSERT_EQ(r.code, 0) << r.errors;
    EXPECT_EQ(r.lines.back()["sounds"], Json::array({"beep"}));
    EXPECT_FALSE(r.lines.back().contains("soundsLeftOut"));
}

TEST_F(HeadlessRunnerTest, SnapshotsComeAfterTheirFrameAndEventsBeforeIt) {
    // The snapshots and the events are listed out of order on purpose: the lines must come out as
    // 2, 3, 5, and the pause written last still belongs to frame 3.
    RunResult r = Run(R"({"frames": 8, "snapshots": [5, 2, 3], "events": [
        {"frame": 3, "key": "Space", "down": true},
        {"frame": 4, "key": "Space", "down": false},
        {"frame": 6, "key": "Space", "down": true},
        {"frame": 3, "appPause": true}]})");
    ASSERT_EQ(r.code, 0) << r.errors;
    ASSERT_EQ(r.lines.size(), 4u);
    EXPECT_EQ(r.lines[0]["frame"], 2);
    EXPECT_EQ(r.lines[1]["frame"], 3);
    EXPECT_EQ(r.lines[2]["frame"], 5);
    // A key that goes down at frame 3 is seen by frame 3's ticks.
    EXPECT_EQ(r.lines[0]["spaceDownFrames"], Json::array());
    EXPECT_EQ(r.lines[1]["spaceDownFrames"], Json::array({3}));
    EXPECT_EQ(r.lines[1]["pauses"], Json::array({true}));
    // The final line closes the run at its last frame.
    const Json& last = r.lines[3];
    EXPECT_EQ(last["frame"], 8);
    EXPECT_EQ(last["end"], true);
    EXPECT_EQ(last["scene"], 0);
    // Space stays down from frame 6 to the end at 8 and is still noted once.
    EXPECT_EQ(last["spaceDownFrames"], Json::array({3, 6}));
    for (const Json& line : r.lines)
        for (const char* field : {"frame", "scene", "sounds", "dialogs", "texts", "prefs"})
            EXPECT_TRUE(line.contains(field)) << field;
    // The title is the one text on screen; the buttons carry none.
    EXPECT_EQ(last["texts"], Json::array({"MENU"}));
}

TEST_F(HeadlessRunnerTest, SameScriptSameOutputOnAManualClock) {
    std::string script = R"({"seed": 42, "frames": 60, "snapshots": [1, 60]})";
    RunResult a = Run(script);
    RunResult b = Run(script);
    ASSERT_EQ(a.code, 0) << a.errors;
    ASSERT_EQ(a.lines.size(), 3u);
    // Compares whole lines, so the random numbers and the clock have to agree as well as the
    // counts.
    EXPECT_EQ(a.lines, b.lines);
    double start = a.lines[0]["clock"].get<double>();
    // From frame 1 to frame 60 the clock moves 59 steps of a sixtieth of a second, however long
    // the run really takes.
    EXPECT_NEAR(a.lines[1]["clock"].get<double>() - start, 59.0 / 60.0, 1e-6);
    // The snapshot follows its frame, so at frame 1 the clock has already moved one step from its
    // start.
    EXPECT_NEAR(start, HeadlessBackend::START_CLOCK + 1.0 / 60.0, 1e-6);
    // Another seed, other numbers; the command line's seed wins over the script's.
    RunResult c = Run(R"({"seed": 43, "frames": 60, "snapshots": [1, 60]})");
    EXPECT_NE(c.lines[0]["random"], a.lines[0]["random"]);
    RunResult d = Run(R"({"seed": 43, "frames": 60, "snapshots": [1, 60]})", {"--seed", "42"});
    EXPECT_EQ(d.lines[0]["random"], a.lines[0]["random"]);
}

TEST_F(HeadlessRunnerTest, PrefsAreSeededIntoTheirOwnKindsAndReportedDecoded) {
    std::string dir = Path("store");
    // The values pick the kinds: whole numbers that fit an int, numbers that do not, a fraction,
    // texts and a bool, with and without the "plain_" prefix that the rule looks for.
    RunResult r = Run(R"({"prefsDir": ")" + dir + R"(", "frames": 1, "prefs": {
        "coins": 7, "plain_count": 5, "name": "Ann", "plain_name": "Bo",
        "sound_on": true, "plain_ratio": 0.1, "best_time": 5000000000}})");
    ASSERT_EQ(r.code, 0) << r.errors;
    const Json& prefs = r.lines.back()["prefs"];
    EXPECT_EQ(prefs["coins"], 7);
    EXPECT_EQ(prefs["plain_count"], 5);
    EXPECT_EQ(prefs["name"], "Ann");
    // A bool is kept as an int, so true is reported as 1.
    EXPECT_EQ(prefs["sound_on"], 1);
    // 5000000000 is above the largest 32-bit int, 2147483647, so it is kept and reported as text;
    // GetLong below still reads it as a number.
    EXPECT_EQ(prefs["best_time"], "5000000000");

    // The records were saved in the folder given, each in its own kind and value form.
    PrefStore::Reset();
    ASSERT_EQ(PrefStore::Open(dir), PrefStore::LoadResult::Loaded);
    struct Kind {
        const char* key;
        bool isProtected, isInt;
    };
    // Keys starting with "plain_" are expected unprotected and the others protected, while isInt
    // follows the value: 7, 5 and true are ints, but texts, 0.1 and the large number are not.
    for (Kind k : {Kind{"coins", true, true}, Kind{"plain_count", false, true}, Kind{"name", true, false},
                   Kind{"plain_name", false, false}, Kind{"sound_on", true, true},
                   Kind{"plain_ratio", false, false}, Kind{"best_time", true, false}}) {
        ASSERT_TRUE(PrefStore::Entries().count(k.key)) << k.key;
        EXPECT_EQ(PrefStore::Entries().at(k.key).isProtected, k.isProtected) << k.key;
        EXPECT_EQ(PrefStore::Entries().at(k.key).isInt, k.isInt) << k.key;
    }
    EXPECT_EQ(PrefStore::GetDouble("plain_ratio"), 0.1);
    EXPECT_EQ(PrefStore::GetLong("best_time"), 5000000000);
    EXPECT_TRUE(PrefStore::GetBool("sound_on", false));
    // The fixture's TearDown does not reset the store, so it is done here before the folder is
    // removed.
    PrefStore::Reset();
}

TEST_F(HeadlessRunnerTest, ListNamesWhatAFingerCanUse) {
    RunResult r = Run("", {"--list", "2"});
    ASSERT_EQ(r.code, 0) << r.errors;
    // The listing made at frame 2 and the closing line.
    ASSERT_EQ(r.lines.size(), 2u);
    EXPECT_EQ(r.lines[0]["frame"], 2);
    // The other three buttons are hidden, covered or switched off, so goBtn is the whole list.
    EXPECT_EQ(r.lines[0]["tappable"], Json::array({"goBtn"}));
    EXPECT_EQ(r.lines[1]["end"], true);
}

// Input nested deeper than anything walks safely, and a script that is no file: refused in words
// before anything runs (a script) or answered with an error line and the run goes on (a line).
TEST_F(HeadlessRunnerTest, DeepInputAndScriptsThatAreNoFileAreRefusedInWords) {
    // 70000 levels, far beyond the 64 allowed, so the refusal has to come while the text is read
    // and not after a tree has been built and walked.
    const std::string deep = std::string(70000, '[') + std::string(70000, ']');
    RunResult r = Run(R"({"frames": 5, "events": [{"frame": 1, "key": )" + deep + R"(, "down": true}]})");
    EXPECT_EQ(r.code, 2);
    // The message printed on failure is cut short, as it could otherwise repeat the huge input.
    EXPECT_NE(r.errors.find("more than 64 deep"), std::string::npos) << r.errors.substr(0, 300);
    EXPECT_TRUE(r.lines.empty());

    fs::create_directories(Path("a folder"));
    r = Run("", {"--script", Path("a folder")});
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.errors.find("is not a regular file (a folder)"), std::string::npos) << r.errors;

    r = Run(R"({"seed": 3})", {"--interactive"}, "{\"key\": " + deep + "}\n{\"step\": 1}\n");
    ASSERT_EQ(r.code, 0) << r.errors.substr(0, 300);
    // An error for the deep line, a snapshot for the step and the closing line. The step lands on
    // frame 1, so the refused line moved nothing.
    ASSERT_EQ(r.lines.size(), 3u);
    EXPECT_NE(r.lines[0]["error"].get<std::string>().find("line 1: not JSON: it nests arrays and objects more than 64 deep"),
              std::string::npos);
    EXPECT_EQ(r.lines[1]["frame"], 1);
}

TEST_F(HeadlessRunnerTest, InteractiveAnswersEveryLineAndGoesOnAfterErrors) {
    std::string input =
        "{\"step\": 2}\n"
        "this is not json\n"
        "{\"tap\": \"goBtn\"}\n"
        "\n"
        "{\"step\": 1}\n"
        "{\"tap\": \"noSuchBtn\"}\n"
        "{\"frame\": 9, \"tap\": \"goBtn\"}\n"
        "{\"step\": -3}\n"
        "{\"step\": 1, \"fast\": true}\n"
        "{\"key\": \"Space\", \"down\": true}\n"
        "{\"snapshot\": true}\n"
        "{\"step\": 1}\n"
        "{\"list\": true}\n";
    RunResult r = Run(R"({"seed": 3, "events": [{"frame": 1, "tap": "goBtn"}]})", {"--interactive"}, input);
    ASSERT_EQ(r.code, 0) << r.errors;
    // Thirteen input lines, one of them blank and left unanswered, give twelve answers, and the
    // closing line makes thirteen.
    ASSERT_EQ(r.lines.size(), 13u);
    // The script's events ran first: one click at frame 1, then two steps.
    EXPECT_EQ(r.lines[0]["frame"], 3);
    EXPECT_EQ(r.lines[0]["clicks"], 1);
    EXPECT_NE(r.lines[1]["error"].get<std::string>().find("line 2"), std::string::npos);
    // A tap is acknowledged at once, but its click shows only after the next step, in the line for
    // frame 4.
    EXPECT_EQ(r.lines[2]["ok"], true);
    EXPECT_EQ(r.lines[3]["frame"], 4);
    EXPECT_EQ(r.lines[3]["clicks"], 2);
    EXPECT_NE(r.lines[4]["error"].get<std::string>().find("noSuchBtn"), std::string::npos);
    // A request acts now, so an event that names a frame is refused here although scripts need
    // one.
    EXPECT_NE(r.lines[5]["error"].get<std::string>().find("\"frame\""), std::string::npos);
    EXPECT_NE(r.lines[6]["error"].get<std::string>().find("\"step\""), std::string::npos);
    EXPECT_NE(r.lines[7]["error"].get<std::string>().find("\"fast\""), std::string::npos);
    EXPECT_EQ(r.lines[8]["ok"], true);
    // A snapshot at once: the key is applied but its frame has not run yet.
    EXPECT_EQ(r.lines[9]["frame"], 4);
    EXPECT_EQ(r.lines[9]["spaceDownFrames"], Json::array());
    EXPECT_EQ(r.lines[10]["spaceDownFrames"], Json::array({5}));
    EXPECT_EQ(r.lines[11]["tappable"], Json::array({"goBtn"}));
    EXPECT_EQ(r.lines[12]["end"], true);
    // One frame for the script's event, then steps of 2, 1 and 1 make 5; the refused requests, the
    // snapshot and the list advance nothing.
    EXPECT_EQ(r.lines[12]["frame"], 5);
}

TEST(CommandLineTest, ReadsOptionsAndRefusesWhatItDoesNotKnow) {
    struct Case {
        std::vector<const char*> args;
        std::string error;  // part of the message; empty when the line is fine
    };
    // Besides unknown options and missing or malformed values, the cases show that --list may
    // stand without a number, that a window side can be too small (0) or too large (99999), and
    // that --script is refused without --headless.
    const Case cases[] = {
        {{"--headless", "--script", "s.json", "--seed", "9", "--window", "300x400", "--list", "12"}, ""},
        {{"--headless", "--interactive", "--list"}, ""},
        {{"--version"}, ""},
        {{"--fast"}, "'--fast'"},
        {{"--seed", "x"}, "--seed"},
        {{"--seed"}, "--seed"},
        {{"--window", "300"}, "--window"},
        {{"--window", "0x400"}, "--window"},
        {{"--window", "300x99999"}, "--window"},
        {{"--script", "s.json"}, "--headless"},
        {{"--headless", "--script"}, "--script"},
    };
    for (const Case& c : cases) {
        // The parser expects the program's name first, as main receives it.
        std::vector<const char*> argv = {"brickwell"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        CommandLine options = CommandLine::Parse(int(argv.size()), argv.data());
        // Needs its own branch, as a search for an empty text succeeds in any message and would
        // let an unexpected error pass.
        if (c.error.empty())
            EXPECT_EQ(options.error, "") << c.args[0];
        else
            EXPECT_NE(options.error.find(c.error), std::string::npos) << c.args[0] << " -> " << options.error;
    }
    // The table shows only that such a line is accepted; this checks that each value lands in its
    // own field.
    const char* argv[] = {"brickwell", "--headless", "--script", "s.json", "--seed",
                          "9",         "--window",   "300x400",  "--list", "12"};
    CommandLine o = CommandLine::Parse(10, argv);
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.script, "s.json");
    EXPECT_EQ(o.seed, 9u);
    EXPECT_EQ(o.windowWidth, 300);
    EXPECT_EQ(o.windowHeight, 400);
    EXPECT_TRUE(o.list);
    EXPECT_EQ(o.listFrame, 12);
}

}  // namespace
