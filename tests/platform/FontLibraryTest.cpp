#include "platform/FontLibrary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The letters a face renders for `text`, as bytes (white on transparent, alpha carries the shape).
std::vector<uint8_t> Rendered(TTF_Font* face, const char* text) {
    std::vector<uint8_t> bytes;
    SDL_Surface* s = TTF_RenderUTF8_Blended(face, text, SDL_Color{255, 255, 255, 255});
    if (!s) return bytes;
    bytes.push_back(uint8_t(s->w));
    bytes.push_back(uint8_t(s->h));
    for (int y = 0; y < s->h; ++y) {
        const auto* row = static_cast<const uint8_t*>(s->pixels) + y * s->pitch;
        bytes.insert(bytes.end(), row, row + s->w * 4);
    }
    SDL_FreeSurface(s);
    return bytes;
}

}  // namespace

// One face per weight is resized for every use: whatever sizes and outlines came before, a text
// comes out exactly as from a face opened at its own size.
TEST(FontLibraryTest, AResizedFaceRendersAsAFaceOpenedAtThatSize) {
    FontLibrary fonts;
    std::string problem;
    if (!fonts.Open(problem)) GTEST_SKIP() << problem;
    const char* text = "Brickwell 1234";
    const std::vector<uint8_t> first = Rendered(fonts.Face(24, false), text);
    ASSERT_FALSE(first.empty());
    Rendered(fonts.Face(40, false, 3), text);
    Rendered(fonts.Face(18, true), text);
    EXPECT_EQ(Rendered(fonts.Face(24, false), text), first);

    TTF_Font* own = TTF_OpenFont(fonts.RegularPath().c_str(), 24);
    ASSERT_NE(own, nullptr);
    TTF_SetFontHinting(own, TTF_HINTING_LIGHT);
    EXPECT_EQ(Rendered(own, text), first);
    TTF_CloseFont(own);

    TTF_Font* outlined = TTF_OpenFont(fonts.RegularPath().c_str(), 40);
    ASSERT_NE(outlined, nullptr);
    TTF_SetFontOutline(outlined, 3);
    TTF_SetFontHinting(outlined, TTF_HINTING_LIGHT);
    EXPECT_EQ(Rendered(fonts.Face(40, false, 3), text), Rendered(outlined, text));
    TTF_CloseFont(outlined);
}
