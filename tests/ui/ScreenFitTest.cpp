/*
 * Loads small scenes at chosen screen sizes and compares the camera's fit, and the panels, masks,
 * limits and positions that depend on it, with numbers worked out by hand. The screen size is set
 * before a scene loads, so the first fit already uses it; a later change takes effect on a
 * following frame. World units from the screen's centre and canvas pixels run side by side, 100
 * pixels to the unit. The last tests need no scene and check helpers for repeating, shuffling and
 * spreading numbers.
 */
#include <gtest/gtest.h>

#include <numeric>

#include "app/CUtils.h"

#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Random.h"
#include "engine/SceneManager.h"
#include "engine/EngineFixture.h"
#include "ui/CanvasRefiner.h"
#include "ui/Cover.h"
#include "ui/GridTile.h"
#include "ui/LimitPosition.h"
#include "ui/LimitRectSize.h"
#include "ui/MarginObject.h"
#include "ui/PluginExtension.h"
#include "ui/RefineCanvas.h"
#include "ui/UICamera.h"

namespace {

// A screen-fitting scene: a canvas root with the camera at the design limits 720 x 1280..1560,
// built the way a scene loads, so fields are set before the creation steps run.
class ScreenFitTest : public EngineFixture {
protected:
    GameObject* root = nullptr;
    UICamera* camera = nullptr;

    // Registers scene 0 afresh on each call, so a test can loop over screens. The build callback
    // runs once the camera exists and can set its fields too. The scene's builder keeps that
    // callback, so locals it captured by reference must outlive the last load of scene 0. The root
    // and camera members point into the scene built last.
    void Load(Vector2 screen, const std::function<void(GameObject* root)>& build = {}) {
        Engine::SetScreenSize(screen);
        SceneManager::Register(0, "fit", [this, build] {
            root = GameObject::Create("root");
            root->AddComponent<Canvas>();
            camera = root->AddComponent<UICamera>();
            if (build) build(root);
        });
        SceneManager::LoadSceneNow(0);
        Frames(1);
    }
    // A rectangle of the design area's size, centred on the screen, as the covers hang from.
    static GameObject* Panel(const std::string& name, GameObject* parent, Vector2 size) {
        auto* o = GameObject::Create(name, parent);
        o->transform.sizeDelta = size;
        return o;
    }
};

struct FitCase {
    Vector2 screen;
    // The first three are half-sizes in world units, the virtual pair whole sizes in canvas
    // pixels: 720 / 200 = 3.6. The height is the fitted one, held within the limits, while
    // orthographicSize spans all that shows, so it is the larger on very tall screens.
    float width, height, orthographicSize, virtualWidth, virtualHeight;
};

TEST_F(ScreenFitTest, CameraKeepsTheDesignWidthWithinTheAspectLimits) {
    // For 1080x2400 the aspect 2.222 exceeds 1560 / 720 = 2.167, so the fitted half-height stops
    // at 7.8, while the view is 720 * 2400 / 1080 = 1600 pixels high, half of which is 8.0 units.
    // For 768x1024 the aspect 1.333 is below 1.778, so the view keeps 1280 pixels of height and
    // widens to 1280 * 768 / 1024 = 960.
    const FitCase cases[] = {
        {{1080, 1920}, 3.6f, 6.4f, 6.4f, 720, 1280},   // 9:16, the design itself
        {{1080, 2400}, 3.6f, 7.8f, 8.0f, 720, 1600},   // taller than the limit: more height shows
        {{540, 1170}, 3.6f, 7.8f, 7.8f, 720, 1560},    // 9:19.5, exactly the upper limit
        {{1080, 2520}, 3.6f, 7.8f, 8.4f, 720, 1680},   // 9:21
        {{768, 1024}, 3.6f, 6.4f, 6.4f, 960, 1280},    // 3:4 tablet: the height fits, more width shows
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.screen.x)) + "x" + std::to_string(int(c.screen.y)));
        Load(c.screen);
        EXPECT_NEAR(camera->minAspect, 1280.f / 720, 1e-5);
        EXPECT_NEAR(camera->maxAspect, 1560.f / 720, 1e-5);
        EXPECT_NEAR(camera->GetWidth(), c.width, 1e-4);
        EXPECT_NEAR(camera->GetHeight(), c.height, 1e-4);
        EXPECT_NEAR(camera->orthographicSize, c.orthographicSize, 1e-4);
        EXPECT_NEAR(camera->virtualWidth, c.virtualWidth, 0.05);
        EXPECT_NEAR(camera->virtualHeight, c.virtualHeight, 0.05);
        // The canvas is the camera: its rectangle is the whole visible area in canvas pixels.
        Vector2 canvas = root->transform.Size();
        EXPECT_NEAR(canvas.x, c.virtualWidth, 0.05);
        EXPECT_NEAR(canvas.y, c.virtualHeight, 0.05);
    }
}

