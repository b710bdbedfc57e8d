#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <limits>
#include <filesystem>
#include <string>

#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/Engine.h"
#include "engine/FrameSource.h"
#include "engine/Time.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Input.h"
#include "engine/PrefStore.h"
#include "engine/Routine.h"
#include "engine/SceneManager.h"
#include "engine/Text.h"
#include "engine/Texture.h"
#include "platform/SdlBackend.h"

namespace {

struct Seen {
    int spaceDowns = 0;
    int clicks = 0;
    std::vector<bool> pauses;
    bool quitHandlerRan = false;
} seen;

class Recorder : public Behaviour {
public:
    void OnFrame() override {
        if (Input::GetKeyDown(KeyCode::Space)) ++seen.spaceDowns;
    }
    void OnAppPause(bool paused) override { seen.pauses.push_back(paused); }
};

Image* panel = nullptr;
Image* galleryPicture = nullptr;

// A still screen: a background and one button in the middle of a 540x960 window.
void BuildStill() {
    auto* root = GameObject::Create("Canvas");
    root->transform.Stretch();
    root->AddComponent<Canvas>();
    root->AddComponent<Image>()->color = Color::Hex(0x203040);
    root->AddComponent<Recorder>();
    auto* button = GameObject::Create("btn", root);
    button->transform.SetSize({200, 100});
    panel = button->AddComponent<Image>();
    button->AddComponent<Button>()->onClick.Add([] { ++seen.clicks; });
}

// Another screen: three pictures of its own, drawn at twice their size.
void BuildGallery() {
    auto* root = GameObject::Create("Canvas");
    root->transform.Stretch();
    root->AddComponent<Canvas>();
    for (int i = 0; i < 3; ++i) {
        auto texture = std::make_shared<Texture>("picture", 8, 8);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) texture->SetPixel(x, y, Color(float(i) / 3, float(x) / 8, float(y) / 8));
        auto* picture = GameObject::Create("picture", root);
        picture->transform.SetSize({16, 16});
        picture->transform.anchoredPosition = {float(40 * i), 0};
        galleryPicture = picture->AddComponent<Image>();
        galleryPicture->sprite = Sprite::Whole(texture);
    }
}

// The window backend on SDL's dummy video driver, with the still scene loaded.
class SdlBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        seen = Seen{};
        Engine::Reset();
        SceneManager::Register(0, "Still", BuildStill);
        SceneManager::Register(1, "Gallery", BuildGallery);
        std::string problem;
        ASSERT_EQ(backend.Start(540, 960, problem), SdlBackend::StartResult::Started) << problem;
        // The loop's pace is the test's subject, not the machine's: it runs on a manual clock.
        backend.UseManualClock();
        Engine::SetQuitHandler([] { seen.quitHandlerRan = true; });
        SceneManager::LoadSceneNow(0);
    }
    void TearDown() override { Engine::Reset(); }

    static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    static SDL_Event Key(Uint32 type, SDL_Keycode key, int repeat) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = key;
        e.key.repeat = Uint8(repeat);
        return e;
    }
    static SDL_Event Window(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        return e;
    }
    static SDL_Event Mouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        return e;
    }

    SdlBackend backend;
};

TEST_F(SdlBackendTest, AStillScreenIsPresentedOnceAndEveryChangeIsPresented) {
    backend.RunFrames(12);
    EXPECT_EQ(backend.FramesRun(), 12);
    EXPECT_EQ(backend.FramesDrawn(), 1);

    panel->color = Color(1, 0, 0);
    backend.RunFrames(6);
    EXPECT_EQ(backend.FramesDrawn(), 2);

    // Uncovering the window needs a new picture even though nothing changed, and so does a
    // renderer that lost its textures.
    Push(Window(SDL_WINDOWEVENT_EXPOSED));
    backend.RunFrames(6);
    EXPECT_EQ(backend.FramesDrawn(), 3);
    SDL_Event reset{};
    reset.type = SDL_RENDER_TARGETS_RESET;
    Push(reset);
    backend.RunFrames(6);
    EXPECT_EQ(backend.FramesDrawn(), 4);
}

// What was made to draw one screen is let go when another takes its place, before the other's own
// pictures are made, so the two never take memory at once.
TEST_F(SdlBackendTest, AnotherSceneLetsGoOfWhatTheLastOneDrew) {
    // Each screen is drawn for a few frames, one of its pictures fading in.
    const auto show = [&](int scene, Image*& fading) {
        SceneManager::LoadSceneNow(scene);
        for (int i = 0; i < 6; ++i) {
            fading->color = Color(1, 1, 1, 0.5f + 0.1f * float(i));
            backend.RunFrames(1);
        }
    };
    show(1, galleryPicture);
    const int gallery = backend.KeptPictures();
    EXPECT_GE(gallery, 3);
    show(0, panel);
    EXPECT_EQ(backend.KeptPictures(), 0) << "the still screen draws no picture";
    show(1, galleryPicture);
    EXPECT_EQ(backend.KeptPictures(), gallery);
}

