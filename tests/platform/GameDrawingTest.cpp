// The game drawn frame after frame the way the window draws it (only what changed) must leave the
// same pixels as drawing each frame whole: a bot game with moves, landings and cleared rows, then
// the way home, at the usual window size and at a tall phone's.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "bot/BotGame.h"
#include "engine/DrawList.h"
#include "engine/Engine.h"
#include "engine/SceneManager.h"
#include "engine/SceneRenderer.h"
#include "platform/DrawListPlayer.h"
#include "platform/FontLibrary.h"

namespace {

struct Picture {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    Picture(int w, int h) {
        surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    }
    ~Picture() {
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
    }
};

// First row and column where two pictures differ, or -1.
int FirstDifference(const SDL_Surface* a, const SDL_Surface* b, int& column) {
    for (int y = 0; y < a->h; ++y) {
        auto* pa = static_cast<const Uint32*>(a->pixels) + y * (a->pitch / 4);
        auto* pb = static_cast<const Uint32*>(b->pixels) + y * (b->pitch / 4);
        if (std::memcmp(pa, pb, size_t(a->w) * 4) == 0) continue;
        for (column = 0; column < a->w && pa[column] == pb[column]; ++column) {
        }
        return y;
    }
    return -1;
}

class GameDrawingTest : public ::testing::TestWithParam<std::pair<int, int>> {
protected:
    void TearDown() override { BotGame::Finish(); }
};

TEST_P(GameDrawingTest, DrawingOnlyWhatChangedLeavesWhatAWholeDrawWould) {
    auto [width, height] = GetParam();
    FontLibrary fonts;
    std::string problem;
    ASSERT_TRUE(fonts.Open(problem)) << problem;
    fonts.InstallMeasure();
    Picture shown(width, height), whole(width, height);
    ASSERT_TRUE(shown.renderer && whole.renderer);
    DrawListPlayer incremental(shown.renderer, &fonts), reference(whole.renderer, &fonts);

    BotGame::Options o;
    o.seed = 9;
    o.difficulty = 6;  // quick drops: rows fill and clear within the run
    BotGame::Start(o);
    Engine::SetScreenSize({float(width), float(height)});
    Bot bot;
    DrawList list;
    const int gameFrames = height > 1500 ? 900 : 1800, homeFrames = 240;
    int compared = 0, partial = 0, lines = 0;
    for (int frame = 1; frame <= gameFrames + homeFrames; ++frame) {
        if (frame == gameFrames) {
            lines = BotGame::Now(bot).lines;
            SceneManager::LoadScene(0);
        }
        BotGame::Step(bot);
        SceneRenderer::Build(list);
        incremental.Play(list);
        if (!incremental.DrewAll()) ++partial;
        // Whole reference pictures are dear at the tall size: compare on a spread of frames.
        if (frame % (height > 1500 ? 29 : 7) != 0 && frame != gameFrames + 1) continue;
        // The reference keeps nothing from one frame to the next: every command is placed afresh.
        reference.Forget();
        reference.Play(list);
        SDL_RenderFlush(shown.renderer);
        SDL_RenderFlush(whole.renderer);
        int column = 0, row = FirstDifference(shown.surface, whole.surface, column);
        ASSERT_EQ(row, -1) << "frame " << frame << " differs at " << column << "," << row;
        ++compared;
    }
    EXPECT_GT(compared, 30);
    EXPECT_GT(partial, gameFrames / 2) << "most frames draw only a part";
    EXPECT_GT(lines, 0) << "the run saw rows cleared";
}

INSTANTIATE_TEST_SUITE_P(Sizes, GameDrawingTest, ::testing::Values(std::pair{540, 960}, std::pair{1080, 2520}));

}  // namespace
