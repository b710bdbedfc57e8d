/*
 * Drives a horizontal scroll view with simulated pointer events and checks where its content ends
 * up. Each test starts from a fresh canvas, view and content, moves the content by normalized
 * position or by a drag, and reads the result back in canvas units. Input is given in screen
 * pixels and takes effect as frames are run, so each pointer event is followed by at least one
 * frame.
 */
#include "engine/ScrollRect.h"

#include "engine/Canvas.h"
#include "engine/EngineFixture.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Input.h"

namespace {

// The 540x960 test screen shows the 720x1280 canvas at 0.75 pixels a unit.
constexpr Vector2 CENTRE{270, 480};

// A 400-unit view over 1600 units of content, scrolling sideways.
class ScrollRectTest : public EngineFixture {
protected:
    ScrollRect* scroll = nullptr;
    GameObject* content = nullptr;
    void SetUp() override {
        EngineFixture::SetUp();
        auto* canvas = GameObject::Create("Canvas");
        canvas->AddComponent<Canvas>();
        auto* view = GameObject::Create("View", canvas);
        view->transform.sizeDelta = {400, 400};
        view->AddComponent<Image>();
        content = GameObject::Create("Content", view);
        content->transform.SetAnchor({0, 0.5f});
        content->transform.sizeDelta = {1600, 400};
        scroll = view->AddComponent<ScrollRect>();
        scroll->content = content;
        Frames(1);
    }
    // In canvas units: 0 with the content's left edge on the view's, down to 400 - 1600 = -1200
    // with the right edges together.
    float X() const { return content->transform.anchoredPosition.x; }
    // Drags by `dx` screen pixels over `frames` frames; releases unless told to hold on.
    void Drag(float dx, int frames, bool release = true) {
        Input::Pointer({1, PointerEvent::Phase::Down, CENTRE});
        Frames(1);
        for (int i = 1; i <= frames; ++i) {
            // Counting from 1 puts the last move exactly at `dx`: -150 over 15 frames goes 10
            // pixels a frame. The release below is at that same point and adds no travel.
            Input::Pointer({1, PointerEvent::Phase::Move, {CENTRE.x + dx * float(i) / float(frames), CENTRE.y}});
            Frames(1);
        }
        if (!release) return;
        Input::Pointer({1, PointerEvent::Phase::Up, {CENTRE.x + dx, CENTRE.y}});
        Frames(1);
    }
};

}  // namespace

TEST_F(ScrollRectTest, NormalizedPositionsMapTheContentEdgesOnTheView) {
    EXPECT_FLOAT_EQ(scroll->HorizontalNormalizedPosition(), 0);
    scroll->SetHorizontalNormalizedPosition(1);
    EXPECT_FLOAT_EQ(X(), -1200);
    scroll->SetHorizontalNormalizedPosition(0.25f);
    EXPECT_FLOAT_EQ(X(), -300);
    EXPECT_FLOAT_EQ(scroll->HorizontalNormalizedPosition(), 0.25f);
    scroll->SetVerticalNormalizedPosition(0.7f);  // not a scrolling axis: nothing moves
    EXPECT_FLOAT_EQ(content->transform.anchoredPosition.y, 0);
}

TEST_F(ScrollRectTest, TheContentFollowsTheFingerAndGlidesOnAfterAFlick) {
    // Starting at -600 leaves room both ways: the drag ends at -800, clear of the edges, so no
    // resistance blurs the 150 / 0.75 = 200 units.
    scroll->SetHorizontalNormalizedPosition(0.5f);
    Drag(-150, 15, false);
    EXPECT_NEAR(X(), -600 - 200, 0.5f) << "150 pixels are 200 units";
    Input::Pointer({1, PointerEvent::Phase::Up, {CENTRE.x - 150, CENTRE.y}});
    Frames(1);
    const float released = X();
    EXPECT_LT(scroll->Velocity().x, 0);
    Frames(30);
    EXPECT_LT(X(), released - 20) << "inertia carries it on";
    Frames(600);
    EXPECT_EQ(scroll->Velocity().x, 0) << "and it comes to rest";
}

TEST_F(ScrollRectTest, PulledPastAnEdgeItStretchesLessAndSpringsBack) {
    Drag(150, 15, false);
    EXPECT_GT(X(), 0);
    // Followed one to one, the content would be at 200.
    EXPECT_LT(X(), 150) << "the pull meets resistance";
    Input::Pointer({1, PointerEvent::Phase::Up, {CENTRE.x + 150, CENTRE.y}});
    Frames(120);
    EXPECT_NEAR(X(), 0, 0.5f);

    scroll->movementType = ScrollRect::MovementType::Clamped;
    Drag(150, 15);
    EXPECT_FLOAT_EQ(X(), 0);
}
