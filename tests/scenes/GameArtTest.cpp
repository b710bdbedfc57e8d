#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/PictureCache.h"
#include "engine/Warmup.h"
#include "scenes/GameArt.h"

namespace {

const std::vector<std::string> ICON_NAMES = {
    "left",       "right",  "down",     "rotate", "drop",     "hold",      "pause",    "play",      "menu",
    "home",       "replay", "next",     "back",   "sound_on", "sound_off", "music_on", "music_off", "star",
    "star_empty", "lock",   "settings", "close",  "check",    "trophy",    "clock",     "download"};

int OpaquePixels(const Sprite& sprite) {
    int count = 0;
    const Texture& t = *sprite.texture;
    for (int y = 0; y < t.Height(); ++y)
        for (int x = 0; x < t.Width(); ++x)
            if (t.GetPixel(x, y).a > 0.5f) ++count;
    return count;
}

class GameArtTest : public ::testing::Test {
protected:
    void SetUp() override { GameArt::Clear(); }
    void TearDown() override { GameArt::Clear(); }
};

TEST_F(GameArtTest, EveryCellIsAFullOpaqueFortyPixelSquare) {
    std::vector<std::shared_ptr<Sprite>> cells;
    for (int i = 0; i < GameArt::NUM_CELL_SPRITES; ++i) cells.push_back(GameArt::Cell(i));
    cells.push_back(GameArt::GhostCell());
    for (size_t i = 0; i < cells.size(); ++i) {
        SCOPED_TRACE("cell " + std::to_string(i));
        const Sprite& s = *cells[i];
        ASSERT_TRUE(s.texture);
        EXPECT_EQ(s.texture->Width(), 40);
        EXPECT_EQ(s.texture->Height(), 40);
        EXPECT_EQ(s.rect, (Rect{0, 0, 40, 40}));
        EXPECT_EQ(s.pixelsPerUnit, 100);
        EXPECT_GT(OpaquePixels(s), 0);
    }
    // Pieces of one shape sit side by side, so an ordinary cell covers its whole square.
    for (int i = 0; i < GameArt::NUM_CELL_SPRITES; ++i) {
        EXPECT_EQ(OpaquePixels(*cells[size_t(i)]), 40 * 40) << "cell " << i;
    }
}

TEST_F(GameArtTest, ShapeColoursAreDistinctFromEachOtherAndFromTheGrey) {
    std::vector<int> indices = {0, 1, 2, 3, 4, 5, 6, 8};
    for (size_t a = 0; a < indices.size(); ++a) {
        for (size_t b = a + 1; b < indices.size(); ++b) {
            const Color ca = GameArt::ShapeColor(indices[a]), cb = GameArt::ShapeColor(indices[b]);
            const float d = std::fabs(ca.r - cb.r) + std::fabs(ca.g - cb.g) + std::fabs(ca.b - cb.b);
            EXPECT_GT(d, 0.25f) << "shapes " << indices[a] << " and " << indices[b];
        }
    }
    // The picture carries its shape's colour: the middle of the face is near it.
    for (int i : indices) {
        const Color want = GameArt::ShapeColor(i);
        const Color got = GameArt::Cell(i)->texture->GetPixel(20, 26);
        EXPECT_NEAR(got.r, want.r, 0.15f) << "cell " << i;
        EXPECT_NEAR(got.g, want.g, 0.15f) << "cell " << i;
        EXPECT_NEAR(got.b, want.b, 0.15f) << "cell " << i;
    }
}

TEST_F(GameArtTest, IconsAreWhiteOnTransparentSoTheyCanBeTinted) {
    for (const std::string& name : ICON_NAMES) {
        SCOPED_TRACE(name);
        auto icon = GameArt::Icon(name);
        ASSERT_TRUE(icon && icon->texture);
        const Texture& t = *icon->texture;
        EXPECT_EQ(t.Width(), t.Height());
        EXPECT_GE(t.Width(), 64);
        EXPECT_GT(OpaquePixels(*icon), t.Width() * t.Height() / 20);
        EXPECT_EQ(t.GetPixel(0, 0).a, 0) << "corners stay clear";
        bool white = true;
        for (int y = 0; y < t.Height(); ++y)
            for (int x = 0; x < t.Width(); ++x) {
                const Color c = t.GetPixel(x, y);
                if (c.a > 0.05f && (c.r < 0.98f || c.g < 0.98f || c.b < 0.98f)) white = false;
            }
        EXPECT_TRUE(white);
    }
    // Every icon is its own picture.
    for (size_t a = 0; a < ICON_NAMES.size(); ++a)
        for (size_t b = a + 1; b < ICON_NAMES.size(); ++b)
            EXPECT_NE(GameArt::Icon(ICON_NAMES[a])->texture->Pixels(),
                      GameArt::Icon(ICON_NAMES[b])->texture->Pixels())
                << ICON_NAMES[a] << " and " << ICON_NAMES[b];
}

TEST_F(GameArtTest, UnknownIconSaysSoOnceAndGivesASafePicture) {
    testing::internal::CaptureStderr();
    auto icon = GameArt::Icon("no_such_icon");
    auto again = GameArt::Icon("no_such_icon");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("no_such_icon"), std::string::npos) << err;
    EXPECT_EQ(err.find("no_such_icon"), err.rfind("no_such_icon")) << "one line, not one per call";
    ASSERT_TRUE(icon && icon->texture);
    EXPECT_EQ(icon, again);
    EXPECT_EQ(icon->texture->Width(), GameArt::Icon("play")->texture->Width());
    EXPECT_GT(OpaquePixels(*icon), 0);

