#include "engine/Texture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

TEST(TextureTest, APictureMadeOnFirstUseKnowsItsSizeAndPaintsOnceWhenItsPixelsAreRead) {
    int paints = 0;
    Texture texture("corner", 3, 2, [&paints](uint8_t* rgba) {
        ++paints;
        Texture::Store(rgba, Color(1, 0, 0, 1));  // only the top-left pixel
    });
    EXPECT_EQ(texture.Width(), 3);
    EXPECT_EQ(texture.Height(), 2);
    EXPECT_FALSE(texture.Prepared());
    EXPECT_EQ(paints, 0);

    EXPECT_EQ(texture.GetPixel(0, 0), Color(1, 0, 0, 1));
    EXPECT_EQ(texture.GetPixel(2, 1), Color::Clear());  // the rest starts transparent
    EXPECT_EQ(texture.Pixels().size(), 3u * 2u * 4u);
    EXPECT_TRUE(texture.Prepared());

    // Written like any other picture afterwards, and never painted over again.
    texture.SetPixel(2, 1, Color(0, 0, 1, 1));
    EXPECT_EQ(texture.GetPixel(2, 1), Color(0, 0, 1, 1));
    texture.Prepare();
    EXPECT_EQ(paints, 1);
    EXPECT_EQ(texture.GetPixel(2, 1), Color(0, 0, 1, 1));
}

TEST(TextureTest, APictureWithoutAMakerIsAPlainTransparentOne) {
    Texture texture("blank", 2, 2, nullptr);
    EXPECT_TRUE(texture.Prepared());
    EXPECT_EQ(texture.Pixels().size(), 16u);
    EXPECT_EQ(texture.GetPixel(1, 1), Color::Clear());
}

// A made picture whose showing pixels share one colour, and whose clear ones another, is kept at a
// byte a pixel; whatever reads it gets the painted bytes back, the clear pixels' colour included.
TEST(TextureTest, APictureOfOneColourIsKeptSmallAndReadBackToTheByte) {
    struct Case {
        const char* what;
        std::vector<uint8_t> rgba;  // 2 x 2 pixels
        bool small;
    } cases[] = {
        {"an icon: one colour, coverage in the alpha", {9, 8, 7, 255, 9, 8, 7, 40, 0, 0, 0, 0, 9, 8, 7, 1}, true},
        {"clear pixels of a colour of their own", {9, 8, 7, 255, 5, 5, 5, 0, 9, 8, 7, 128, 5, 5, 5, 0}, true},
        {"nothing but clear pixels", {1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0}, true},
        {"two colours", {9, 8, 7, 255, 9, 8, 6, 255, 0, 0, 0, 0, 0, 0, 0, 0}, false},
        {"clear pixels of two colours", {9, 8, 7, 255, 0, 0, 0, 0, 0, 0, 1, 0, 9, 8, 7, 255}, false},
    };
    for (const Case& c : cases) {
        Texture texture("t", 2, 2, [&c](uint8_t* rgba) { std::copy(c.rgba.begin(), c.rgba.end(), rgba); });
        EXPECT_EQ(texture.KeptInOneColour(), c.small) << c.what;
        std::vector<uint8_t> scratch;
        const uint8_t* read = texture.Rgba(scratch);
        ASSERT_NE(read, nullptr) << c.what;
        EXPECT_EQ(std::vector<uint8_t>(read, read + 16), c.rgba) << c.what;
        EXPECT_TRUE(texture.HasPixels()) << c.what;
        EXPECT_EQ(texture.GetPixel(1, 0), Color(c.rgba[4] / 255.f, c.rgba[5] / 255.f, c.rgba[6] / 255.f, c.rgba[7] / 255.f))
            << c.what;
        // Written after it is made: spread out for good, the write lands and the rest stays.
        texture.SetPixel(0, 1, Color(1, 0, 0, 1));
        EXPECT_FALSE(texture.KeptInOneColour()) << c.what;
        std::vector<uint8_t> written = c.rgba;
        written[8] = 255, written[9] = 0, written[10] = 0, written[11] = 255;
        EXPECT_EQ(texture.Pixels(), written) << c.what;
    }
}

// A painted picture lets its pixels go only when its maker can make them again as they were: the
// same bytes come back on the next read (four bytes a pixel or kept in one colour), asking whether
// it has pixels paints nothing, and a picture written after it was made, or never made by a
// maker, keeps its pixels.
TEST(TextureTest, APictureLetGoIsPaintedAgainWhenReadTheSameBytesUnlessItWasWritten) {
    const struct {
        const char* what;
        Color ink;
        Color other;
    } pictures[] = {
        {"of many colours", Color(1, 0.5f, 0, 1), Color(0, 0.25f, 1, 0.5f)},
        {"of one colour", Color(1, 1, 1, 1), Color(1, 1, 1, 0.5f)},
    };
    for (const auto& p : pictures) {
        SCOPED_TRACE(p.what);
        int paints = 0;
        Texture texture("ring", 5, 4, [&](uint8_t* rgba) {
            ++paints;
            for (int i = 0; i < 5 * 4; ++i) Texture::Store(rgba + 4 * i, i % 3 ? p.ink : p.other);
        });
        EXPECT_FALSE(texture.LetGo()) << "nothing to let go before it is made";
        std::vector<uint8_t> scratch;
        const uint8_t* made = texture.Rgba(scratch);
        const std::vector<uint8_t> first(made, made + 5 * 4 * 4);
        EXPECT_TRUE(texture.LetGo());
        EXPECT_FALSE(texture.Prepared());
        EXPECT_TRUE(texture.HasPixels());
        EXPECT_EQ(paints, 1) << "asked about, not painted";
        const uint8_t* again = texture.Rgba(scratch);
        EXPECT_EQ(std::vector<uint8_t>(again, again + first.size()), first);
        EXPECT_EQ(paints, 2);

        texture.SetPixel(0, 0, Color(0, 1, 0, 1));
        EXPECT_FALSE(texture.LetGo()) << "what was written would be lost";
        EXPECT_EQ(texture.GetPixel(0, 0), Color(0, 1, 0, 1));
    }
    Texture plain("plain", 2, 2);
    EXPECT_FALSE(plain.LetGo());
    EXPECT_TRUE(plain.Prepared());
}
