/*
 * Checks the JSON that Snapshot::Fill writes during a game and after leaving it: a known board and
 * piece are set up, and their cells, ghost and counters are compared with exact values.
 */
#include "game/GameSnapshot.h"

#include "GameFixture.h"
#include "engine/Snapshot.h"

namespace {

class GameSnapshotTest : public GameFixture {};

TEST_F(GameSnapshotTest, ASnapshotCarriesTheBoardThePiecesAndTheCounters) {
    StartGame(3);
    // Board gives its piece type 0, which becomes the third number of its cells in the "board"
    // list; the current piece's cells carry 6. These cells lie in columns 0 and 1, so the ghost in
    // columns 4 and 5 reaches row 0.
    Board({"xx........"}, 0);
    Current(6, {4, 10});
    Json s;
    Snapshot::Fill(s);
    for (const char* key : {"state", "mode", "score", "lines", "diff", "goal", "levelGoal", "topRow", "passTime",
                            "remainTime", "timer", "current", "ghost", "hold", "next", "board"})
        EXPECT_TRUE(s.contains(key)) << key;
    EXPECT_EQ(s["state"], "PLAYING");
    EXPECT_EQ(s["mode"], 0);
    EXPECT_EQ(s["diff"], 3);
    EXPECT_EQ(s["levelGoal"], 14);
    EXPECT_EQ(s["current"]["type"], 6);
    EXPECT_EQ(s["current"]["pos"], Json::array({4, 10}));
    EXPECT_EQ(s["current"]["cells"], Json::parse("[[4,10],[5,10],[5,11],[4,11]]"));
    EXPECT_EQ(s["current"]["movable"], true);
    EXPECT_EQ(s["ghost"]["cells"], Json::parse("[[4,0],[5,0],[5,1],[4,1]]"));
    EXPECT_EQ(s["hold"], -1);
    EXPECT_EQ(s["next"].size(), 2u);
    // The landed cells first (they were put at the front of the list), then the current piece.
    EXPECT_EQ(s["board"], Json::parse("[[0,0,0],[1,0,0],[4,10,6],[5,10,6],[5,11,6],[4,11,6]]"));

    mc().OnHoldClick();
    Json held;
    Snapshot::Fill(held);
    EXPECT_EQ(held["hold"], 6);
}

TEST_F(GameSnapshotTest, OutsideTheGameSceneNoGameFieldIsAdded) {
    StartGame(0);
    mc().OnMenuClick();
    Frames(1);
    Json s;
    Snapshot::Fill(s);
    EXPECT_FALSE(s.contains("board"));
}

}  // namespace
