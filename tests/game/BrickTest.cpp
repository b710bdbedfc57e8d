/*
 * Drives pieces through the real game scene and checks how they turn, fall, slide, lock and draw
 * their outline. The scene tests start a game, usually place a shape with Current, advance time
 * and read back cells, position and sounds. FrameAt sets the wall clock to an absolute offset,
 * while Frames adds 1/60 s to it. Reading Sounds empties the log, so a bare call discards earlier
 * effects before the action under test.
 */
#include "game/Brick.h"

#include <cmath>
#include <limits>

#include "GameFixture.h"

namespace {

using Cells = std::vector<std::pair<int, int>>;

class BrickTest : public GameFixture {};

// ---- Speed ----------------------------------------------------------------------------------

TEST(CalculateSpeed, FollowsTheTableForEveryDifficulty) {
    // Seconds per row, indexed by difficulty. Outside 0 to 17 the nearest end holds, so -3 gives
    // 1.0 and 40 gives 0.02.
    const float table[] = {1.0f,  0.9f,   0.805f, 0.715f, 0.63f,  0.55f, 0.475f, 0.405f, 0.34f,
                           0.28f, 0.225f, 0.175f, 0.13f,  0.09f,  0.055f, 0.025f, 0.02f, 0.02f};
    for (int d = 0; d < 18; ++d) EXPECT_NEAR(MainController::CalculateSpeed(d), table[d], 1e-5) << "difficulty " << d;
    EXPECT_FLOAT_EQ(MainController::CalculateSpeed(-3), 1.0f);
    EXPECT_FLOAT_EQ(MainController::CalculateSpeed(40), 0.02f);
    // The extremes of an int are looked up, not counted up to.
    EXPECT_FLOAT_EQ(MainController::CalculateSpeed(std::numeric_limits<int>::max()), 0.02f);
    EXPECT_FLOAT_EQ(MainController::CalculateSpeed(std::numeric_limits<int>::min()), 1.0f);
}

// ---- Shapes and turns ---------------------------------------------------------------------

struct ShapeCase {
    int type;
    Cells spawn;
    Cells turned;
};

// A turn maps offset (x, y) to (y, -x), so shape 0's (1, -1) becomes (-1, -1). Shapes 5 and 6 end
// one row higher, at (y, 1 - x). Offsets keeps the order of the parts, so the table also fixes
// which cell goes where.
TEST_F(BrickTest, EachShapeBuildsItsCellsAndTurnsAQuarterClockwise) {
    const ShapeCase cases[] = {
        {0, {{0, -1}, {0, 0}, {0, 1}, {1, -1}}, {{-1, 0}, {0, 0}, {1, 0}, {-1, -1}}},
        {1, {{0, -1}, {0, 0}, {0, 1}, {-1, -1}}, {{-1, 0}, {0, 0}, {1, 0}, {-1, 1}}},
        {2, {{-1, 0}, {0, 0}, {0, -1}, {1, -1}}, {{0, 1}, {0, 0}, {-1, 0}, {-1, -1}}},
        {3, {{1, 0}, {0, 0}, {0, -1}, {-1, -1}}, {{0, -1}, {0, 0}, {-1, 0}, {-1, 1}}},
        {4, {{-1, 0}, {0, 0}, {1, 0}, {0, -1}}, {{0, 1}, {0, 0}, {0, -1}, {-1, 0}}},
        {5, {{0, -1}, {0, 0}, {0, 1}, {0, 2}}, {{-1, 1}, {0, 1}, {1, 1}, {2, 1}}},
        {6, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {{0, 1}, {0, 0}, {1, 0}, {1, 1}}},
    };
    StartGame();
    for (const auto& c : cases) {
        Brick* b = Current(c.type, {4, 10});
        EXPECT_EQ(Offsets(b), c.spawn) << "shape " << c.type;
        Sounds();
        b->Rotate();
        EXPECT_EQ(Offsets(b), c.turned) << "shape " << c.type;
        EXPECT_EQ(Count(Sounds(), "Rotate"), 1) << "shape " << c.type;
        // The box follows the turn.
        EXPECT_EQ(b->botLeft.x, std::min({b->parts[0]->pos.x, b->parts[1]->pos.x, b->parts[2]->pos.x, b->parts[3]->pos.x}));
    }
}

// One cell's path is (0, 2), (2, 1), (1, -1), (-1, 0), (0, 2). The origin is checked too, since a
// drift there would not show in the offsets.
TEST_F(BrickTest, FourTurnsOfTheBarBringEveryCellBack) {
    StartGame();
    Brick* b = Current(5, {4, 10});
    Cells start = Offsets(b);
    for (int i = 0; i < 4; ++i) b->Rotate();
    EXPECT_EQ(Offsets(b), start);
    EXPECT_EQ(b->brickPos, (GridPos{4, 10}));
}

TEST_F(BrickTest, GhostCellsUseTheGhostPictureFaintAndWithoutFrames) {
    StartGame();
    Brick* ghost = mc().shadowBrick;
    ghost->DestroyAllPart();
    ghost->SpawnBrick(0, true);
    ASSERT_EQ(ghost->parts.size(), 4u);
    for (BrickPart* p : ghost->parts) {
        EXPECT_EQ(p->image->sprite, ghost->sprites[7]);
        EXPECT_FLOAT_EQ(p->image->color.a, 0.2f);
        EXPECT_FALSE(p->frame->ActiveSelf());
    }
    EXPECT_TRUE(ghost->borders.empty());
}

// ---- Outline ----------------------------------------------------------------------------------

struct OutlineCase {
    int type;
    int strips, outer, inner;
};

TEST_F(BrickTest, OutlineHasStripsOuterAndInnerCornersByShape) {
    // Strips match the open cell sides: 16 less two per shared side, so 16 - 2 * 3 = 10 for shape
    // 0 and the bar, 16 - 2 * 4 = 8 for the square. Inner corners match the cells with neighbours
    // on two adjacent sides: one, none and four.
    const OutlineCase cases[] = {{0, 10, 5, 1}, {5, 10, 4, 0}, {6, 8, 4, 4}};
    StartGame();
    for (const auto& c : cases) {
        Brick* b = Current(c.type, {4, 10});
        int strips = 0, outer = 0, inner = 0;
        for (GameObject* o : b->borders) {
            if (o->name == "OuterCorner") ++outer;
            else if (o->name == "InnerCorner") ++inner;
            else ++strips;
        }
        EXPECT_EQ(strips, c.strips) << "shape " << c.type;
        EXPECT_EQ(outer, c.outer) << "shape " << c.type;
        EXPECT_EQ(inner, c.inner) << "shape " << c.type;
    }
    // Shape 0's one inner corner is the top-right corner of its bottom cell.
    Brick* hook = Current(0, {4, 10});
    GameObject* last = hook->borders.back();
    ASSERT_EQ(last->name, "InnerCorner");
    EXPECT_EQ(last->transform.LocalPosition(), (Vector2{38, -2}));
}

TEST_F(BrickTest, RemovingARowLeavesOtherRowsAndAnEmptiedPieceLeavesTheBoard) {
    StartGame();
    Brick* b = Current(5, {2, 10});  // cells on rows 9 to 12
    // RemovePart takes a board row, not an offset, and a row without a cell of the piece changes
    // nothing.
    b->RemovePart(3);
    EXPECT_EQ(b->parts.size(), 4u);
    for (int row : {9, 10, 11}) b->RemovePart(row);
    EXPECT_EQ(b->parts.size(), 1u);
    EXPECT_EQ(std::count(mc().bricks.begin(), mc().bricks.end(), b), 1);
    b->RemovePart(12);
    EXPECT_EQ(std::count(mc().bricks.begin(), mc().bricks.end(), b), 0);
    EXPECT_TRUE(b->gameObject->IsDestroyed());
}

// ---- Held keys and the lock delay -----------------------------------------------------------

TEST_F(BrickTest, HeldLeftMovesAtOnceThenAfterAFifthThenEveryTenth) {
    StartGame(0);  // a second per row, so gravity stays out of the way
    Brick* b = Current(4, {7, 10});
    FrameAt(0.00);  // its first frame makes its first gravity step
    Sounds();
    mc().OnLeftPressDown();
    // Time and expected column. 0.20 and 0.31 fall just short of a repeat, and the moves at 0.01,
    // 0.22, 0.33 and 0.44 give the four sounds counted below.
    const std::pair<double, int> steps[] = {
        {0.01, 6},  // the press moves at once
        {0.20, 6}, {0.22, 5},   // then after more than 0.2 s
        {0.31, 5}, {0.33, 4},   // then every 0.1 s
        {0.44, 3},
    };
    for (auto [t, x] : steps) {
        FrameAt(t);
        EXPECT_EQ(b->brickPos.x, x) << "at " << t;
    }
    EXPECT_EQ(Count(Sounds(), "Move"), 4);
    // A release makes the next press a first move again.
    mc().OnLeftPressUp();
    FrameAt(0.45);
    // This press moves at 0.46 and then waits the long delay again: 0.60 is only 0.14 s later,
    // 0.67 is 0.21 s later.
    mc().OnLeftPressDown();
    FrameAt(0.46);
    EXPECT_EQ(b->brickPos.x, 2);
    FrameAt(0.60);
    EXPECT_EQ(b->brickPos.x, 2);
    FrameAt(0.67);
    EXPECT_EQ(b->brickPos.x, 1);  // its leftmost cell now stands in column 0
    // Both frames are late enough for a repeat, but another step would put the leftmost cell in
    // column -1.
    FrameAt(0.80);
    FrameAt(0.95);
    EXPECT_EQ(b->brickPos.x, 1);
}

TEST_F(BrickTest, HoldingBothDirectionsMovesLeftAndBackInOnePass) {
    StartGame(0);
    Brick* b = Current(6, {4, 10});
    FrameAt(0.00);
    Sounds();
    mc().OnLeftPressDown();
    mc().OnRightPressDown();
    FrameAt(0.01);
    // The column goes 4, 3, 4, which looks like no move at all; the two sounds tell them apart.
    EXPECT_EQ(b->brickPos.x, 4);
    EXPECT_EQ(Count(Sounds(), "Move"), 2);
}

TEST_F(BrickTest, ARestingPieceLandsHalfASecondAfterItsLastMove) {
    StartGame(0);
    // Each starts one row up, so its first frame's gravity step is its last move.
    Brick* still = Current(6, {1, 1});
    FrameAt(0.00);
    FrameAt(0.49);
    EXPECT_TRUE(still->movable);
    FrameAt(0.51);
    EXPECT_FALSE(still->movable);

    RunUntil([&] { return mc().currentBrick.Get() != still; });
    Brick* moved = Current(6, {6, 1});
    FrameAt(10.00);
    mc().OnRightPressDown();
    FrameAt(10.40);
    // Released before the next frame, because a repeat would move the piece to column 8 and
    // restart the delay. Counted from the move at 10.40, 10.89 is 0.49 s and 10.91 is 0.51 s.
    mc().OnRightPressUp();
    EXPECT_EQ(moved->brickPos.x, 7);
    FrameAt(10.60);
    FrameAt(10.89);
    EXPECT_TRUE(moved->movable);
    FrameAt(10.91);
    EXPECT_FALSE(moved->movable);
}

TEST_F(BrickTest, APieceBornRestingOnAHighStackGetsTheWholeLockDelay) {
    StartGame(0);
    mc().RemoveBrick(mc().currentBrick.Get());
    Board(std::vector<std::string>(18, "....xxx..."));  // columns 4 to 6 up to row 17
    mc().SpawnABrick(4, true);  // the tee is born on it, its stem on row 18
    Brick* b = mc().currentBrick.Get();
    Frames(1);
    EXPECT_TRUE(b->movable) << "it does not land in its first frame";
    Tap(KeyCode::Left);
    Tap(KeyCode::Left);
    EXPECT_EQ(b->brickPos.x, 3) << "the player slides it aside";
    EXPECT_TRUE(b->movable);

    // Left alone on the stack, it lands once half a second has passed since its last move.
    Brick* resting = Current(4, {5, 19});
    Frames(1);
    // 28 frames are 0.47 s and three more make 0.52 s, so the checks stand on either side of the
    // half second.
    Frames(28);
    EXPECT_TRUE(resting->movable);
    Frames(3);
    EXPECT_FALSE(resting->movable);
}

TEST_F(BrickTest, LandingHighlightsTheCellsForAFifthBeforeTheControllerHears) {
    StartGame(0);
    Brick* b = Current(6, {4, 1});
    FrameAt(0.00);
    FrameAt(0.51);
    ASSERT_FALSE(b->movable);
    for (BrickPart* p : b->parts) {
        EXPECT_EQ(p->image->sprite, b->sprites[7]);
        EXPECT_FLOAT_EQ(p->image->color.a, 0.6f);
    }
    EXPECT_FALSE(mc().checking);
    // 14 frames are 0.23 s, past the highlight, so the cells show their shape's own picture again.
    Frames(14);
    for (BrickPart* p : b->parts) EXPECT_EQ(p->image->sprite, b->sprites[6]);
    EXPECT_NE(mc().currentBrick.Get(), nullptr);
    EXPECT_EQ(Count(Sounds(), "BrickStop"), 1);
}

TEST_F(BrickTest, TheDropFallsAtOnceAndCountsOncePerPiece) {
    StartGame(0);
    Brick* b = Current(5, {4, 15});
    FrameAt(0.00);
    Sounds();
    mc().OnMoveFlashPress();
    mc().OnMoveFlashPress();
    EXPECT_EQ(Count(Sounds(), "FastMove"), 1);
    EXPECT_FLOAT_EQ(b->speed, 0.0005f);
    // A frame runs 33 passes at that speed; each step waits for more than 0.5 ms of clock.
    for (int i = 1; i <= 20 && b->brickPos.y + b->botLeft.y > 0; ++i) FrameAt(i * 0.001);
    // botLeft is an offset from the origin: the upright bar's lowest cell is one below it, so the
    // origin stops at row 1.
    EXPECT_EQ(b->brickPos.y + b->botLeft.y, 0);
}

TEST_F(BrickTest, FastFallDividesTheIntervalWhileHeld) {
    StartGame(1);
    Brick* b = Current(2, {4, 15});
    Frames(1);
    mc().OnDownPressDown();
    // Difficulty 1 waits 0.9 s per row; holding the key cuts that to a twentieth, 0.045 s.
    EXPECT_FLOAT_EQ(b->speed, 0.9f * 0.05f);
    mc().OnDownPressUp();
    EXPECT_FLOAT_EQ(b->speed, 0.9f);
}

// ---- Collision and the wall kick -----------------------------------------------------------

TEST_F(BrickTest, AnEmptyBoardAllowsAnyShiftTheLimitsComeFromTheCallers) {
    StartGame();
    Brick* b = Current(6, {0, 0});
    // CanMove passes columns -1 and 20 as well as row -1, so a caller has to check walls and floor
    // itself. A zero shift, used below, tests the piece where it stands.
    for (GridPos d : {GridPos{-1, 0}, GridPos{0, -1}, GridPos{20, 0}}) EXPECT_TRUE(mc().CanMove(b, d));
    Board({"x........."});
    EXPECT_FALSE(mc().CanMove(b, {0, 0}));
    EXPECT_TRUE(mc().CanMove(b, {2, 0}));
}

TEST_F(BrickTest, TheKickPushesATurnOffEitherWall) {
    StartGame();
    Brick* atLeft = Current(5, {0, 10});
    // The turned bar spans offsets -1 to 2, so from column 0 it would reach -1 and is pushed one
    // column right.
    atLeft->Rotate();
    EXPECT_EQ(atLeft->brickPos.x, 1);
    EXPECT_EQ(CellsOf(atLeft), (Cells{{0, 11}, {1, 11}, {2, 11}, {3, 11}}));

    Brick* atRight = Current(5, {9, 10});
    // From column 9 it would reach 11, two past the last column, so the origin moves back to 7.
    atRight->Rotate();
    EXPECT_EQ(atRight->brickPos.x, 7);
    EXPECT_EQ(CellsOf(atRight), (Cells{{6, 11}, {7, 11}, {8, 11}, {9, 11}}));
}

TEST_F(BrickTest, AKickOntoAnotherPieceIsUndoneAfterItsSoundAndLockRestart) {
    StartGame();
    Board({"...x......"}, 11);  // a cell at (3, 11), where the kicked row would end
    Brick* b = Current(5, {0, 10});
    Cells before = CellsOf(b);
    // The test clock starts at 1,000,000, so finding its time here afterwards proves that the
    // refused turn wrote it.
    b->lastMoveTime = 0;
    Sounds();
    b->Rotate();
    EXPECT_EQ(CellsOf(b), before);
    EXPECT_EQ(Offsets(b), (Cells{{0, -1}, {0, 0}, {0, 1}, {0, 2}}));
    EXPECT_EQ(Count(Sounds(), "Rotate"), 1);
    EXPECT_EQ(b->lastMoveTime, clock);
}

TEST_F(BrickTest, ATurnBelowTheFloorOrOfALandedPieceDoesNothing) {
    StartGame();
    Brick* b = Current(5, {4, 10});
    b->Rotate();           // the row, on offset row 1
    b->brickPos.y = -1;    // its cells on board row 0
    Cells before = CellsOf(b);
    Sounds();
    b->Rotate();           // would reach row -2
    EXPECT_EQ(CellsOf(b), before);
    // The floor refuses the turn before any sound, unlike a kick undone on another piece, and does
    // not push the bar up.
    EXPECT_TRUE(Sounds().empty());

    Brick* landed = Current(0, {4, 10});
    landed->movable = false;
    landed->Rotate();
    EXPECT_EQ(Offsets(landed), (Cells{{0, -1}, {0, 0}, {0, 1}, {1, -1}}));
}

}  // namespace