TEST_F(ScreenFitTest, FittingByHeightKeepsTheDesignHeight) {
    Engine::SetScreenSize({1080, 1920});
    SceneManager::Register(0, "fit", [this] {
        root = GameObject::Create("root");
        root->AddComponent<Canvas>();
        camera = root->AddComponent<UICamera>();
        // One fixed height with a range of widths makes the camera fit by height: 1280 pixels give
        // 6.4, and the width follows the screen, 1280 * 1080 / 1920 = 720, inside 640 to 800.
        camera->minWidth = 640;
        camera->maxWidth = 800;
        camera->minHeight = camera->maxHeight = 1280;
    });
    SceneManager::LoadSceneNow(0);
    EXPECT_FALSE(camera->matchWidth);
    EXPECT_NEAR(camera->GetHeight(), 6.4f, 1e-5);
    EXPECT_NEAR(camera->GetWidth(), 3.6f, 1e-5);
}

// The application's screen measures read the scene's camera, and fall silent when it is gone.
TEST_F(ScreenFitTest, TheScreenMeasuresOfTheUtilitiesFollowTheSceneCamera) {
    GameObject* inside = nullptr;
    GameObject* beyond = nullptr;
    Load({1080, 1920}, [&](GameObject* r) {
        inside = GameObject::Create("inside", r);
        inside->transform.SetLocalPosition({300, 500});
        beyond = GameObject::Create("beyond", r);
        beyond->transform.SetLocalPosition({0, 700});
    });
    // The fitted half-size is 3.6 x 6.4 world units; the view spans 720 x 1280 canvas pixels.
    EXPECT_FALSE(CUtils::IsOutOfScreen({3.6f, -6.4f, 0}, 0));
    EXPECT_TRUE(CUtils::IsOutOfScreen({3.7f, 0, 0}, 0));
    // The margin widens the bounds in world units: 3.6 + 0.2 = 3.8 takes in 3.7. A point on the
    // edge itself counts as inside.
    EXPECT_FALSE(CUtils::IsOutOfScreen({3.7f, 0, 0}, 0.2f));
    EXPECT_TRUE(CUtils::IsOutOfScreen({0, -6.5f, 0}, 0));
    EXPECT_TRUE(CUtils::IsObjectSeenByCamera(camera, inside, 0));
    EXPECT_FALSE(CUtils::IsObjectSeenByCamera(camera, beyond, 0));
    // Here the margin is a share of the view, not a length: 700 is past the half-height of 640,
    // and a tenth of 1280 moves the bound to 768. As world units, 0.1 would add only 10 pixels.
    EXPECT_TRUE(CUtils::IsObjectSeenByCamera(camera, beyond, 0.1f));

    SceneManager::Register(1, "empty", [] { GameObject::Create("nothing"); });
    SceneManager::LoadSceneNow(1);
    // Without a camera there are no bounds to be outside of, so even a far point does not count as
    // out.
    EXPECT_FALSE(CUtils::IsOutOfScreen({100, 100, 0}, 0));
}

