// The window's first frame made ahead, on the thread of the engine's own start while the window
// opens (as the game starts): the window shows exactly what drawing the frame in it shows, then
// and in the frames after, and a window that opens at another size than asked still draws its
// first frame, at its own size, from a frame's logic run once.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/Scenes.h"
#include "engine/Engine.h"
#include "engine/PrefStore.h"
#include "engine/Random.h"
#include "engine/SceneManager.h"
#include "platform/SdlBackend.h"
#include "scenes/GameSetup.h"

namespace fs = std::filesystem;

namespace {

struct Start {
    bool ahead = false;
    int askedWidth = 540, askedHeight = 960;  // what the first frame is made ahead for
    int width = 540, height = 960;            // what the window opens at
};

struct Seen {
    std::vector<Uint32> first, later;
    bool madeAhead = false;
    long framesRunAtFirst = 0;
    int surfaceWidth = 0;
};

std::vector<Uint32> Pixels(SDL_Window* window) {
    SDL_Surface* s = SDL_GetWindowSurface(window);
    std::vector<Uint32> out;
    for (int y = 0; y < s->h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
        // The byte SDL leaves unused in a pixel without alpha is no part of the picture.
        for (int x = 0; x < s->w; ++x) out.push_back(row[x] & 0xFFFFFFu);
    }
    return out;
}

// The whole game's home screen on a fresh store (the privacy notice over it) on SDL's dummy video
// driver, started either way; the window's pixels after the first frame and once the notice is answered.
Seen StartHome(const Start& how, const fs::path& folder) {
    Engine::Reset();
    fs::remove_all(folder);
    Seen seen;
    SdlBackend backend;
    std::string problem, fontProblem;
    const auto game = [&] {
        GameSetup();
        PrefStore::Open(folder.string());
        Random::Seed(11);
        SceneManager::LoadSceneNow(Scenes::HOME);
    };
    if (how.ahead) {
        Engine::SetScreenSize({float(how.askedWidth), float(how.askedHeight)});
        SdlBackend::SetHints();
        std::thread engine([&] {
            if (!backend.OpenFonts(fontProblem)) return;
            game();
            backend.PrepareFirstFrame(how.askedWidth, how.askedHeight);
        });
        const auto started = backend.Start(how.width, how.height, problem, false);
        engine.join();
        EXPECT_EQ(started, SdlBackend::StartResult::Started) << problem;
        EXPECT_EQ(fontProblem, "");
        if (started != SdlBackend::StartResult::Started) return seen;
        backend.JoinEngine();
    } else {
        EXPECT_EQ(backend.Start(how.width, how.height, problem), SdlBackend::StartResult::Started) << problem;
        game();
    }
    backend.UseManualClock();
    backend.RunFrames(1);
    seen.madeAhead = backend.FirstFrameMadeAhead();
    seen.framesRunAtFirst = backend.FramesRun();
    EXPECT_EQ(backend.FramesDrawn(), 1);
    seen.first = Pixels(backend.Window());
    seen.surfaceWidth = SDL_GetWindowSurface(backend.Window())->w;
    // Enter answers the notice: later frames draw only what changed, with what the first one made.
    for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
        SDL_Event key{};
        key.type = type;
        key.key.keysym.sym = SDLK_RETURN;
        SDL_PushEvent(&key);
        backend.RunFrames(2);
    }
    backend.RunFrames(40);
    seen.later = Pixels(backend.Window());
    Engine::Reset();
    return seen;
}

class FirstFrameAheadTest : public ::testing::Test {
protected:
    void SetUp() override { folder = fs::temp_directory_path() / ("brickwell-ahead-" + std::to_string(getpid())); }
    void TearDown() override { fs::remove_all(folder); }
    fs::path folder;
};

TEST_F(FirstFrameAheadTest, TheWindowShowsTheSamePicturesAsAFrameDrawnInIt) {
    const Seen drawn = StartHome({}, folder);
    const Seen ahead = StartHome({.ahead = true}, folder);
    EXPECT_FALSE(drawn.madeAhead);
    EXPECT_TRUE(ahead.madeAhead) << "the dummy driver's surface has the layout of an X server's";
    EXPECT_EQ(ahead.framesRunAtFirst, 1) << "the first frame's logic ran once";
    ASSERT_EQ(ahead.first.size(), drawn.first.size());
    EXPECT_TRUE(ahead.first == drawn.first) << "the first frame, pixel for pixel";
    EXPECT_TRUE(ahead.later == drawn.later) << "the frames after it";
    EXPECT_FALSE(ahead.first == ahead.later) << "the later frames changed something";
}

TEST_F(FirstFrameAheadTest, AWindowOfAnotherSizeDrawsItsFirstFrameItself) {
    const Seen drawn = StartHome({.width = 600, .height = 900}, folder);
    const Seen ahead = StartHome({.ahead = true, .width = 600, .height = 900}, folder);
    EXPECT_FALSE(ahead.madeAhead);
    EXPECT_EQ(ahead.framesRunAtFirst, 1) << "the logic that ran ahead is not run again";
    EXPECT_EQ(ahead.surfaceWidth, 600);
    EXPECT_TRUE(ahead.later == drawn.later) << "once settled, the same picture as a start at that size";
}

}  // namespace
