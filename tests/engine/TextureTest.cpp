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