// A still screen with nothing due lets the loop rest between inputs (a few frames a second
// instead of sixty); a key wakes it at once, and a screen that moves keeps it at the frame rate.
TEST_F(SdlBackendTest, AStillScreenRestsUntilInputAndAMovingOneDoesNot) {
    backend.RunFor(1.0);
    EXPECT_LT(backend.FramesRun(), 25) << "a second of a still screen";

    long before = backend.FramesRun();
    Push(Key(SDL_KEYDOWN, SDLK_SPACE, 0));
    backend.RunFor(0.1);
    EXPECT_EQ(seen.spaceDowns, 1) << "the key was read within a tenth of a second";
    EXPECT_GT(backend.FramesRun(), before);

    // Something that asks for every frame (as a falling piece does) keeps the pace.
    class Awake : public Behaviour {
        void OnFrame() override { Engine::StayAwake(); }
    };
    SceneManager::Find("Canvas")->AddComponent<Awake>();
    before = backend.FramesRun();
    backend.RunFor(0.5);
    EXPECT_EQ(backend.FramesRun() - before, 30) << "half a second at sixty frames a second";
}

// Keys that come while the next frame of the usual pace is due (a key's press and its release
// a few milliseconds apart, as a quick tap sends them) are taken in that frame, as ever, and do
// not wake the loop before it: it sleeps once between frames. A resting loop still wakes for them.
TEST_F(SdlBackendTest, KeysBetweenFramesOfTheUsualPaceAreTakenInTheNextFrameWithoutAWake) {
    class Awake : public Behaviour {
        void OnFrame() override { Engine::StayAwake(); }
    };
    struct Taken : public Behaviour {
        std::vector<long> downs, ups;
        void OnFrame() override {
            if (Input::GetKeyDown(KeyCode::Space)) downs.push_back(frame);
            if (Input::GetKeyUp(KeyCode::Space)) ups.push_back(frame);
            ++frame;
        }
        long frame = 0;
    };
    GameObject* canvas = SceneManager::Find("Canvas");
    auto* awake = canvas->AddComponent<Awake>();
    backend.RunFrames(2);
    auto* taken = canvas->AddComponent<Taken>();
    backend.RunFrames(1);
    // Ten taps, each pressed 4 ms into a frame's wait and let go 6 ms later.
    const double from = backend.ClockSeconds();
    for (int i = 0; i < 10; ++i) {
        const double at = from + (3 * i + 0.25) / 60.0;
        backend.PushAt(at, Key(SDL_KEYDOWN, SDLK_SPACE, 0));
        backend.PushAt(at + 0.006, Key(SDL_KEYUP, SDLK_SPACE, 0));
    }
    const long framesBefore = backend.FramesRun(), sleepsBefore = backend.Sleeps();
    backend.RunFor(0.5);
    const long frames = backend.FramesRun() - framesBefore;
    EXPECT_NEAR(double(frames), 30, 1) << "half a second at sixty frames a second";
    EXPECT_LE(backend.Sleeps() - sleepsBefore, frames + 1) << "one sleep between frames";
    // Each tap's press and release are both read in the frame after them, as before.
    ASSERT_EQ(taken->downs.size(), 10u);
    ASSERT_EQ(taken->ups.size(), 10u);
    for (size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(taken->downs[i], long(3 * i + 1)) << "tap " << i;
        EXPECT_EQ(taken->ups[i], taken->downs[i]) << "tap " << i;
    }

    // A still screen rests, and a key then is answered at once.
    awake->SetComponentEnabled(false);
    backend.RunFor(1.0);
    const double keyAt = backend.ClockSeconds() + 0.3;
    backend.PushAt(keyAt, Key(SDL_KEYDOWN, SDLK_SPACE, 0));
    double answeredAt = -1;
    backend.afterFrame = [&] {
        if (answeredAt < 0 && taken->downs.size() == 11) answeredAt = backend.ClockSeconds();
    };
    backend.RunFor(0.6);
    backend.afterFrame = nullptr;
    EXPECT_NEAR(answeredAt, keyAt, 0.0015) << "the key of a resting loop answered at once";
}

