/*
 * Drives the self-playing demo frame by frame through a real game, checking that it starts a new
 * game after a result and gives up control on a key press or click.
 */
#include "bot/Autoplay.h"

#include "game/GameFixture.h"

namespace {

class AutoplayTest : public GameFixture {
protected:
    void DemoFrames(Autoplay& demo, int n) {
        for (int i = 0; i < n; ++i) {
            // The demo acts before the engine's frame, so the input it sends can take effect in
            // that same frame.
            demo.BeforeFrame();
            clock += FRAME;
            Engine::Frame(FRAME);
            Input::BeginFrame();
        }
    }
};

TEST_F(AutoplayTest, AfterAGameEndsTheDemoWaitsThenStartsAnother) {
    StartGame(1);
    ObjRef<MainController> first(MainController::instance);
    first->ShowEndGame(true, false);
    Autoplay demo;
    // Stops ten frames short of the pause; the 40 frames after it end 30 past it, leaving time for
    // the new scene to load.
    DemoFrames(demo, int(Autoplay::RESULT_PAUSE) - 10);
    EXPECT_TRUE(first.Get()) << "the result panel stays up for a moment";
    DemoFrames(demo, 40);
    EXPECT_FALSE(first.Get()) << "replay loads a new game scene";
    ASSERT_NE(MainController::instance, nullptr);
    EXPECT_EQ(MainController::instance->gameState, MainController::GAMESTATE::PLAYING);
    EXPECT_EQ(demo.GamesEnded(), 1);
}

TEST_F(AutoplayTest, APersonsKeyOrClickHandsTheGameBack) {
    for (bool click : {false, true}) {
        StartGame(1);
        Autoplay demo;
        DemoFrames(demo, 20);
        EXPECT_GT(demo.Player().PiecesSeen(), 0);
        if (click) Input::Pointer({0, PointerEvent::Phase::Down, {5, 5}});
        else Input::KeyEvent(KeyCode::Down, true);
        DemoFrames(demo, 1);
        // One frame is enough: the demo notices the input in the first BeforeFrame after it.
        EXPECT_FALSE(demo.Active()) << (click ? "click" : "key");
        // The bot holds no key once it has handed over.
        for (KeyCode k : {KeyCode::Left, KeyCode::Right, KeyCode::Up, KeyCode::Space, KeyCode::F})
            EXPECT_FALSE(Input::GetKey(k));
        int seen = demo.Player().PiecesSeen();
        // Empties the sounds gathered while the demo was still steering, so the count below covers
        // only the 120 frames after the handover.
        Sounds();
        DemoFrames(demo, 120);
        EXPECT_EQ(demo.Player().PiecesSeen(), seen);
        EXPECT_EQ(Count(Sounds(), "Move"), 0) << "nobody steers the pieces any more";
        // The key or pointer is still down from this pass and would carry over into the next.
        Input::Reset();
    }
}

}  // namespace