TEST_F(ScreenFitTest, LandscapeLimitsDoNotCrossWhenTheHeightHasARange) {
    Engine::SetScreenSize({1920, 1080});
    SceneManager::Register(0, "fit", [this] {
        root = GameObject::Create("root");
        root->AddComponent<Canvas>();
        camera = root->AddComponent<UICamera>();
        camera->landscape = true;
        camera->minWidth = camera->maxWidth = 1280;
        camera->minHeight = 600;
        camera->maxHeight = 720;
    });
    SceneManager::LoadSceneNow(0);
    // In landscape the aspect is width over height, so the greatest height gives the least aspect:
    // 1280 / 720 = 1.778 and 1280 / 600 = 2.133. Pairing minimum with minimum would cross the
    // limits.
    EXPECT_LE(camera->minAspect, camera->maxAspect);
    EXPECT_NEAR(camera->minAspect, 1280.f / 720, 1e-5);
    EXPECT_NEAR(camera->maxAspect, 1280.f / 600, 1e-5);
    EXPECT_NEAR(camera->GetWidth(), 6.4f, 1e-5);
    EXPECT_NEAR(camera->GetHeight(), 3.6f, 1e-5);  // 16:9 lies inside the limits
}

TEST_F(ScreenFitTest, AScreenChangeRefitsOnTheNextFrameOnceAndRescalesThePlayingScreen) {
    GameObject* screen = nullptr;
    Load({1080, 1920}, [&](GameObject* r) {
        screen = GameObject::Create("screen", r);
        camera->screenTransform = screen;
    });
    // The scale is the smaller of (height - 290) / 866 and (width - 40) / 580, here 1.143 against
    // 1.172.
    EXPECT_NEAR(screen->transform.localScale.x, (1280.f - 290) / 866, 1e-4);
    int raised = 0;
    camera->onScreenSizeChanged.Add([&] { ++raised; });

    Frames(2);
    EXPECT_EQ(raised, 0);
    Engine::SetScreenSize({1080, 2400});
    // The notice comes with the next frame, not from within the size change, and just once however
    // many frames follow.
    EXPECT_EQ(raised, 0);
    Frames(1);
    EXPECT_EQ(raised, 1);
    EXPECT_NEAR(camera->orthographicSize, 8.0f, 1e-4);
    Frames(3);
    EXPECT_EQ(raised, 1);
    // 1600 x 720 canvas pixels now: the width limits the playing screen.
    EXPECT_NEAR(screen->transform.localScale.x, (720.f - 40) / 580, 1e-4);
}

TEST_F(ScreenFitTest, UpdateScreenScalesThePlayingScreenAndCentresTheBottomPanel) {
    struct Case {
        Vector2 screen;
        float scale, panelY;
    };
    // The panel sits at half the height that the scaled screen leaves free. In the first case the
    // scaled height is 990, leaving 290 of 1280 and so 145; in the second it is 866 * 1.172 =
    // 1015, leaving 545 of 1560 and so about 272.
    const Case cases[] = {
        {{1080, 1920}, (1280.f - 290) / 866, (1280.f - 990) / 2},          // height limits
        {{540, 1170}, (720.f - 40) / 580, (1560.f - 866 * (680.f / 580)) / 2},  // width limits
    };
    for (const Case& c : cases) {
        GameObject *screen = nullptr, *panel = nullptr;
        Load(c.screen, [&](GameObject* r) {
            screen = GameObject::Create("screen", r);
            panel = GameObject::Create("botPanel", r);
            camera->screenTransform = screen;
            camera->botPanel = panel;
        });
        EXPECT_NEAR(screen->transform.localScale.x, c.scale, 1e-4);
        EXPECT_NEAR(screen->transform.localScale.y, c.scale, 1e-4);
        EXPECT_EQ(screen->transform.localScale.z, 0);
        EXPECT_NEAR(panel->transform.anchoredPosition.x, 0, 1e-4);
        EXPECT_NEAR(panel->transform.anchoredPosition.y, c.panelY, 0.05);
    }
}

