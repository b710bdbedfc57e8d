#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "platform/DrawListPlayer.h"
#include "platform/FontLibrary.h"

namespace {

struct Rgb {
    int r, g, b;
};

// A 64x64 software picture with a player and the game's fonts.
class DrawListPlayerTest : public ::testing::Test {
protected:
    static constexpr int SIZE = 64;

    void SetUp() override {
        surface = SDL_CreateRGBSurfaceWithFormat(0, SIZE, SIZE, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_NE(surface, nullptr);
        renderer = SDL_CreateSoftwareRenderer(surface);
        ASSERT_NE(renderer, nullptr);
        std::string problem;
        ASSERT_TRUE(fonts.Open(problem)) << problem;
        player = std::make_unique<DrawListPlayer>(renderer, &fonts);
    }
    void TearDown() override {
        player.reset();
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }

    void Play() {
        player->Play(list);
        SDL_RenderFlush(renderer);
    }
    Rgb At(int x, int y) const {
        Uint32 p = static_cast<Uint32*>(surface->pixels)[y * (surface->pitch / 4) + x];
        Uint8 r, g, b;
        SDL_GetRGB(p, surface->format, &r, &g, &b);
        return {r, g, b};
    }
    bool Lit(int x, int y) const {
        Rgb c = At(x, y);
        return c.r + c.g + c.b > 0;
    }
    static std::shared_ptr<Texture> Solid(Color c, int w = 4, int h = 4) {
        auto t = std::make_shared<Texture>("solid", w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) t->SetPixel(x, y, c);
        return t;
    }

    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    FontLibrary fonts;
    std::unique_ptr<DrawListPlayer> player;
    DrawList list;
};

void ExpectColor(Rgb got, Rgb want, const std::string& where) {
    EXPECT_NEAR(got.r, want.r, 2) << where;
    EXPECT_NEAR(got.g, want.g, 2) << where;
    EXPECT_NEAR(got.b, want.b, 2) << where;
}

TEST_F(DrawListPlayerTest, FillCoversExactlyItsRectangle) {
    list.Fill({10, 10, 20, 20}, Color(1, 0, 0));
    list.Fill({40, 40, 10, 10}, Color(0, 0, 1, 0.5f));
    Play();
    ExpectColor(At(10, 10), {255, 0, 0}, "top-left corner");
    ExpectColor(At(29, 29), {255, 0, 0}, "bottom-right corner");
    ExpectColor(At(9, 15), {0, 0, 0}, "left of it");
    ExpectColor(At(30, 15), {0, 0, 0}, "right edge is outside");
    ExpectColor(At(45, 45), {0, 0, 128}, "half-transparent blue over black");
}

TEST_F(DrawListPlayerTest, SpritesHonourSourcePartTintAndClips) {
    // Left half red, right half blue: drawing only the right half must show only blue.
    auto halves = std::make_shared<Texture>("halves", 4, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) halves->SetPixel(x, y, x < 2 ? Color(1, 0, 0) : Color(0, 0, 1));
    list.SpritePart(halves, {2, 0, 2, 2}, {0, 0, 16, 16}, Color::White());
    // White tinted half-transparent green.
    list.SpritePart(Solid(Color::White()), {0, 0, 4, 4}, {16, 0, 16, 16}, Color(0, 1, 0, 0.5f));
    // A sprite over the whole lower half, seen only through two nested clips.
    list.PushClip({0, 32, 40, 32});
    list.PushClip({32, 40, 16, 8});
    list.SpritePart(Solid(Color(1, 1, 0)), {0, 0, 4, 4}, {0, 32, 64, 32}, Color::White());
    list.PopClip();
    list.PopClip();
    // After the pops nothing clips any more.
    list.Fill({60, 0, 4, 4}, Color(1, 1, 1));
    Play();

    ExpectColor(At(1, 1), {0, 0, 255}, "source part");
    ExpectColor(At(15, 15), {0, 0, 255}, "source part, far corner");
    ExpectColor(At(20, 8), {0, 128, 0}, "tint and alpha");
    ExpectColor(At(35, 44), {255, 255, 0}, "inside both clips");
    ExpectColor(At(45, 44), {0, 0, 0}, "inside the inner clip only");
    ExpectColor(At(35, 36), {0, 0, 0}, "inside the outer clip only");
    ExpectColor(At(10, 50), {0, 0, 0}, "outside the inner clip");
    ExpectColor(At(61, 1), {255, 255, 255}, "after the pops");
}

TEST_F(DrawListPlayerTest, ClipsThatDoNotMeetHideEverything) {
    list.PushClip({0, 0, 10, 10});
    list.PushClip({20, 20, 10, 10});
    list.Fill({0, 0, 64, 64}, Color(1, 0, 0));
    list.PopClip();
    list.PopClip();
    // A push left open must not clip the next frame.
    list.PushClip({0, 0, 1, 1});
    Play();
    for (auto [x, y] : {std::pair{5, 5}, {25, 25}, {50, 50}}) ExpectColor(At(x, y), {0, 0, 0}, "hidden");

    list.Clear();
    list.Fill({0, 0, 64, 64}, Color(0, 1, 0));
    Play();
    ExpectColor(At(50, 50), {0, 255, 0}, "next frame");
}

TEST_F(DrawListPlayerTest, PicturesAreBuiltOncePerVersionAtEverySize) {
    auto t = Solid(Color(1, 0, 0));
    auto draw = [&] {
        list.Clear();
        list.SpritePart(t, {0, 0, 4, 4}, {0, 0, 4, 4}, Color::White());    // as it is
        list.SpritePart(t, {0, 0, 4, 4}, {8, 0, 16, 16}, Color::White());  // scaled up
        Play();
    };
    draw();
    draw();
    EXPECT_EQ(player->Uploads(), 2);
    ExpectColor(At(2, 2), {255, 0, 0}, "first version");
    ExpectColor(At(15, 8), {255, 0, 0}, "first version, scaled");

    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) t->SetPixel(x, y, Color(0, 0, 1));
    t->Touch();
    draw();
    EXPECT_EQ(player->Uploads(), 4);
    ExpectColor(At(2, 2), {0, 0, 255}, "new version");
    ExpectColor(At(15, 8), {0, 0, 255}, "new version, scaled");
}

TEST_F(DrawListPlayerTest, TextDrawsInsideItsRectangleAsAligned) {
    struct Case {
        int align;  // Text::Align: 3 Left, 4 Center, 5 Right, 1 Top, 7 Bottom
        double minX, maxX, minY, maxY;
    };
    const Case cases[] = {
        {3, 0, 20, 0, 64}, {4, 22, 42, 0, 64}, {5, 44, 64, 0, 64}, {1, 0, 64, 0, 24}, {7, 0, 64, 40, 64},
    };
    for (const Case& c : cases) {
        list.Clear();
        list.AddText("II", {0, 0, 64, 64}, 16, c.align, true, false, Color::White(), Color::Clear());
        Play();
        double sx = 0, sy = 0;
        int n = 0;
        for (int y = 0; y < SIZE; ++y)
            for (int x = 0; x < SIZE; ++x)
                if (Lit(x, y)) sx += x, sy += y, ++n;
        ASSERT_GT(n, 10) << "align " << c.align << " drew nothing";
        double mx = sx / n, my = sy / n;
        EXPECT_GE(mx, c.minX) << "align " << c.align;
        EXPECT_LE(mx, c.maxX) << "align " << c.align;
        EXPECT_GE(my, c.minY) << "align " << c.align;
        EXPECT_LE(my, c.maxY) << "align " << c.align;
    }
}

TEST_F(DrawListPlayerTest, TextTakesItsColourAndOutline) {
    list.AddText("H", {0, 0, 64, 64}, 40, 4, true, false, Color(1, 0, 0), Color(0, 0, 1));
    Play();
    bool red = false, blue = false;
    for (int y = 0; y < SIZE; ++y)
        for (int x = 0; x < SIZE; ++x) {
            Rgb c = At(x, y);
            red |= c.r > 200 && c.g < 30 && c.b < 30;
            blue |= c.b > 200 && c.r < 30 && c.g < 30;
        }
    EXPECT_TRUE(red) << "the letter";
    EXPECT_TRUE(blue) << "its outline";
}

TEST_F(DrawListPlayerTest, MeasureFollowsTheFont) {
    fonts.InstallMeasure();
    float one = MeasureText("W", 20, false);
    EXPECT_GT(one, 5.f);
    EXPECT_NEAR(MeasureText("WW", 20, false), 2 * one, 2.f);
    EXPECT_GT(MeasureText("W", 40, false), 1.8f * one);
    EXPECT_LT(MeasureText("iii", 20, false), MeasureText("WWW", 20, false));
    EXPECT_EQ(MeasureText("", 20, false), 0.f);
    // Lines are measured apart; the widest counts.
    EXPECT_NEAR(MeasureText("WW\nW", 20, false), 2 * one, 2.f);
}

TEST(FontLibraryTest, MissingFontIsAClearErrorAndTextIsLeftOut) {
    setenv("BRICKWELL_FONT", "/nowhere/NoSuchFont.ttf", 1);
    FontLibrary fonts;
    std::string problem;
    EXPECT_FALSE(fonts.Open(problem));
    unsetenv("BRICKWELL_FONT");
    EXPECT_NE(problem.find("/nowhere/NoSuchFont.ttf"), std::string::npos) << problem;
    EXPECT_EQ(fonts.Face(20, false), nullptr);

    // A player without fonts draws everything else.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(s);
    {
        DrawListPlayer player(r, &fonts);
        DrawList list;
        list.AddText("A", {0, 0, 8, 8}, 8, 4, false, false, Color::White(), Color::Clear());
        list.Fill({0, 0, 2, 2}, Color(1, 0, 0));
        player.Play(list);
        SDL_RenderFlush(r);
        EXPECT_EQ(static_cast<Uint32*>(s->pixels)[0] & 0xFFFFFF, 0xFF0000u);
    }
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(s);
}

}  // namespace