    testing::internal::CaptureStderr();
    GameArt::Icon("");
    EXPECT_FALSE(testing::internal::GetCapturedStderr().empty());
}

TEST_F(GameArtTest, OutOfRangeChoicesFallBackWithAMessage) {
    struct Case {
        const char* what;
        std::shared_ptr<Sprite> (*get)();
        std::shared_ptr<Sprite> (*fallback)();
    };
    const Case cases[] = {
        {"cell -1", [] { return GameArt::Cell(-1); }, [] { return GameArt::Cell(8); }},
        {"cell 9", [] { return GameArt::Cell(9); }, [] { return GameArt::Cell(8); }},
        {"panel 3", [] { return GameArt::Panel(3); }, [] { return GameArt::Panel(0); }},
        {"panel -1", [] { return GameArt::Panel(-1); }, [] { return GameArt::Panel(0); }},
        {"button 7", [] { return GameArt::ButtonFace(7); }, [] { return GameArt::ButtonFace(2); }},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        auto got = c.get();
        EXPECT_FALSE(testing::internal::GetCapturedStderr().empty()) << c.what;
        EXPECT_EQ(got, c.fallback()) << c.what;
    }
}

TEST_F(GameArtTest, DifficultyBadgeClampsToTheFirstAndLastPicture) {
    struct Case {
        int asked, shown;
    };
    const Case cases[] = {{-5, 0}, {0, 0}, {7, 7}, {20, 20}, {21, 20}, {999, 20}};
    for (const Case& c : cases) {
        auto badge = GameArt::DifficultyBadge(c.asked);
        ASSERT_TRUE(badge && badge->texture) << c.asked;
        EXPECT_EQ(badge, GameArt::DifficultyBadge(c.shown)) << c.asked;
        EXPECT_GT(OpaquePixels(*badge), 0) << c.asked;
    }
    // Each difficulty has a picture of its own.
    for (int d = 1; d < GameArt::NUM_DIFFICULTY_BADGES; ++d) {
        EXPECT_NE(GameArt::DifficultyBadge(d)->texture->Pixels(),
                  GameArt::DifficultyBadge(d - 1)->texture->Pixels())
            << d;
    }
}