TEST_F(ScreenFitTest, CoversShowOnlyWhereTheScreenReachesPastTheDesign) {
    struct Case {
        Vector2 screen;
        bool sides, ends;
        float sideWidth, endHeight;
    };
    // A side bar fills half the spare width, (960 - 720) / 2 = 120. The end bars are measured from
    // the tallest fitted height, not from the panel's 1280: (1680 - 1560) / 2 = 60.
    const Case cases[] = {
        {{1080, 1920}, false, false, 0, 0},  // an exact fit needs no mask
        {{768, 1024}, true, false, 120, 0},  // tablet: bars at both sides
        {{1080, 2520}, false, true, 0, 60},  // 9:21: bars above and below
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.screen.x)) + "x" + std::to_string(int(c.screen.y)));
        Cover* cover = nullptr;
        Load(c.screen, [&](GameObject* r) {
            GameObject* design = Panel("design", r, {720, 1280});
            cover = design->AddComponent<Cover>();
            cover->left = Panel("left", design, {0, 1280});
            cover->right = Panel("right", design, {0, 1280});
            cover->above = Panel("above", design, {720, 0});
            cover->below = Panel("below", design, {720, 0});
        });
        EXPECT_EQ(cover->left->ActiveSelf(), c.sides);
        EXPECT_EQ(cover->right->ActiveSelf(), c.sides);
        EXPECT_EQ(cover->above->ActiveSelf(), c.ends);
        EXPECT_EQ(cover->below->ActiveSelf(), c.ends);
        if (c.sides) {
            EXPECT_NEAR(cover->left->transform.Size().x, c.sideWidth, 0.05);
            EXPECT_NEAR(cover->right->transform.Size().x, c.sideWidth, 0.05);
            EXPECT_NEAR(cover->left->transform.Size().y, 1280, 0.05);  // heights untouched
        }
        if (c.ends) {
            EXPECT_NEAR(cover->above->transform.Size().y, c.endHeight, 0.05);
            EXPECT_NEAR(cover->below->transform.Size().y, c.endHeight, 0.05);
        }
    }
}

TEST_F(ScreenFitTest, AMaskAlreadyWideEnoughReachesFarOutAfterARefit) {
    Cover* cover = nullptr;
    Load({768, 1024}, [&](GameObject* r) {
        GameObject* design = Panel("design", r, {720, 1280});
        cover = design->AddComponent<Cover>();
        cover->left = Panel("left", design, {0, 1280});
        cover->right = Panel("right", design, {0, 1280});
    });
    ASSERT_NEAR(cover->left->transform.Size().x, 120, 0.05);
    // The view is now 1280 * 720 / 1024 = 900 pixels wide, a margin of 90, which the mask's 120
    // already covers. In that case the cover sets the fixed PORTRAIT_SIDE instead of the exact
    // margin.
    Engine::SetScreenSize({720, 1024});  // a narrower margin than the mask already covers
    Frames(1);
    EXPECT_NEAR(cover->left->transform.Size().x, Cover::PORTRAIT_SIDE, 0.05);
    Engine::SetScreenSize({1080, 1920});
    Frames(1);
    EXPECT_FALSE(cover->left->ActiveSelf());
}

