#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "platform/DamageRegion.h"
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
        player = std::make_unique<DrawListPlayer>(renderer, &fonts, DrawListPlayer::Target::KeepsPixels, surface);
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

TEST_F(DrawListPlayerTest, APanelGrowingFrameByFrameLeavesABoundedCache) {
    auto t = Solid(Color(0, 1, 0));
    for (int frame = 0; frame < 12; ++frame) {
        list.Clear();
        int side = 1000 + frame;  // a part of 4 MB at a new size every frame
        list.SpritePart(t, {0, 0, 4, 4}, {-10, -10, float(side), float(side)}, Color::White());
        Play();
    }
    EXPECT_LE(player->CachedScaledBytes(), int64_t(16) << 20);
    // Each size was drawn in one frame only: the steps of the animation are not kept.
    EXPECT_EQ(player->CachedScaledPictures(), 1);
    ExpectColor(At(30, 30), {0, 255, 0}, "the latest size");
}

// Parts drawn with the same tint frame after frame keep a copy with it worked in, within a bound
// however many there are; a fade, a new tint in every frame, keeps none.
TEST_F(DrawListPlayerTest, TintedCopiesStayWithinTheirBound) {
    // Rows unlike each other, so that every row of a part is kept.
    auto t = std::make_shared<Texture>("stripes", 4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) t->SetPixel(x, y, Color(0.2f, 0.2f * float(y), 1));
    auto frame = [&](Color tint) {
        list.Clear();
        // Forty parts at forty sizes: 190 KB of copies if every one were kept.
        for (int i = 0; i < 40; ++i) list.SpritePart(t, {0, 0, 4, 4}, {0, 0, 20 + float(i), 30}, tint);
        // Drawn whole every time, as after an expose.
        player->RedrawAll();
        Play();
    };
    for (int i = 0; i < 3; ++i) frame(Color(0.5f, 0.5f, 0.5f, 1));
    EXPECT_GT(player->CachedTintedBytes(), 0u);
    EXPECT_LE(player->CachedTintedBytes(), 96u * 1024);
    for (int i = 0; i < 10; ++i) frame(Color(1, 1, 1, 1 - float(i) / 10));
    EXPECT_EQ(player->CachedTintedBytes(), 0u);
}

// A long game: a score that changes at every frame and a badge that keeps growing and shrinking.
// What is not drawn any more is let go within a few seconds of frames, long before the limits,
// so the caches hold about what the screen showed lately however long the game goes on; what is
// drawn at every frame stays.
TEST_F(DrawListPlayerTest, ALongGameKeepsOnlyWhatWasDrawnLately) {
    auto t = Solid(Color(0, 1, 0));
    for (int frame = 0; frame < 2000; ++frame) {
        list.Clear();
        list.AddText("BEST", {0, 0, 64, 20}, 12, 4, true, false, Color::White(), Color::Clear());
        list.AddText(std::to_string(frame * 40), {0, 20, 64, 20}, 12, 4, true, false, Color::White(), Color::Clear());
        const float side = 10 + float(frame % 300);
        list.SpritePart(t, {0, 0, 4, 4}, {0, 40, side, side}, Color::White());
        Play();
    }
    // Three seconds of frames, and the half second between two looks for what went idle.
    EXPECT_LE(player->CachedTexts(), 1 + 180 + 30);
    EXPECT_LE(player->CachedScaledPictures(), 180 + 30);
}

// A number counted past frame by frame (a score running up) shows each value for one frame: those
// are not kept, while what stays on screen, or stayed for more than a frame, is.
TEST_F(DrawListPlayerTest, TextsShownForOneFrameOnlyAreNotKept) {
    const auto frame = [&](const std::vector<std::string>& texts) {
        list.Clear();
        float y = 0;
        for (const auto& text : texts) {
            list.AddText(text, {0, y, 64, 20}, 12, 4, true, false, Color::White(), Color::Clear());
            y += 20;
        }
        Play();
    };
    for (int value = 0; value < 20; ++value) frame({"BEST", std::to_string(value * 40)});
    EXPECT_EQ(player->CachedTexts(), 2);
    frame({"BEST", "GO"});
    frame({"BEST", "GO"});
    frame({"BEST"});
    EXPECT_EQ(player->CachedTexts(), 2) << "a text shown for two frames is kept a while";
    int lit = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 64; ++x) lit += At(x, y).r > 200;
    EXPECT_GT(lit, 20) << "what stays is still drawn";
}

