#include "engine/ScreenTexts.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr Vector2 SCREEN{540, 960};
constexpr int LEFT = 3, CENTER = 4;  // Text::Align

void Say(DrawList& list, const std::string& text, Rect at, float alpha = 1, int align = CENTER) {
    list.AddText(text, at, 30, align, false, false, Color(1, 1, 1, alpha), Color::Clear());
}

// A picture whose left half is opaque and right half clear, like a button's edge or a cut-out.
std::shared_ptr<Texture> HalfOpaque() {
    auto t = std::make_shared<Texture>("half", 10, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) t->SetPixel(x, y, Color(0, 0, 0, x < 5 ? 1.f : 0.f));
    return t;
}

std::vector<std::string> Read(const DrawList& list) { return ScreenTexts::Read(list, SCREEN); }

}  // namespace

// A screen reads top to bottom, and one line left to right, whatever order it was drawn in.
TEST(ScreenTextsTest, ReadTopToBottomThenLeftToRight) {
    DrawList list;
    Say(list, "SCORE", {300, 400, 200, 40});
    Say(list, "TITLE", {0, 50, 540, 60});
    Say(list, "RIGHT", {400, 700, 100, 40}, 1, LEFT);
    Say(list, "LEFT", {20, 700, 100, 40}, 1, LEFT);
    EXPECT_EQ(Read(list), (std::vector<std::string>{"TITLE", "SCORE", "LEFT", "RIGHT"}));
}

// What a player cannot read is left out: off screen, clipped away, faded out, blank, or under an
// opaque fill or picture drawn later. A dim layer or a clear part of a picture leaves it readable.
TEST(ScreenTextsTest, LeaveOutWhatAPlayerCannotSee) {
    struct Case {
        const char* what;
        void (*draw)(DrawList&);
        bool seen;
    };
    const Case cases[] = {
        {"in plain sight", [](DrawList& l) { Say(l, "X", {100, 100, 100, 40}); }, true},
        {"below the screen", [](DrawList& l) { Say(l, "X", {100, 980, 100, 40}); }, false},
        {"half off the edge", [](DrawList& l) { Say(l, "X", {-40, 100, 100, 40}); }, true},
        {"outside its clip", [](DrawList& l) {
             l.PushClip({0, 0, 540, 300});
             Say(l, "X", {100, 400, 100, 40});
             l.PopClip();
         }, false},
        {"after its clip closed", [](DrawList& l) {
             l.PushClip({0, 0, 540, 300});
             l.PopClip();
             Say(l, "X", {100, 400, 100, 40});
         }, true},
        {"faded out", [](DrawList& l) { Say(l, "X", {100, 100, 100, 40}, 0.05f); }, false},
        {"blank", [](DrawList& l) { Say(l, " \n", {100, 100, 100, 40}); }, false},
        {"under an opaque panel", [](DrawList& l) {
             Say(l, "X", {100, 100, 100, 40});
             l.Fill({0, 0, 540, 300}, Color::Black());
         }, false},
        {"over the panel", [](DrawList& l) {
             l.Fill({0, 0, 540, 300}, Color::Black());
             Say(l, "X", {100, 100, 100, 40});
         }, true},
        {"under a dim layer", [](DrawList& l) {
             Say(l, "X", {100, 100, 100, 40});
             l.Fill({0, 0, 540, 960}, Color(0, 0, 0, 0.6f));
         }, true},
        {"partly under a panel", [](DrawList& l) {
             Say(l, "WIDE TEXT", {0, 100, 540, 40});
             l.Fill({0, 0, 200, 300}, Color::Black());
         }, true},
        {"under the clear half of a picture", [](DrawList& l) {
             Say(l, "X", {300, 100, 100, 40});
             l.SpritePart(HalfOpaque(), {0, 0, 10, 10}, {0, 0, 540, 300}, Color::White());
         }, true},
        {"under the opaque half of a picture", [](DrawList& l) {
             Say(l, "X", {100, 100, 100, 40});
             l.SpritePart(HalfOpaque(), {0, 0, 10, 10}, {0, 0, 540, 300}, Color::White());
         }, false},
        {"under a panel that is clipped away there", [](DrawList& l) {
             Say(l, "X", {100, 100, 100, 40});
             l.PushClip({0, 500, 540, 460});
             l.Fill({0, 0, 540, 960}, Color::Black());
             l.PopClip();
         }, true},
    };
    for (const Case& c : cases) {
        DrawList list;
        c.draw(list);
        EXPECT_EQ(Read(list).size(), c.seen ? 1u : 0u) << c.what;
    }
}