TEST_F(ScreenFitTest, RefinersSizePanelsAtStartAndFollowTheFit) {
    GameObject *design = nullptr, *full = nullptr, *listA = nullptr, *listB = nullptr;
    Load({768, 1024}, [&](GameObject* r) {
        design = Panel("design", r, {10, 10});
        design->AddComponent<CanvasRefiner>();
        full = Panel("full", r, {10, 10});
        full->AddComponent<CanvasRefiner>()->isFullScreen = true;
        listA = Panel("a", r, {10, 10});
        listB = Panel("b", r, {10, 10});
        auto* refine = r->AddComponent<RefineCanvas>();
        // The first list gets the fitted size, held to the limits, and the second the whole
        // visible area. They differ in width on the tablet, 720 against 960, and in height at
        // 9:21, 1560 against 1680. The panels start at 10 x 10, so a right size has to come from a
        // refiner.
        refine->canvases = {&listA->transform};
        refine->screensizeCanvases = {&listB->transform};
    });
    auto expectSize = [](GameObject* o, Vector2 size) {
        SCOPED_TRACE(o->name);
        EXPECT_NEAR(o->transform.Size().x, size.x, 0.05);
        EXPECT_NEAR(o->transform.Size().y, size.y, 0.05);
    };
    expectSize(design, {720, 1280});
    expectSize(full, {960, 1280});
    expectSize(listA, {720, 1280});
    expectSize(listB, {960, 1280});

    Engine::SetScreenSize({1080, 2520});
    Frames(1);
    expectSize(design, {720, 1560});
    expectSize(full, {720, 1680});
    expectSize(listA, {720, 1560});
    expectSize(listB, {720, 1680});
}

TEST_F(ScreenFitTest, CanvasRefinerFollowsTheCameraOfANewScene) {
    // A persistent panel outlives the scene whose camera it followed.
    SceneManager::Register(1, "next", [this] {
        root = GameObject::Create("root");
        root->AddComponent<Canvas>();
        camera = root->AddComponent<UICamera>();
        camera->maxHeight = 1280;  // this scene allows no extra height
    });
    // At this screen the old scene's limit gives 1560 and the new one's gives 1280, so the panel's
    // height tells which camera it follows.
    Load({1080, 2400});
    GameObject* kept = GameObject::Create("kept");
    kept->AddComponent<Canvas>();
    GameObject* panel = Panel("panel", kept, {10, 10});
    panel->AddComponent<CanvasRefiner>();
    // Has to come before the scene change, or the panel would go with the old scene and the
    // pointer to it would dangle.
    SceneManager::MarkPersistent(kept);
    Frames(1);
    EXPECT_NEAR(panel->transform.Size().y, 1560, 0.05);
    SceneManager::LoadScene(1);
    Frames(2);
    EXPECT_NEAR(panel->transform.Size().y, 1280, 0.05);
    Engine::SetScreenSize({1080, 1920});
    Frames(1);
    EXPECT_NEAR(panel->transform.Size().y, 1280, 0.05);
}

TEST_F(ScreenFitTest, MarginsPinToTheDesignEdgesAndTheLaterEdgeWins) {
    GameObject *corner = nullptr, *both = nullptr;
    Load({768, 1024}, [&](GameObject* r) {
        corner = Panel("corner", r, {10, 10});
        auto* m = corner->AddComponent<MarginObject>();
        m->isMarginLeft = m->isMarginTop = true;
        m->marginLeft = 0.5f;
        m->marginTop = 1;
        both = Panel("both", r, {10, 10});
        auto* b = both->AddComponent<MarginObject>();
        b->isMarginLeft = b->isMarginRight = b->isMarginTop = b->isMarginBottom = true;
        b->marginLeft = b->marginTop = 1;
        b->marginRight = b->marginBottom = 2;
    });
    Vector2 c = PluginExtension::GetPosition(corner);
    // Margins run inward in world units from the fitted half-size 3.6 x 6.4, not from the screen's
    // edge: the left one gives -3.1, the top one 5.4.
    EXPECT_NEAR(c.x, 0.5f - 3.6f, 1e-4);
    EXPECT_NEAR(c.y, 6.4f - 1, 1e-4);
    Vector2 b = PluginExtension::GetPosition(both);
    EXPECT_NEAR(b.x, 3.6f - 2, 1e-4);   // right over left
    EXPECT_NEAR(b.y, 2 - 6.4f, 1e-4);   // bottom over top
    // On the tablet the design area is centred: 120 canvas pixels of extra width on the left.
    EXPECT_NEAR(corner->transform.WorldPosition().x, 120 + 50, 0.05);
}