TEST_F(GameArtTest, SlicedFramesLeaveARoomToStretch) {
    const std::vector<std::pair<std::string, std::shared_ptr<Sprite>>> frames = {
        {"well", GameArt::WellBackground()},  {"panel 0", GameArt::Panel(0)},
        {"panel 1", GameArt::Panel(1)},       {"panel 2", GameArt::Panel(2)},
        {"button 0", GameArt::ButtonFace(0)}, {"button 1", GameArt::ButtonFace(1)},
        {"button 2", GameArt::ButtonFace(2)}, {"button 3", GameArt::ButtonFace(3)},
        {"button 4", GameArt::ButtonFace(4)},
    };
    for (const auto& [name, s] : frames) {
        SCOPED_TRACE(name);
        const float l = s->border[0], b = s->border[1], r = s->border[2], t = s->border[3];
        EXPECT_GT(l, 0);
        EXPECT_GT(b, 0);
        EXPECT_GT(r, 0);
        EXPECT_GT(t, 0);
        EXPECT_LT(l + r, s->rect.w);
        EXPECT_LT(b + t, s->rect.h);
        // The middle row of slices is stretched upward and downward, so it must not change
        // from one row to the next.
        const Texture& tex = *s->texture;
        const int top = int(t), bottom = tex.Height() - int(b) - 1;
        for (int x = 0; x < tex.Width(); x += 3) {
            EXPECT_EQ(tex.GetPixel(x, top), tex.GetPixel(x, bottom)) << "column " << x;
        }
    }
    // Drawn at its natural width, the well's inside holds exactly ten 40-pixel columns.
    auto well = GameArt::WellBackground();
    EXPECT_EQ(well->rect.w - well->border[0] - well->border[2], 400);
}

TEST_F(GameArtTest, PicturesAreMadeOnceAndRemadeAfterClear) {
    auto cell = GameArt::Cell(3);
    auto icon = GameArt::Icon("star");
    auto tile = GameArt::BackgroundTile();
    auto white = GameArt::White();
    auto burst = GameArt::Burst();
    EXPECT_EQ(cell, GameArt::Cell(3));
    EXPECT_EQ(icon, GameArt::Icon("star"));
    EXPECT_EQ(tile, GameArt::BackgroundTile());
    EXPECT_EQ(white, GameArt::White());
    EXPECT_EQ(burst, GameArt::Burst());
    EXPECT_NE(GameArt::Cell(3), GameArt::Cell(4));
    EXPECT_NE(GameArt::Icon("star"), GameArt::Icon("star_empty"));

    GameArt::Clear();
    auto remade = GameArt::Cell(3);
    EXPECT_NE(remade, cell);
    EXPECT_EQ(remade->texture->Pixels(), cell->texture->Pixels()) << "the same picture again";
}

TEST_F(GameArtTest, WhiteIsPlainOpaqueWhite) {
    const Texture& t = *GameArt::White()->texture;
    for (int y = 0; y < t.Height(); ++y)
        for (int x = 0; x < t.Width(); ++x) EXPECT_EQ(t.GetPixel(x, y), Color::White());
}

// Nothing is painted before it is needed; the warm-up worker paints what the game has asked for
// but not drawn yet (all but the speed badges, of which a player sees one or two), and a picture
// comes out the same whichever thread painted it.
TEST_F(GameArtTest, PicturesArePaintedOnFirstUseOrByTheWorkerAlike) {
    Warmup::Stop();
    auto onGameThread = GameArt::Icon("clock");
    EXPECT_FALSE(onGameThread->texture->Prepared());
    const std::vector<uint8_t> painted = onGameThread->texture->Pixels();

    GameArt::Clear();
    auto onWorker = GameArt::Icon("clock");
    auto badge = GameArt::DifficultyBadge(12);
    ASSERT_NE(onWorker, onGameThread);
    ASSERT_TRUE(Warmup::Start());
    Warmup::WaitIdle();
    EXPECT_TRUE(onWorker->texture->Prepared());
    EXPECT_EQ(onWorker->texture->Pixels(), painted);
    EXPECT_FALSE(badge->texture->Prepared());
    Warmup::Stop();
}

// The next start reads the first frame's pictures back from the cache, and they are the very
// pictures the painter makes.
TEST_F(GameArtTest, APictureReadBackFromTheCacheIsThePaintedOne) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "brickwell_gameart_cache";
    std::filesystem::create_directories(folder);
    const std::vector<uint8_t> painted = GameArt::Icon("trophy")->texture->Pixels();
    std::string problem;
    ASSERT_TRUE(PictureCache::Write(folder.string(), "test", GameArt::Painted(), problem)) << problem;

    GameArt::Clear();
    ASSERT_EQ(PictureCache::Open(folder.string(), "test"), 1);
    EXPECT_EQ(GameArt::Icon("trophy")->texture->Pixels(), painted);
    uint8_t rgba[4];
    EXPECT_FALSE(PictureCache::Take("icon_trophy", 1, 1, rgba));  // it was served, and let go
    PictureCache::Reset();
    std::filesystem::remove_all(folder);
}

}  // namespace
