#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "game/GameFixture.h"
#include "game/MainController.h"

namespace {

using State = MainController::GAMESTATE;

bool Shown(const GameObject* o) {
    return o && o->ActiveSelf();
}

class AppPauseTest : public GameFixture {};

// Leaving the application pauses only a running game, and coming back changes no state. (That
// the store is written is shown with a store on disk in tests/platform/FocusPauseTest.cpp.)
TEST_F(AppPauseTest, OnlyARunningGamePausesAndComingBackNeverResumes) {
    struct Case {
        const char* name;
        State before;
    };
    const Case cases[] = {{"playing", State::PLAYING}, {"paused", State::PAUSED}, {"ended", State::ENDGAME}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartGame(0);
        Frames(2);
        if (c.before == State::PAUSED) mc().OnPauseClick();
        if (c.before == State::ENDGAME) mc().ShowEndGame(true, false);
        Frames(1);

        Engine::ApplicationPause(true);
        EXPECT_EQ(mc().gameState, c.before == State::PLAYING ? State::PAUSED : c.before);
        if (c.before == State::PLAYING) {
            EXPECT_TRUE(Shown(mc().pausePanel));
            EXPECT_FALSE(Shown(mc().playBotPanel));
        }
        float played = mc().passTime;
        Frames(30);
        Engine::ApplicationPause(false);
        Frames(30);
        EXPECT_EQ(mc().gameState, c.before == State::PLAYING ? State::PAUSED : c.before);
        if (c.before != State::ENDGAME) {
            EXPECT_EQ(mc().passTime, played) << "the clock stood still";
        }
    }
}

}  // namespace
