// The game screen answers a clear: its points float up from the rows, and four rows at once shake
// the well for a moment before it settles exactly where it was.
#include "game/GameFixture.h"
#include "engine/Text.h"
#include "scenes/ToastTemplates.h"

namespace {

class GameFeedbackTest : public GameFixture {};

TEST_F(GameFeedbackTest, AClearShowsItsPointsAndOnlyFourRowsShakeTheWell) {
    struct Case {
        int rows;
        const char* points;
        bool shakes;
    };
    for (Case c : {Case{1, "+1", false}, Case{4, "+8", true}}) {
        StartGame(0);
        Board(std::vector<std::string>(size_t(c.rows), "xxxxxxxxx."));
        GameObject* well = SceneManager::Find("Well");
        GameObject* points = SceneManager::Find("clearPoints");
        ASSERT_NE(well, nullptr);
        ASSERT_NE(points, nullptr);
        const Vector2 home = well->transform.anchoredPosition;
        Current(5, {9, 1});  // the long piece fills column 9 on rows 0 to 3
        ASSERT_TRUE(RunUntil([&] { return mc().clearCount > 0; })) << c.rows;
        float moved = 0;
        bool shown = false;
        for (int i = 0; i < 30; ++i) {
            Frames(1);
            Vector2 at = well->transform.anchoredPosition;
            moved = std::max(moved, std::fabs(at.x - home.x) + std::fabs(at.y - home.y));
            if (points->ActiveInHierarchy()) shown = points->GetComponentInChildren<Text>()->text == c.points;
        }
        EXPECT_TRUE(shown) << c.rows << " rows";
        EXPECT_EQ(moved > 2, c.shakes) << c.rows << " rows: moved " << moved;
        Frames(60);
        EXPECT_EQ(well->transform.anchoredPosition, home) << c.rows << " rows: the well is back home";
        EXPECT_FALSE(points->ActiveInHierarchy()) << c.rows << " rows: the points are gone";
    }
}

// A refit in the middle of a shake (a window resized, a phone turned) moves the well to its new
// place, and the shake settles there, not where the well stood before.
TEST_F(GameFeedbackTest, AShakeSettlesWhereARefitInItsMiddlePutTheWell) {
    const Vector2 design = Engine::ScreenSize(), tall{1080, 2520};
    Engine::SetScreenSize(tall);
    StartGame(0);
    const Vector2 tallHome = SceneManager::Find("Well")->transform.anchoredPosition;
    Engine::SetScreenSize(design);
    StartGame(0);
    GameObject* well = SceneManager::Find("Well");
    ASSERT_NE(well->transform.anchoredPosition, tallHome) << "the two shapes place the well apart";
    Board(std::vector<std::string>(4, "xxxxxxxxx."));
    Current(5, {9, 1});
    ASSERT_TRUE(RunUntil([&] { return mc().clearCount > 0; }));
    Frames(4);
    Engine::SetScreenSize(tall);
    Frames(60);
    EXPECT_EQ(well->transform.anchoredPosition, tallHome);
}

}  // namespace

namespace {

// A game that beats the best score ends on a card that makes much of it: the line says so and the
// best box is framed in gold; a game that does not keeps a plain box.
TEST_F(GameFeedbackTest, ANewBestIsCelebratedOnTheResultCard) {
    for (bool best : {true, false}) {
        PrefStore::SetInt("high_score", best ? 0 : 100);
        StartGame(0);
        Board({"xxxxxxxxx."});
        Current(5, {9, 1});
        ASSERT_TRUE(RunUntil([&] { return mc().totalScore > 0 && !mc().checking; })) << best;
        // A column that reaches the top: the next piece on it ends the game.
        Board(std::vector<std::string>(18, "x........."));
        Current(5, {0, 21});
        ASSERT_TRUE(RunUntil([&] { return mc().gameState == MainController::GAMESTATE::ENDGAME; }, 1200)) << best;
        Frames(30);
        GameObject* frame = SceneManager::Find("newBestFrame");
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->ActiveInHierarchy(), best);
        EXPECT_EQ(SceneManager::Find("headline")->GetComponent<Text>()->text == "NEW BEST SCORE!", best);
    }
}

}  // namespace

namespace {

bool Overlaps(const Rect& a, const Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// The toast a game's end brings (an achievement, a world opened) is read over the result card's
// background, never over the card itself, and stays on the screen, at every shape of screen.
TEST_F(GameFeedbackTest, AToastAtTheEndOfAGameKeepsClearOfTheResultCard) {
    for (Vector2 size : {Vector2{540, 960}, Vector2{540, 1080}, Vector2{540, 1170}, Vector2{1080, 2520},
                         Vector2{768, 1024}, Vector2{1280, 720}}) {
        SCOPED_TRACE(std::to_string(int(size.x)) + "x" + std::to_string(int(size.y)));
        Engine::SetScreenSize(size);
        StartGame(0);
        ToastTemplates::Build(nullptr);
        Board(std::vector<std::string>(18, "x........."));
        Current(5, {0, 21});
        ASSERT_TRUE(RunUntil([&] { return mc().gameState == MainController::GAMESTATE::ENDGAME; }, 1200));
        Frames(30);
        ToastTemplates::Show("Achievement: Play 10 classic games", 3);
        Frames(40);
        const Rect toast = SceneRenderer::ScreenRect(SceneManager::Find("Toasts/Toast/Background"));
        const Rect card = SceneRenderer::ScreenRect(SceneManager::Find("EndGamePanel/Card"));
        EXPECT_FALSE(Overlaps(toast, card)) << "toast y " << toast.y << "-" << toast.y + toast.h << ", card y "
                                            << card.y << "-" << card.y + card.h;
        EXPECT_GE(toast.y, 0);
        EXPECT_GE(toast.x, 0);
        EXPECT_LE(toast.x + toast.w, size.x);
    }
    Engine::SetScreenSize({540, 960});
}

}  // namespace