// What nothing in the game reads (a mouse moving over the window without a button down, a held
// key's repeats) lets a resting loop rest on.
TEST_F(SdlBackendTest, AHoveringMouseAndAKeysRepeatsLetAStillScreenRestOn) {
    backend.RunFor(1.0);
    const double from = backend.ClockSeconds();
    for (int i = 1; i <= 40; ++i) {
        SDL_Event hover{};
        hover.type = SDL_MOUSEMOTION;
        hover.motion.x = 100 + i;
        hover.motion.y = 200;
        backend.PushAt(from + 0.05 * i, i % 2 ? hover : Key(SDL_KEYDOWN, SDLK_SPACE, 1));
    }
    const long before = backend.FramesRun();
    backend.RunFor(2.1);
    EXPECT_LT(backend.FramesRun() - before, 8) << "two seconds of a still screen under a moving mouse";
    EXPECT_EQ(seen.spaceDowns, 0);
}

// A long still stretch costs a frame for each thing due, and the game's clock keeps up with the
// wall clock through it: a task timed three seconds ahead comes within a frame of its time, and
// time counted frame by frame (as the ads' retry timer counts it) is the time that went by.
TEST_F(SdlBackendTest, ALongRestKeepsTheGameClockWithTheWallClock) {
    struct Timed : public Behaviour {
        double startedAt = -1, firedAt = -1;
        double counted = 0;
        Routine After(float seconds) {
            co_await Wait(seconds);
            firedAt = Time::time;
        }
        // Started in a frame, as the game starts its tasks.
        void OnActivate() override {
            startedAt = Time::time;
            StartRoutine(After(3.0f));
        }
        void OnFrame() override { counted += Time::unscaledDeltaTime; }
    };
    backend.RunFor(1.0);
    auto* timed = SceneManager::Find("Canvas")->AddComponent<Timed>();
    backend.RunFrames(1);
    const double start = Time::time, countedBefore = timed->counted, clockBefore = backend.ClockSeconds();
    const long before = backend.FramesRun();
    backend.RunFor(10.0);
    EXPECT_LE(backend.FramesRun() - before, 30) << "ten seconds of a still screen";
    // The frame that ends the rest under way covers it.
    backend.RunFrames(1);
    EXPECT_NEAR(Time::time - start, backend.ClockSeconds() - clockBefore, 1.0 / 60) << "game time through the rests";
    EXPECT_NEAR(timed->counted - countedBefore, Time::time - start, 1e-3) << "each frame's time adds up";
    ASSERT_GE(timed->firedAt, 0) << "the timed task ran";
    EXPECT_NEAR(timed->firedAt - timed->startedAt, 3.0, 2.0 / 60) << "on time";
}

