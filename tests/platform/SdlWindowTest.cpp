// The window's own state: its plain place and size are kept through full screen and back.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "engine/Canvas.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/SceneManager.h"
#include "platform/SdlBackend.h"

namespace {

// Gives each test a freshly reset engine, a started 540 x 960 window and a scene holding just a
// canvas, with one frame already run so that the first checks see a settled state.
class SdlWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        SceneManager::Register(0, "Empty", [] { GameObject::Create("Canvas")->AddComponent<Canvas>(); });
        std::string problem;
        ASSERT_EQ(backend.Start(540, 960, problem), SdlBackend::StartResult::Started) << problem;
        SceneManager::LoadSceneNow(0);
        backend.RunFrames(1);
    }
    void TearDown() override { Engine::Reset(); }
    // WindowedGeometry fills four values, but a window manager may move the window, so just the
    // width and height are handed back for comparison.
    std::vector<int> Kept() const {
        int x, y, w, h;
        backend.WindowedGeometry(x, y, w, h);
        return {w, h};
    }
    SdlBackend backend;
};

TEST_F(SdlWindowTest, FullScreenAndBackKeepsThePlainWindowsSize) {
    EXPECT_EQ(Kept(), (std::vector<int>{540, 960}));
    SDL_SetWindowSize(backend.Window(), 600, 800);
    // The resize goes straight to the SDL window, not through the backend, so frames have to run
    // before the kept size and the engine's screen size are compared.
    backend.RunFrames(2);
    EXPECT_EQ(Kept(), (std::vector<int>{600, 800}));
    EXPECT_EQ(Engine::ScreenSize(), (Vector2{600, 800}));

    backend.SetFullscreen(true);
    backend.RunFrames(2);
    EXPECT_TRUE(backend.Fullscreen());
    EXPECT_EQ(Kept(), (std::vector<int>{600, 800})) << "a full screen is not the window's size";

    backend.SetFullscreen(false);
    backend.RunFrames(2);
    int w = 0, h = 0;
    SDL_GetWindowSize(backend.Window(), &w, &h);
    EXPECT_EQ((std::vector<int>{w, h}), (std::vector<int>{600, 800})) << "back as big as it was";
    EXPECT_EQ(Engine::ScreenSize(), (Vector2{600, 800}));
}

TEST_F(SdlWindowTest, F11SwitchesFullScreenWithoutReachingTheGame) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_F11;
    // SDL copies the event into its queue, which is why the same struct can be altered and pushed
    // again further down.
    SDL_PushEvent(&e);
    backend.RunFrames(2);
    EXPECT_TRUE(backend.Fullscreen());
    EXPECT_FALSE(Input::GetKey(KeyCode::F11));
    e.key.repeat = 1;  // held down: no more switching
    SDL_PushEvent(&e);
    backend.RunFrames(2);
    EXPECT_TRUE(backend.Fullscreen());
    // With repeat back at 0 the key-down counts as a new press and switches full screen off,
    // though no key-up was pushed in between.
    e.key.repeat = 0;
    SDL_PushEvent(&e);
    backend.RunFrames(2);
    EXPECT_FALSE(backend.Fullscreen());
}

}  // namespace

// The window opens where it was last time while some of its title bar lies on a display there,
// and in the middle of the screen when none would (a display since taken away).
TEST(SdlWindowPlaceTest, TheWindowOpensWhereItWasWhenThatPlaceIsOnADisplay) {
    struct Case {
        int x, y;
        bool kept;
    };
    // With x = -30 a display starting at 0 still shows 510 of the 540 columns, so the place is
    // kept; 50000 and -5000 lie far outside.
    for (const Case& c : {Case{100, 40, true}, Case{-30, 10, true}, Case{50000, 40, false}, Case{100, -5000, false}}) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        Engine::Reset();
        SdlBackend backend;
        // The place has to be set before Start, because Start opens the window there.
        backend.PlaceAt(c.x, c.y);
        std::string problem;
        ASSERT_EQ(backend.Start(540, 960, problem), SdlBackend::StartResult::Started) << problem;
        int x = 0, y = 0, w = 0, h = 0;
        SDL_GetWindowPosition(backend.Window(), &x, &y);
        // Two truth values are compared, so a far-off place that was wrongly kept fails just as a
        // good place that was lost does.
        EXPECT_EQ(x == c.x && y == c.y, c.kept);
        backend.WindowedGeometry(x, y, w, h);
        EXPECT_EQ(x == c.x && y == c.y, c.kept) << "the place kept for the next start";
    }
    Engine::Reset();
}