TEST_F(ScreenFitTest, LimitRectSizeGivesTheFittedSizeEveryFrame) {
    struct Case {
        Vector2 screen;
        int match;
        float w, h;
    };
    // Match 0 fits by width. On the tablet 720 gives a height of 720 * 1024 / 768 = 960, and the
    // least aspect then cuts the width to 960 * 720 / 1280 = 540. Match 1 fits by height: at 9:21
    // the width is 1280 * 1080 / 2520 = 548.571, and the greatest aspect cuts the height to
    // 548.571 * 1560 / 720 = 1188.571.
    const Case cases[] = {
        {{1080, 1920}, 0, 720, 1280},
        {{1080, 2520}, 0, 720, 1560},          // taller than the limit: the height stops at the limit
        {{768, 1024}, 0, 540, 960},            // wider than the limit: the width shrinks with the aspect
        {{1080, 1920}, 1, 720, 1280},
        {{1080, 2520}, 1, 548.571f, 1188.571f},  // by height, past the limit the height shrinks too
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.screen.x)) + "x" + std::to_string(int(c.screen.y)) + " match " +
                     std::to_string(c.match));
        LimitRectSize* limit = nullptr;
        Load(c.screen, [&](GameObject* r) {
            limit = Panel("limited", r, {10, 10})->AddComponent<LimitRectSize>();
            limit->matchWidthHeight = c.match;
        });
        EXPECT_NEAR(limit->width, c.w, 0.05);
        EXPECT_NEAR(limit->height, c.h, 0.05);
        EXPECT_NEAR(limit->gameObject->transform.Size().x, c.w, 0.05);
    }
}

// Moves its object far right in every frame tick, as a careless mover would.
class Pusher : public Behaviour {
public:
    void OnFrame() override { PluginExtension::MoveLocalX(gameObject, 1000); }
};

TEST_F(ScreenFitTest, LimitPositionClampsAfterTheFrameTicks) {
    GameObject* o = nullptr;
    Load({1080, 1920}, [&](GameObject* r) {
        o = Panel("limited", r, {10, 10});
        // The push is 1000 canvas pixels, or 10 units, in every frame, well past the limit of 1.5.
        // A clamp that ran before the mover would leave the object out there at the end of the
        // frame.
        o->AddComponent<Pusher>();
        auto* limit = o->AddComponent<LimitPosition>();
        limit->minXAndY = {-1, -2};
        limit->maxXAndY = {1.5f, 2};
    });
    Frames(3);
    Vector2 p = PluginExtension::GetPosition(o);
    EXPECT_NEAR(p.x, 1.5f, 1e-4);
    EXPECT_NEAR(p.y, 0, 1e-4);
    // Back after a pause in the hierarchy, still clamping.
    o->SetActive(false);
    // The mover resumes as well, so the limit holds only if the clamping also comes back.
    o->SetActive(true);
    Frames(2);
    EXPECT_NEAR(PluginExtension::GetPosition(o).x, 1.5f, 1e-4);
}

TEST_F(ScreenFitTest, GridTileLaysFourMirroredCopiesPerCellAroundTheCentre) {
    auto sprite = std::make_shared<Sprite>();
    sprite->rect = {0, 0, 40, 30};
    GameObject* grid = nullptr;
    Load({1080, 1920}, [&](GameObject* r) {
        grid = Panel("grid", r, {0, 0});
        auto* g = grid->AddComponent<GridTile>();
        // Two columns by one row make 2 cells of 4 tiles, 8 in all. The left and bottom counts of
        // 7 would change that number if they were used.
        g->numRight = 2;
        g->numTop = 1;
        g->numLeft = g->numBottom = 7;  // not part of the layout
        g->tile = [sprite](GameObject* parent) {
            auto* t = GameObject::Create("tile", parent);
            t->AddComponent<Image>()->sprite = sprite;
            // The grid has to reset this scale to 1; the spacing comes from the sprite's 40 x 30
            // alone.
            t->transform.localScale = {2, 2, 1};
            return t;
        };
    });
    ASSERT_EQ(grid->ChildCount(), 8);
    // The first tile of a cell lies at ((column + 0.5) * 40, 15), which gives x = 20 and then 60.
    // Its mirror images follow in a fixed order: left, down, then both.
    const Vector2 expected[] = {{20, 15}, {-20, 15}, {20, -15}, {-20, -15},
                                {60, 15}, {-60, 15}, {60, -15}, {-60, -15}};
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(grid->Child(i)->transform.LocalPosition().x, expected[i].x, 1e-4);
        EXPECT_NEAR(grid->Child(i)->transform.LocalPosition().y, expected[i].y, 1e-4);
        EXPECT_EQ(grid->Child(i)->transform.localScale, (Vector3{1, 1, 1}));
    }
}

