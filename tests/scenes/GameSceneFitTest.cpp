// The game screen fits itself to a window whose size changes during a game, as the menus do.
#include "game/GameFixture.h"
#include "ui/UICamera.h"

namespace {

class GameSceneFitTest : public GameFixture {
protected:
    void TearDown() override {
        Engine::SetScreenSize({540, 960});
        GameFixture::TearDown();
    }
    // The playing screen's scale, the controls' place, and their lowest point on screen in pixels.
    struct Fit {
        float scale, panelY, controlsBottom;
    };
    static Fit Measure() {
        GameObject* screen = SceneManager::Find("PlayScreen");
        GameObject* panel = SceneManager::Find("BottomPanel");
        Rect left = SceneRenderer::ScreenRect(SceneManager::Find("leftBtn"));
        return {screen->transform.localScale.x, panel->transform.anchoredPosition.y, left.y + left.h};
    }
};

TEST_F(GameSceneFitTest, ATallerWindowInTheMiddleOfAGameRefitsTheBoardAndTheControls) {
    Engine::SetScreenSize({540, 1300});
    StartGame(0);
    const Fit fresh = Measure();

    Engine::SetScreenSize({540, 960});
    StartGame(0);
    const Fit before = Measure();
    Frames(10);
    Engine::SetScreenSize({540, 1300});
    Frames(1);
    const Fit after = Measure();
    EXPECT_NE(after.scale, before.scale);
    EXPECT_FLOAT_EQ(after.scale, fresh.scale) << "as a game started at that size";
    EXPECT_FLOAT_EQ(after.panelY, fresh.panelY);
    EXPECT_NEAR(after.controlsBottom, fresh.controlsBottom, 0.5f) << "the controls sit where they belong";
}

// Where the parts of the game screen sit, in screen pixels.
struct Parts {
    Rect well, bar, pause, hold, next, next2, info, goal;
};
Parts Where() {
    auto at = [](const char* name) { return SceneRenderer::ScreenRect(SceneManager::Find(name)); };
    Rect bar = at("leftBtn");
    for (const char* b : {"downBtn", "rightBtn", "holdBtn", "dropBtn", "rotateBtn"}) {
        Rect r = at(b);
        float top = std::min(bar.y, r.y), bottom = std::max(bar.y + bar.h, r.y + r.h);
        float left = std::min(bar.x, r.x), right = std::max(bar.x + bar.w, r.x + r.w);
        bar = {left, top, right - left, bottom - top};
    }
    return {at("Well"), bar, at("pauseBtn"), at("holdBox"), at("NextBox"), at("Next2Box"), at("InfoBox"),
            SceneRenderer::ScreenRect(SceneManager::Find("Side/GoalBox"))};
}
bool Overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}
void ExpectSameRect(const Rect& a, const Rect& b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 0.01f) << what;
    EXPECT_NEAR(a.y, b.y, 0.01f) << what;
    EXPECT_NEAR(a.w, b.w, 0.01f) << what;
    EXPECT_NEAR(a.h, b.h, 0.01f) << what;
}

// On a tall phone the well and the controls fill the height: the boxes in rows over the well, the
// controls low in the screen, and no empty band between them. A 19.5:9 phone (540x1170, 390x844)
// is the design's tallest shape, where the design's well is as wide as the screen allows and
// bands are left over and under the controls.
TEST_F(GameSceneFitTest, ATallPhoneFillsItsHeightWithTheWellAndTheControls) {
    for (Vector2 size : {Vector2{1080, 2520}, Vector2{540, 1300}, Vector2{1080, 2400}, Vector2{540, 1170},
                         Vector2{390, 844}}) {
        SCOPED_TRACE(std::to_string(int(size.x)) + "x" + std::to_string(int(size.y)));
        Engine::SetScreenSize(size);
        StartGame(0);
        const Parts p = Where();
        const float gap = size.y * 0.02f;
        EXPECT_GT(p.bar.y, p.well.y + p.well.h) << "the controls are under the well";
        EXPECT_LT(p.bar.y - (p.well.y + p.well.h), gap) << "with no band between them";
        EXPECT_LE(p.bar.y + p.bar.h, size.y) << "inside the screen";
        EXPECT_GT(size.y - (p.bar.y + p.bar.h), 0.01f * size.y) << "clear of the bottom edge";
        EXPECT_GT(p.well.w, 0.72f * size.x) << "the well takes the width";
        // The boxes in rows over the well, side by side, apart and on the screen.
        const Rect rows[] = {p.pause, p.hold, p.next, p.next2, p.info, p.goal};
        for (size_t i = 0; i < std::size(rows); ++i) {
            SCOPED_TRACE(i);
            EXPECT_GE(rows[i].y, 0);
            EXPECT_LT(rows[i].y + rows[i].h, p.well.y) << "over the well";
            EXPECT_GE(rows[i].x, 0);
            EXPECT_LE(rows[i].x + rows[i].w, size.x);
            for (size_t j = i + 1; j < std::size(rows); ++j) EXPECT_FALSE(Overlap(rows[i], rows[j])) << j;
        }
        EXPECT_LT(p.info.y - 0, gap) << "from the top of the screen";
    }
}

// Where the tall rows would not show the well larger (up to about 2:1) nothing moves: the
// playing screen keeps the camera's fit and the column beside the well. A round trip through the
// tall arrangement comes back the same.
TEST_F(GameSceneFitTest, TheDesignShapesKeepTheirFitAndComeBackFromATallWindow) {
    for (Vector2 size : {Vector2{540, 960}, Vector2{540, 1080}, Vector2{768, 1024}}) {
        SCOPED_TRACE(std::to_string(int(size.x)) + "x" + std::to_string(int(size.y)));
        Engine::SetScreenSize(size);
        StartGame(0);
        const Fit fit = Measure();
        const UICamera& camera = *UICamera::instance;
        const float s = std::min((camera.virtualHeight - UICamera::BORDER_HEIGHT) / UICamera::SCREEN_HEIGHT,
                                 (camera.virtualWidth - UICamera::BORDER_WIDTH) / UICamera::SCREEN_WIDTH);
        EXPECT_FLOAT_EQ(fit.scale, s);
        EXPECT_FLOAT_EQ(fit.panelY, (camera.virtualHeight - UICamera::SCREEN_HEIGHT * s) * 0.5f);
        const Parts before = Where();
        EXPECT_GT(before.hold.x, before.well.x + before.well.w) << "the column beside the well";
        EXPECT_GT(before.info.y, before.next2.y);

        Engine::SetScreenSize({size.x, size.x * 2.6f});
        Frames(1);
        ASSERT_LT(Where().hold.y, Where().well.y) << "tall: the boxes over the well";
        Engine::SetScreenSize(size);
        Frames(1);
        const Parts after = Where();
        const Fit back = Measure();
        EXPECT_FLOAT_EQ(back.scale, fit.scale);
        EXPECT_FLOAT_EQ(back.panelY, fit.panelY);
        ExpectSameRect(after.well, before.well, "well");
        ExpectSameRect(after.bar, before.bar, "controls");
        ExpectSameRect(after.pause, before.pause, "pause");
        ExpectSameRect(after.hold, before.hold, "hold");
        ExpectSameRect(after.info, before.info, "info");
        EXPECT_FALSE(SceneManager::Find("Side/GoalBox")->ActiveSelf()) << "the tall rows' goal box is hidden";
    }
}

}  // namespace
