#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "scenes/Painter.h"

namespace {

using Shape = Painter::Shape;
using Paint = Painter::Paint;

// Every way of filling a canvas: plain and blended over, atop and erased, a gradient and a glow,
// feathered, and wrapped across the edges so that a shape near the bottom reaches the top rows.
void PaintAll(Painter& p) {
    const float w = float(p.Width()), h = float(p.Height());
    p.Fill(Shape::RoundRect(1, 1, w - 2, h - 2, 6), Paint::Linear({0, 0}, Color(0.9f, 0.3f, 0.1f), {0, h},
                                                                 Color(0.1f, 0.2f, 0.8f, 0.7f)));
    p.Fill(Shape::Circle({w * 0.4f, h * 0.55f}, h * 0.3f),
           Paint::Radial({w * 0.4f, h * 0.55f}, h * 0.3f, Color(1, 1, 1, 0.9f), Color(1, 1, 0, 0.1f)),
           Painter::Blend::Over, 4.5f);
    p.Fill(Shape::Line({2, h - 3}, {w - 2, 3}, 3), Color(0, 0, 0, 0.5f), Painter::Blend::Atop);
    p.Fill(Shape::Ring({w * 0.7f, h * 0.3f}, 6, 2), Color(1, 1, 1), Painter::Blend::Erase, 2);
    p.FillWrapped(Shape::Circle({w * 0.8f, h - 2}, 5), Color(0.2f, 1, 0.4f, 0.8f));
}

// A picture painted a band of rows at a time is the one painted whole, to the byte, whatever the
// band's height.
TEST(PainterTest, APicturePaintedInBandsIsThePicturePaintedWhole) {
    constexpr int W = 37, H = 29;
    std::vector<uint8_t> whole(W * H * 4);
    Painter all(W, H);
    PaintAll(all);
    all.CopyTo(whole.data());
    for (int band : {1, 5, 14, 28, 40}) {
        std::vector<uint8_t> banded(W * H * 4, 0xAB);
        for (int y = 0; y < H; y += band) {
            Painter part(W, H, y, band);
            PaintAll(part);
            part.CopyTo(banded.data());
        }
        EXPECT_EQ(banded, whole) << "bands of " << band << " rows";
    }
}

}  // namespace