TEST_F(ScreenFitTest, PositionsRoundTripThroughScaledParents) {
    GameObject* child = nullptr;
    Load({768, 1024}, [&](GameObject* r) {
        GameObject* parent = Panel("parent", r, {300, 300});
        parent->transform.anchoredPosition = {-130, 40};
        parent->transform.localScale = {0.5f, 2, 1};
        child = Panel("child", parent, {10, 10});
    });
    PluginExtension::SetPosition2D(child, {1.25f, -2.5f});
    EXPECT_NEAR(PluginExtension::GetPosition(child).x, 1.25f, 1e-4);
    EXPECT_NEAR(PluginExtension::GetPosition(child).y, -2.5f, 1e-4);
    PluginExtension::SetX(child, -3);
    EXPECT_NEAR(PluginExtension::GetPosition(child).x, -3, 1e-4);
    EXPECT_NEAR(PluginExtension::GetPosition(child).y, -2.5f, 1e-4);
    PluginExtension::SetLocalY(child, 12);
    // The local setters work in the parent's own units: 12 + 3 = 15, with no conversion by 100 or
    // by the parent's scale of 2.
    PluginExtension::MoveLocalY(child, 3);
    EXPECT_NEAR(child->transform.LocalPosition().y, 15, 1e-4);
}

TEST(PluginExtensionTest, TimesRunsTheActionCountTimesAndNothingForZeroOrLess) {
    for (int count : {-3, 0, 1, 5}) {
        int runs = 0;
        PluginExtension::Times(count, [&] { ++runs; });
        EXPECT_EQ(runs, std::max(count, 0)) << count;
    }
}

TEST(PluginExtensionTest, ShuffleKeepsTheItemsAndRepeatsForTheSameSeed) {
    std::vector<int> empty, one{7};
    PluginExtension::Shuffle(empty);
    PluginExtension::Shuffle(one);
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(one, std::vector<int>{7});

    std::vector<int> a(20), b(20);
    std::iota(a.begin(), a.end(), 0);
    std::iota(b.begin(), b.end(), 0);
    Random::Seed(99);
    PluginExtension::Shuffle(a);
    Random::Seed(99);
    PluginExtension::Shuffle(b);
    EXPECT_EQ(a, b);
    std::vector<int> sorted = a;
    std::sort(sorted.begin(), sorted.end());
    std::vector<int> identity(20);
    std::iota(identity.begin(), identity.end(), 0);
    EXPECT_EQ(sorted, identity);
    // Sorting back proves that no item was lost or doubled, but a shuffle that did nothing would
    // pass that too; this rules it out. The fixed seed keeps the outcome repeatable.
    EXPECT_NE(a, identity);
}

TEST(PluginExtensionTest, DeltaStaysWithinItsRangeWhicheverSignItHas) {
    Random::Seed(3);
    for (int i = 0; i < 200; ++i) {
        float d = PluginExtension::Delta(10, 2);
        EXPECT_GE(d, 8);
        EXPECT_LE(d, 12);
        // A tenth of -50 is -5, so bounds taken as the number minus and plus its share would come
        // in reversed order. The result must still lie between -55 and -45.
        float p = PluginExtension::DeltaPercent(-50, 0.1f);  // a negative number still spreads both ways
        EXPECT_GE(p, -55);
        EXPECT_LE(p, -45);
    }
}

}  // namespace
