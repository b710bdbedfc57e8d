// The game screen fits itself to a window whose size changes during a game, as the menus do.
#include "game/GameFixture.h"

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

}  // namespace
