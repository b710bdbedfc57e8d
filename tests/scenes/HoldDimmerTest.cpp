// A spent hold looks spent: the hold box and the hold button fade while the piece a hold brought
// in is in play, and only then (not through every landing).
#include "engine/CanvasGroup.h"
#include "game/GameFixture.h"

namespace {

class HoldDimmerTest : public GameFixture {
protected:
    static float Alpha(const char* name) {
        auto* group = SceneManager::Find(name)->GetComponent<CanvasGroup>();
        return group ? group->alpha : 1;
    }
    void ExpectLit(bool lit) {
        for (const char* name : {"holdBox", "holdBtn"}) {
            SCOPED_TRACE(name);
            if (lit)
                EXPECT_EQ(Alpha(name), 1);
            else
                EXPECT_LT(Alpha(name), 0.6f);
        }
    }
};

TEST_F(HoldDimmerTest, TheHoldFadesForThePieceAHoldBroughtIn) {
    StartGame(0);
    ExpectLit(true);
    TapObject("holdBtn");
    Frames(1);
    ASSERT_NE(mc().holdBrick->parts.size(), 0u);
    ExpectLit(false);

    // The held-in piece lands: the box lights while the landing is worked out, and the next piece
    // may hold.
    Tap(KeyCode::Space);
    ASSERT_TRUE(RunUntil([this] { return !mc().currentBrick->movable; }));
    Frames(1);
    ASSERT_FALSE(mc().holdable);
    ExpectLit(true);
    ASSERT_TRUE(RunUntil([this] { return mc().holdable; }));
    Frames(1);
    ExpectLit(true);

    // An ordinary landing never fades it.
    Brick* before = mc().currentBrick.Get();
    Tap(KeyCode::Space);
    for (int i = 0; i < 60 && mc().currentBrick.Get() == before; ++i) {
        Frames(1);
        ExpectLit(true);
    }
}

}  // namespace