// A painted picture drawn scaled for a while lets its pixels go once its part is made (the part
// is what the screen shows), and is painted again when a part at a new size is needed (a dialog's
// next pop, a resize): what is drawn then is what a picture never let go gives, to the bit.
TEST_F(DrawListPlayerTest, APictureLetGoIsPaintedAgainForANewSizeAndDrawsTheSamePixels) {
    int paints = 0;
    const auto paint = [&paints](uint8_t* rgba) {
        ++paints;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                Texture::Store(rgba + 4 * (y * 64 + x), Color(float(x) / 63.f, float(y) / 63.f, 0.5f, (x + y) % 5 ? 1.f : 0.4f));
    };
    auto painted = std::make_shared<Texture>("painted", 64, 64, paint);
    const auto draw = [&](const std::shared_ptr<Texture>& t, float side) {
        list.Clear();
        list.SpritePart(t, {0, 0, 64, 64}, {2, 3, side, side}, Color::White());
        Play();
    };
    for (int frame = 0; frame < 300; ++frame) draw(painted, 40);
    EXPECT_FALSE(painted->Prepared()) << "its pixels were let go once its part was made";
    EXPECT_EQ(paints, 1);

    draw(painted, 57);
    EXPECT_EQ(paints, 2) << "painted again for the new size";
    std::vector<Uint32> letGo(static_cast<Uint32*>(surface->pixels), static_cast<Uint32*>(surface->pixels) + SIZE * SIZE);

    // The same frame drawn by a new player from a picture never let go.
    player = std::make_unique<DrawListPlayer>(renderer, &fonts, DrawListPlayer::Target::KeepsPixels, surface);
    SDL_FillRect(surface, nullptr, 0);
    draw(std::make_shared<Texture>("kept", 64, 64, paint), 57);
    EXPECT_TRUE(std::equal(letGo.begin(), letGo.end(), static_cast<Uint32*>(surface->pixels)));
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

// A wrapped text and its outline must break into the same lines: every outline pixel lies next
// to a letter, none stands alone where the outline's lines would have broken elsewhere.
TEST(DrawListPlayerText, AWrappedOutlineBreaksWhereItsLettersDo) {
    constexpr int W = 420, H = 240;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    FontLibrary fonts;
    std::string problem;
    ASSERT_TRUE(fonts.Open(problem)) << problem;
    const std::string text =
        "It collects no personal data and sends nothing over the network. The ads you may see between "
        "levels are the game's own, shown offline.";
    const int reach = 4;  // the outline's thickness at this size, and a pixel of blending
    // Breaks differ only where a line comes within the outline's thickness of the width: try many.
    for (int width = 240; width <= 400; width += 2) {
        {
            DrawListPlayer player(renderer, &fonts);
            DrawList list;
            list.AddText(text, {10, 10, float(width), 220}, 22, 1, false, true, Color(1, 0, 0), Color(0, 0, 1));
            player.Play(list);
            SDL_RenderFlush(renderer);
        }
        // Where the letters are, grown by `reach` pixels each way.
        std::vector<int> near(size_t(W * H), 0), grown(size_t(W * H), 0);
        auto pixel = [&](int x, int y) {
            Uint32 p = static_cast<Uint32*>(surface->pixels)[y * (surface->pitch / 4) + x];
            Uint8 r, g, b;
            SDL_GetRGB(p, surface->format, &r, &g, &b);
            return std::array<int, 3>{r, g, b};
        };
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                if (pixel(x, y)[0] > 60)
                    for (int dx = -reach; dx <= reach; ++dx)
                        if (x + dx >= 0 && x + dx < W) near[size_t(y * W + x + dx)] = 1;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                if (near[size_t(y * W + x)])
                    for (int dy = -reach; dy <= reach; ++dy)
                        if (y + dy >= 0 && y + dy < H) grown[size_t((y + dy) * W + x)] = 1;
        int stray = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                auto c = pixel(x, y);
                stray += c[2] > 120 && c[0] < 60 && !grown[size_t(y * W + x)];
            }
        EXPECT_EQ(stray, 0) << "outline pixels away from any letter, wrapped at " << width;
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
}

// A question mark set off by a space never starts a line alone: wrapped just too narrow for the
// whole question, the last word goes down with its mark.
TEST(DrawListPlayerText, AMarkSetOffByASpaceStaysWithItsWord) {
    constexpr int W = 420, H = 120;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    FontLibrary fonts;
    std::string problem;
    ASSERT_TRUE(fonts.Open(problem)) << problem;
    fonts.InstallMeasure();
    const std::string words = "replay the game";
    const float width = (MeasureText(words, 24, false) + MeasureText(words + " ?", 24, false)) / 2;
    {
        DrawListPlayer player(renderer, &fonts);
        DrawList list;
        list.AddText(words + " ?", {0, 0, width, float(H)}, 24, 0, false, true, Color::White(), Color::Clear());
        player.Play(list);
        SDL_RenderFlush(renderer);
    }
    // The second line's letters, from the first lit row well below the first line.
    int top = -1, left = W, right = -1;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            Uint32 p = static_cast<Uint32*>(surface->pixels)[y * (surface->pitch / 4) + x];
            Uint8 r, g, b;
            SDL_GetRGB(p, surface->format, &r, &g, &b);
            if (r + g + b == 0) continue;
            if (top < 0) top = y;
            if (y > top + 30) left = std::min(left, x), right = std::max(right, x);
        }
    ASSERT_GE(right, 0) << "the question takes two lines";
    EXPECT_GT(right - left, 2 * MeasureText("?", 24, false)) << "the mark went down alone";
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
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

// Two 64x64 pictures side by side: one drawn incrementally frame after frame, the other drawn
// whole for each frame, with the same fonts.
class IncrementalDrawingTest : public DrawListPlayerTest {
protected:
    void SetUp() override {
        DrawListPlayerTest::SetUp();
        wholeSurface = SDL_CreateRGBSurfaceWithFormat(0, SIZE, SIZE, 32, SDL_PIXELFORMAT_ARGB8888);
        wholeRenderer = SDL_CreateSoftwareRenderer(wholeSurface);
        ASSERT_NE(wholeRenderer, nullptr);
    }
    void TearDown() override {
        SDL_DestroyRenderer(wholeRenderer);
        SDL_FreeSurface(wholeSurface);
        DrawListPlayerTest::TearDown();
    }
    // Plays the list both ways; true when the two pictures are the same to the bit.
    bool BothAlike() {
        Play();
        DrawListPlayer whole(wholeRenderer, &fonts);
        whole.Play(list);
        SDL_RenderFlush(wholeRenderer);
        return std::memcmp(surface->pixels, wholeSurface->pixels, size_t(surface->pitch) * SIZE) == 0;
    }
    SDL_Surface* wholeSurface = nullptr;
    SDL_Renderer* wholeRenderer = nullptr;
};

TEST_F(IncrementalDrawingTest, EveryKindOfChangeLeavesWhatAWholeDrawWould) {
    auto red = Solid(Color(1, 0, 0, 0.6f), 8, 8), blue = Solid(Color(0, 0, 1), 8, 8);
    // A scene of overlapping half-transparent layers under a clip, a text and a frame.
    struct Scene {
        Rect moving{10, 10, 20, 20};
        Color tint = Color::White();
        bool extra = false, swapped = false, clipped = true;
        Rect clip{4, 4, 50, 50};
        std::string text = "12";
        int fontSize = 14;
        int crowd = 0;  // more small layers than two frames are aligned for
        float crowdShift = 0;
    };
    auto build = [&](const Scene& s) {
        list.Clear();
        list.Fill({0, 0, 64, 48}, Color(0.2f, 0.3f, 0.4f));  // the background shows below
        if (s.clipped) list.PushClip(s.clip);
        list.SpritePart(s.swapped ? red : blue, {0, 0, 8, 8}, {20, 20, 30, 30}, Color::White());
        list.SpritePart(s.swapped ? blue : red, {0, 0, 8, 8}, s.moving, s.tint);
        if (s.extra) list.Fill({30.4f, 5.6f, 7.3f, 40.2f}, Color(0, 1, 0, 0.5f));
        for (int i = 0; i < s.crowd; ++i)
            list.Fill({float(i % 16) * 2 + s.crowdShift, float(i / 16) + 8, 1.5f, 1}, Color(1, 1, 1, 0.2f));
        if (s.clipped) list.PopClip();
        list.AddText(s.text, {0, 40, 64, 24}, s.fontSize, 4, true, false, Color(1, 1, 0), Color(0, 0, 0));
        list.Fill({0, 62, 64, 2}, Color(1, 1, 1, 0.5f));
    };
    struct Change {
        const char* what;
        std::function<void(Scene&)> apply;
    };
    const Change changes[] = {
        {"nothing", [](Scene&) {}},
        {"a sprite moves by a fraction", [](Scene& s) { s.moving.x += 0.4f; }},
        {"a sprite moves far", [](Scene& s) { s.moving = {36, 30, 12, 24}; }},
        {"a tint fades", [](Scene& s) { s.tint = Color(1, 1, 1, 0.3f); }},
        {"a layer comes", [](Scene& s) { s.extra = true; }},
        {"two layers trade places", [](Scene& s) { s.swapped = true; }},
        {"the clip shrinks", [](Scene& s) { s.clip = {8, 8, 20, 50}; }},
        {"the clip goes", [](Scene& s) { s.clipped = false; }},
        {"a text changes", [](Scene& s) { s.text.assign(1, '3'); }},
        {"a text grows", [](Scene& s) { s.fontSize = 20; }},
        {"the layer goes again", [](Scene& s) { s.extra = false; }},
        {"a crowd comes", [](Scene& s) { s.crowd = 300; }},
        {"the crowd moves as one", [](Scene& s) { s.crowdShift = 3; }},
        {"the crowd goes", [](Scene& s) { s.crowd = 0; }},
    };
    Scene scene;
    build(scene);
    ASSERT_TRUE(BothAlike()) << "first frame";
    EXPECT_TRUE(player->DrewAll());
    for (const Change& c : changes) {
        c.apply(scene);
        build(scene);
        EXPECT_TRUE(BothAlike()) << c.what;
        if (std::string(c.what) == "nothing") {
            EXPECT_TRUE(!player->DrewAll() && player->Drawn().empty());
        }
        if (std::string(c.what) == "a sprite moves by a fraction") {
            EXPECT_FALSE(player->DrewAll()) << "a small change draws a part";
        }
    }
}

TEST_F(IncrementalDrawingTest, PixelsLostOrSpoiltAreDrawnAgainWhenAsked) {
    list.Fill({0, 0, 64, 64}, Color(0, 0, 1));
    list.Fill({8, 8, 8, 8}, Color(1, 0, 0));
    Play();
    SDL_FillRect(surface, nullptr, 0);  // the pixels are gone (an expose, a new buffer)
    player->RedrawAll();
    EXPECT_TRUE(BothAlike());
    EXPECT_TRUE(player->DrewAll());

    // A list with more pushes than pops, a clip meeting nothing, a fill off the picture, and
    // broken numbers: nothing of it may reach past where it belongs.
    list.PushClip({0, 0, 32, 32});
    list.PushClip({40, 40, 8, 8});
    list.Fill({0, 0, 64, 64}, Color(1, 1, 1));
    list.PopClip();
    list.Fill({-1e30f, 2, 1e30f, 3}, Color(0, 1, 0));
    list.Fill({std::nanf(""), 0, 4, 4}, Color(0, 1, 0));
    list.PushClip({100, 100, 10, 10});
    EXPECT_TRUE(BothAlike());
    list.Clear();
    list.Fill({0, 0, 64, 64}, Color(0, 0, 1));
    EXPECT_TRUE(BothAlike()) << "what the broken list drew is undone";
    // A new background colour is a new picture.
    Play();
    player->Play(list, Color(1, 0, 0));
    EXPECT_TRUE(player->DrewAll());
}

TEST(DamageRegionTest, RectanglesBecomeTilesThatDoNotOverlap) {
    constexpr int T = DamageRegion::TILE;
    DamageRegion d;
    d.Reset(10 * T, 5 * T + 3);  // the last row of tiles is cut short
    EXPECT_TRUE(d.Empty());
    d.Add({T + 2, T + 2, 2, 2});        // one tile
    d.Add({3 * T - 1, T, 2, 1});        // the seam of two tiles on the same row
    d.Add({8 * T, 4 * T, 100 * T, 2 * T});  // past the far corner
    d.Add({-50, -50, 10, 10});          // wholly off the picture
    d.Add({1 << 30, 0, 1 << 30, 1 << 30});
    d.Add({0, 0, -5, 9});
    std::vector<SDL_Rect> rects = d.Rects();
    int64_t area = 0;
    for (size_t i = 0; i < rects.size(); ++i) {
        const SDL_Rect& r = rects[i];
        area += int64_t(r.w) * r.h;
        EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.w <= 10 * T && r.y + r.h <= 5 * T + 3);
        for (size_t j = 0; j < i; ++j) EXPECT_FALSE(SDL_HasIntersection(&r, &rects[j]));
    }
    // Tiles (1..3, 1) and the block (8..9, 4..5) cut at the picture's edges.
    EXPECT_EQ(area, int64_t(3 * T * T + 2 * T * (T + 3)));
    EXPECT_EQ(d.Area(), area);
    // A block of tiles comes back as one rectangle.
    d.Reset(8 * T, 8 * T);
    d.Add({2 * T, 3 * T, 3 * T, T});
    d.Add({2 * T + 4, 4 * T + 1, 3 * T - 8, 2 * T});
    d.Add({2 * T, 6 * T + 3, 3 * T, 1});
    rects = d.Rects();
    ASSERT_EQ(rects.size(), 1u);
    SDL_Rect expect{2 * T, 3 * T, 3 * T, 4 * T};
    EXPECT_TRUE(SDL_RectEquals(&rects[0], &expect));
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

namespace {

// The same list drawn by SDL's renderer alone and by the player drawing pictures, texts and fills
// into the surface itself: the pixels must be the same to the bit, on both kinds of target.
TEST(DrawListPlayerBlitTest, TintedAndFadedDrawsAreSDLsOwnPixels) {
    FontLibrary fonts;
    std::string problem;
    ASSERT_TRUE(fonts.Open(problem)) << problem;
    // A picture with every kind of pixel: opaque, see-through at many levels, and empty.
    auto glass = std::make_shared<Texture>("glass", 24, 24);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x)
            glass->SetPixel(x, y, Color(float(x) / 23, float(y) / 23, 0.6f, x < 3 ? 1.f : x > 20 ? 0.f : float(y) / 23));
    auto stone = std::make_shared<Texture>("stone", 16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) stone->SetPixel(x, y, Color(float(x) / 15, 0.3f, float(y) / 15, 1.f));
    // An opaque face whose rows are alike, as the middle of a frame stretched up and down is: the
    // player keeps one row of it at each size and copies or blends that into every row.
    auto face = std::make_shared<Texture>("face", 6, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) face->SetPixel(x, y, Color(0.1f + float(x) / 7, 0.8f, float(5 - x) / 5, 1.f));
    auto build = [&](DrawList& list) {
        list.Clear();
        list.Fill({0, 0, 96, 96}, Color(0.2f, 0.4f, 0.7f, 1.f));
        // That face plain, tinted, faded, part of it, and half off the target.
        list.SpritePart(face, {0, 0, 6, 4}, {2, 2, 30, 50}, Color::White());
        list.SpritePart(face, {0, 0, 6, 4}, {34, 10, 9, 70}, Color(0.6f, 1.f, 0.8f, 1.f));
        list.SpritePart(face, {0, 0, 6, 4}, {44, 0, 9, 70}, Color(1.f, 1.f, 1.f, 0.45f));
        list.SpritePart(face, {1, 1, 4, 2}, {54, 20, 13, 40}, Color::White());
        list.SpritePart(face, {0, 0, 6, 4}, {80, 50, 30, 60}, Color::White());
        // Shrunk to fewer rows than it has and narrower, and stretched wide and tall.
        list.SpritePart(face, {0, 0, 6, 4}, {62, 72, 5, 3}, Color::White());
        list.SpritePart(face, {0, 1, 6, 3}, {66, 2, 17, 41}, Color::White());
        list.Fill({10, 50, 60, 20}, Color(0.9f, 0.1f, 0.3f, 0.5f));
        // At their own size: tinted, faded, both, and half off the target.
        list.SpritePart(glass, {0, 0, 24, 24}, {4, 4, 24, 24}, Color(1.f, 0.5f, 0.25f, 1.f));
        list.SpritePart(glass, {0, 0, 24, 24}, {30, 4, 24, 24}, Color(1.f, 1.f, 1.f, 0.6f));
        list.SpritePart(glass, {0, 0, 24, 24}, {84, 80, 24, 24}, Color(0.3f, 0.9f, 0.6f, 0.8f));
        list.SpritePart(stone, {0, 0, 16, 16}, {60, 4, 16, 16}, Color(0.7f, 0.2f, 0.9f, 1.f));
        list.SpritePart(stone, {0, 0, 16, 16}, {-6, 40, 16, 16}, Color(0.7f, 0.8f, 0.9f, 0.4f));
        // A part of a picture, and pictures scaled to another size.
        list.SpritePart(glass, {4, 4, 12, 12}, {56, 30, 12, 12}, Color(0.5f, 1.f, 1.f, 0.9f));
        list.SpritePart(glass, {0, 0, 24, 24}, {20, 60, 37, 29}, Color(0.8f, 0.6f, 1.f, 0.7f));
        list.SpritePart(stone, {0, 0, 16, 16}, {70, 40, 22, 30}, Color(0.4f, 0.9f, 0.5f, 1.f));
        // Untinted see-through pictures: at their own size, a part of one half off the target.
        list.SpritePart(glass, {0, 0, 24, 24}, {50, 62, 24, 24}, Color::White());
        list.SpritePart(glass, {6, 2, 14, 18}, {-5, 70, 14, 18}, Color::White());
        // Parts drawn with the same tint in every frame (kept with it worked in from the second):
        // opaque, see-through, faded, one kept as a row; between them the see-through one
        // untinted; the second time half off the target.
        for (float x : {2.f, 74.f}) {
            list.SpritePart(stone, {0, 0, 16, 16}, {x, 64, 22, 30}, Color(0.5f, 0.5f, 0.5f, 1.f));
            list.SpritePart(glass, {0, 0, 24, 24}, {x + 4, 58, 37, 29}, Color(0.8f, 0.6f, 1.f, 0.7f));
            list.SpritePart(face, {0, 0, 6, 4}, {x + 10, 14, 9, 70}, Color(1.f, 1.f, 1.f, 0.45f));
            list.SpritePart(glass, {0, 0, 24, 24}, {x - 6, 36, 37, 29}, Color::White());
        }
        // Fills as SDL cuts them to whole pixels and blends them: the cells' frame strips, under two
        // pixels thick at fractional places; half off the target; under a pixel each way; opaque.
        const struct {
            Rect at;
            Color color;
        } fills[] = {
            {{6.594f, 70.455f, 34.29f, 1.71f}, Color(0.04f, 0.06f, 0.14f, 0.9f)},
            {{20.14f, 70.455f, 1.71f, 34.29f}, Color(0.04f, 0.06f, 0.14f, 0.9f)},
            {{-3.7f, 30.2f, 12.5f, 9.9f}, Color(0.9f, 0.8f, 0.1f, 0.5f)},
            {{88.5f, 84.5f, 20, 20}, Color(0.1f, 0.9f, 0.8f, 0.02f)},
            {{40.3f, 12.6f, 0.4f, 0.3f}, Color(1.f, 1.f, 1.f, 0.999f)},
            {{12.7f, 80.2f, 30.6f, 5.5f}, Color(0.3f, 0.2f, 0.9f, 1.f)},
            {{-20, -20, 200, 3.5f}, Color(0.5f, 0.1f, 0.1f, 1.f)},
        };
        for (const auto& f : fills) list.Fill(f.at, f.color);
        // Clipped, with a tinted text and its outline.
        list.PushClip({8, 20, 70, 40});
        list.Fill({4.5f, 18.3f, 40.2f, 7.7f}, Color(0.7f, 0.3f, 0.5f, 0.6f));
        list.Fill({50.5f, 50.5f, 40, 40}, Color(0.2f, 0.7f, 0.3f, 1.f));
        list.SpritePart(glass, {0, 0, 24, 24}, {60, 48, 24, 24}, Color::White());
        list.SpritePart(glass, {0, 0, 24, 24}, {0, 30, 24, 24}, Color(0.9f, 0.9f, 0.2f, 0.5f));
        list.AddText("Brickwell 42", {6, 22, 80, 30}, 15, 4, true, false, Color(1.f, 0.8f, 0.2f, 0.9f),
                     Color(0.1f, 0.f, 0.3f, 0.7f));
        list.PopClip();
        list.AddText("lines", {40, 70, 50, 20}, 12, 3, false, false, Color(0.2f, 1.f, 0.4f, 1.f), Color());
    };
    for (Uint32 format : {Uint32(SDL_PIXELFORMAT_ARGB8888), Uint32(SDL_PIXELFORMAT_RGB888)}) {
        std::vector<std::vector<Uint32>> pictures;
        for (bool own : {false, true}) {
            SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 96, 96, 32, format);
            ASSERT_NE(surface, nullptr);
            SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
            ASSERT_NE(renderer, nullptr);
            {
                DrawListPlayer player(renderer, &fonts, DrawListPlayer::Target::KeepsPixels, own ? surface : nullptr);
                DrawList list;
                build(list);
                player.Play(list);
                SDL_RenderFlush(renderer);
                if (own) {
                    // Drawn whole again, as after an expose: the parts drawn with the tint they
                    // had in the frame before now come from their copies with it worked in.
                    player.RedrawAll();
                    player.Play(list);
                    EXPECT_TRUE(player.DrewAll());
                    // Drawn again in part, over what the first frame left: the face's copies
                    // clipped to a damaged area.
                    list.Fill({20, 30, 30, 6}, Color(0.f, 1.f, 0.f, 1.f));
                    player.Play(list);
                    EXPECT_FALSE(player.DrewAll());
                    list.commands.pop_back();
                    player.Play(list);
                    SDL_RenderFlush(renderer);
                    // The stretched faces cost a row each, the other parts their whole size.
                    EXPECT_LT(player.CachedScaledBytes(), 4 * (37 * 29 + 22 * 30 + 7 * 40));
                }
            }
            const auto* first = static_cast<const Uint32*>(surface->pixels);
            pictures.emplace_back(first, first + size_t(surface->pitch / 4) * 96);
            SDL_DestroyRenderer(renderer);
            SDL_FreeSurface(surface);
        }
        size_t differ = 0;
        for (size_t i = 0; i < pictures[0].size(); ++i) differ += pictures[0][i] != pictures[1][i];
        EXPECT_EQ(differ, 0u) << SDL_GetPixelFormatName(format);
    }
}

}  // namespace