// A still screen rests as long as nothing is due, and wakes for each thing that is, in the first
// frame of the usual pace at or after its time: a timed task, a count of the frames' time that
// asked to be looked at then, the font library's let-go of its faces, and what the window's owner
// runs beside the engine (the sound device's close after a silence). Each is set going in a frame,
// by a key, as the game sets them going.
TEST_F(SdlBackendTest, AStillScreenRestsUntilTheNextThingDue) {
    struct Starter : public Behaviour {
        std::function<void()> onKey;
        void OnFrame() override {
            if (Input::GetKeyDown(KeyCode::Space) && onKey) onKey();
        }
    };
    struct Counter : public Behaviour {
        double counted = 0, until = 4.2;
        void OnFrame() override {
            counted += Time::unscaledDeltaTime;
            if (counted < until) Engine::LookAgainIn(until - counted);
        }
    };
    struct Timed : public Behaviour {
        bool fired = false;
        Routine After(float seconds) {
            co_await Wait(seconds);
            fired = true;
        }
    };
    GameObject* canvas = SceneManager::Find("Canvas");
    auto* starter = canvas->AddComponent<Starter>();
    auto* timed = canvas->AddComponent<Timed>();
    auto* words = GameObject::Create("words", canvas);
    words->transform.SetSize({300, 60});
    words->AddComponent<Text>()->text = "Brickwell";
    words->SetActive(false);
    std::vector<double> frames;
    backend.afterFrame = [&] { frames.push_back(backend.ClockSeconds()); };
    backend.RunFor(1.0);
    frames.clear();
    backend.RunFor(60.0);
    EXPECT_LE(frames.size(), 4u) << "a minute of a still screen with nothing due";

    double ownersDue = std::numeric_limits<double>::infinity();
    // Done once its time has come, as the device is once closed.
    backend.secondsUntilDue = [&] {
        const double left = ownersDue - backend.ClockSeconds();
        return left > 0 ? left : std::numeric_limits<double>::infinity();
    };
    struct Case {
        const char* what;
        double after;  // seconds from the key's frame
        std::function<void()> start;
        std::function<bool()> done;
    };
    Counter* counter = nullptr;
    const Case cases[] = {
        {"a timed task", 3.0, [&] { timed->StartRoutine(timed->After(3.0f)); }, [&] { return timed->fired; }},
        {"time counted frame by frame", 4.2, [&] { counter = canvas->AddComponent<Counter>(); },
         [&] { return counter->counted >= counter->until; }},
        {"the font library's let-go", FontLibrary::IDLE_SECONDS, [&] { words->SetActive(true); },
         [&] { return !backend.FontsLoaded(); }},
        {"the owner's", 7.3, [&] { ownersDue = backend.ClockSeconds() + 7.3; }, [&] {
             return backend.ClockSeconds() >= ownersDue;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        double keyFrame = -1;
        starter->onKey = [&] {
            keyFrame = backend.ClockSeconds();
            c.start();
        };
        backend.PushAt(backend.ClockSeconds() + 0.5, Key(SDL_KEYDOWN, SDLK_SPACE, 0));
        backend.PushAt(backend.ClockSeconds() + 0.6, Key(SDL_KEYUP, SDLK_SPACE, 0));
        frames.clear();
        double doneAt = -1;
        backend.afterFrame = [&] {
            frames.push_back(backend.ClockSeconds());
            if (doneAt < 0 && keyFrame >= 0 && c.done()) doneAt = backend.ClockSeconds();
        };
        backend.RunFor(c.after + 5.0);
        ASSERT_GE(keyFrame, 0);
        ASSERT_GE(doneAt, 0) << "never done";
        EXPECT_GE(doneAt - keyFrame, c.after - 1e-3) << "not before its time";
        EXPECT_LE(doneAt - keyFrame, c.after + 1.5 / 60) << "in the first frame at its time";
        const auto between = std::count_if(frames.begin(), frames.end(),
                                           [&](double at) { return at > keyFrame + 0.2 && at < doneAt; });
        EXPECT_LE(between, 2) << "the screen rested until then";
        EXPECT_LE(frames.size(), 40u) << "and after";
    }
}

// The colour the window shows at a point (its own surface, as the screen gets it).
Uint32 Shown(SDL_Window* window, int x, int y) {
    SDL_Surface* s = SDL_GetWindowSurface(window);
    Uint32 p = static_cast<Uint32*>(s->pixels)[y * (s->pitch / 4) + x];
    Uint8 r, g, b;
    SDL_GetRGB(p, s->format, &r, &g, &b);
    return Uint32(r) << 16 | Uint32(g) << 8 | b;
}

TEST_F(SdlBackendTest, TheWindowShowsEachChangeAndKeepsTheRest) {
    backend.RunFrames(2);
    EXPECT_EQ(Shown(backend.Window(), 270, 480), 0xFFFFFFu) << "the white button";
    EXPECT_EQ(Shown(backend.Window(), 10, 10), 0x203040u) << "the background";
    panel->color = Color(1, 0, 0);
    backend.RunFrames(2);
    EXPECT_EQ(Shown(backend.Window(), 270, 480), 0xFF0000u);
    EXPECT_EQ(Shown(backend.Window(), 10, 10), 0x203040u) << "kept from the frame before";
    // A new size is a new surface, drawn whole.
    SDL_SetWindowSize(backend.Window(), 600, 800);
    backend.RunFrames(2);
    SDL_Surface* s = SDL_GetWindowSurface(backend.Window());
    ASSERT_EQ(s->w, 600);
    EXPECT_EQ(Shown(backend.Window(), 300, 400), 0xFF0000u);
    EXPECT_EQ(Shown(backend.Window(), 590, 790), 0x203040u);
}

TEST_F(SdlBackendTest, KeysPointersAndFocusReachTheGame) {
    Push(Key(SDL_KEYDOWN, SDLK_SPACE, 0));
    Push(Key(SDL_KEYDOWN, SDLK_SPACE, 1));
    backend.RunFrames(2);
    Push(Key(SDL_KEYDOWN, SDLK_SPACE, 1));
    Push(Key(SDL_KEYUP, SDLK_SPACE, 0));
    backend.RunFrames(2);
    EXPECT_EQ(seen.spaceDowns, 1) << "key repeats are not presses";

    Push(Mouse(SDL_MOUSEBUTTONDOWN, 270, 480));
    Push(Mouse(SDL_MOUSEBUTTONUP, 270, 480));
    Push(Mouse(SDL_MOUSEBUTTONDOWN, 10, 10));
    Push(Mouse(SDL_MOUSEBUTTONUP, 10, 10));
    backend.RunFrames(2);
    EXPECT_EQ(seen.clicks, 1);

    Push(Window(SDL_WINDOWEVENT_FOCUS_LOST));
    Push(Window(SDL_WINDOWEVENT_MINIMIZED));
    backend.RunFrames(1);
    Push(Window(SDL_WINDOWEVENT_RESTORED));
    backend.RunFrames(1);
    Push(Window(SDL_WINDOWEVENT_FOCUS_GAINED));
    backend.RunFrames(1);
    EXPECT_EQ(seen.pauses, (std::vector<bool>{true, false}));
}

TEST_F(SdlBackendTest, AResizedWindowResizesTheScreenAndIsRedrawn) {
    backend.RunFrames(2);
    long drawn = backend.FramesDrawn();
    SDL_SetWindowSize(backend.Window(), 600, 800);
    backend.RunFrames(2);
    EXPECT_EQ(Engine::ScreenSize(), Vector2(600, 800));
    EXPECT_EQ(backend.FramesDrawn(), drawn + 1);
    // A click lands where the button now is: the middle of the new size.
    Push(Mouse(SDL_MOUSEBUTTONDOWN, 300, 400));
    Push(Mouse(SDL_MOUSEBUTTONUP, 300, 400));
    backend.RunFrames(2);
    EXPECT_EQ(seen.clicks, 1);
}

TEST_F(SdlBackendTest, ClosingTheWindowRunsTheQuitHandlerAndEndsTheLoop) {
    backend.RunFrames(2);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);
    backend.Run();
    EXPECT_TRUE(seen.quitHandlerRan);
    EXPECT_TRUE(backend.Closing());
}

// The display can go away under a running game: Xlib then ends the program with exit() from
// inside the loop (Ctrl+C on xvfb-run stops its display server along with the game, and the
// server may go first). The quit handler still runs on the way out, so a change the player made
// since the last save is saved as at a normal quit.
TEST_F(SdlBackendTest, TheProgramEndedFromInsideTheLoopStillRunsTheQuitHandler) {
    namespace fs = std::filesystem;
    // The child runs the test again from its start rather than a copy of this process taken
    // with SDL's threads stopped at any point; it finds the store where the parent put it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const char* given = std::getenv("BRICKWELL_EXIT_TEST_STORE");
    const fs::path folder =
        given ? fs::path(given) : fs::temp_directory_path() / ("brickwell-exit-" + std::to_string(::getpid()));
    if (!given) {
        fs::remove_all(folder);
        ::setenv("BRICKWELL_EXIT_TEST_STORE", folder.c_str(), 1);
    }
    class DisplayGoesAway : public Behaviour {
    public:
        void OnFrame() override {
            Engine::StayAwake();
            if (++frames == 3) PrefStore::SetInt("sound_enabled", 0);  // not saved yet
            if (frames == 5) std::exit(1);
        }
        int frames = 0;
    };
    EXPECT_EXIT(
        {
            PrefStore::Open(folder.string());
            Engine::SetQuitHandler([] { PrefStore::Save(); });
            SceneManager::Find("Canvas")->AddComponent<DisplayGoesAway>();
            backend.Run();
        },
        ::testing::ExitedWithCode(1), "");
    PrefStore::Reset();
    PrefStore::Open(folder.string());
    EXPECT_EQ(PrefStore::GetInt("sound_enabled", 1), 0) << "the change was saved on the way out";
    PrefStore::Reset();
    ::unsetenv("BRICKWELL_EXIT_TEST_STORE");
    fs::remove_all(folder);
}

}  // namespace

namespace {

// A replay's pacing: two recorded frames, of their own length, for every frame shown.
class TwoFramesAShow : public FrameSource {
public:
    int FramesPerShown() override { return 2; }
    float NextFrameSeconds() override { return 0.004f * float(++given); }
    int given = 0;
};

TEST_F(SdlBackendTest, AFrameSourceRunsItsFramesWithTheirLengthsForEachFrameShown) {
    backend.RunFrames(2);
    TwoFramesAShow source;
    FrameSource::Install(&source);
    long before = Time::frameCount;
    backend.RunFrames(6);
    FrameSource::Remove(&source);
    EXPECT_EQ(Time::frameCount - before, 6);
    EXPECT_EQ(source.given, 6);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime, 0.024f) << "the last frame had the source's length, not the clock's";
    backend.RunFrames(2);
    EXPECT_EQ(Time::frameCount - before, 8) << "without the source, one frame a show again";
}

}  // namespace
