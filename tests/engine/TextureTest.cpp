#include "engine/Texture.h"

#include <gtest/gtest.h>

#include <memory>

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
