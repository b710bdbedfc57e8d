/*
 * Opens the how-to-play dialog from its button, pages through it and closes it, checking that page
 * index, scroll position, dots and page name agree. SetUp leaves the dialog open with its pager in
 * `snap`. Once the dialog closes its objects can no longer be found, so a test that opens it again
 * looks the pager up afresh.
 */
#include "scenes/HowToPlayTemplates.h"

#include "engine/Canvas.h"
#include "engine/ScrollRect.h"
#include "engine/Text.h"
#include "scenes/DialogTemplates.h"
#include "scenes/HintsKit.h"
#include "ui/Dialog.h"
#include "ui/DialogController.h"
#include "ui/SnapScrollRect.h"

namespace {

class HowToPlayTest : public EngineFixture {
protected:
    SnapScrollRect* snap = nullptr;
    void SetUp() override {
        EngineFixture::SetUp();
        SceneManager::Register(0, "Home", [] {
            auto* canvas = GameObject::Create("Canvas");
            canvas->transform.Stretch();
            canvas->AddComponent<Canvas>();
            HowToPlayTemplates::AddButton(canvas, {0.5f, 0.5f}, {0, 0});
            DialogTemplates::Install();
        });
        SceneManager::LoadSceneNow(0);
        Frames(2);
        Tap("howToPlayBtn");
        Frames(30);
        GameObject* pager = hintskit::Find("HowToPlay/Panel/Pager");
        // A fatal failure in SetUp keeps the test body from running, so the tests can use `snap`
        // without a null check.
        ASSERT_NE(pager, nullptr);
        snap = pager->GetComponent<SnapScrollRect>();
    }
    void Step() { Frames(1); }
    // Gives the index of the one lit dot, -1 when none is lit and -2 when several are. With dots 0
    // and 1 lit, `active` goes from -1 to 0 to -2 and stays there.
    int ActiveDot() const {
        int active = -1;
        for (size_t i = 0; i < snap->indicators.size(); ++i)
            if (snap->indicators[i]->ActiveSelf()) active = active == -1 ? int(i) : -2;
        return active;
    }
    // Runs from 0 to 1 over the pages, so the three pages rest at 0, 0.5 and 1.
    float Position() const { return snap->scroll->HorizontalNormalizedPosition(); }
};

}  // namespace

TEST_F(HowToPlayTest, OpensAsADialogWithThreePagesAndTheFirstDotLit) {
    ASSERT_TRUE(DialogController::instance->IsDialogShowing());
    EXPECT_EQ(snap->screens, HowToPlayTemplates::PAGE_COUNT);
    EXPECT_EQ(hintskit::Find("HowToPlay/Panel/Pager/Content")->ChildCount(), 3);
    EXPECT_EQ(ActiveDot(), 0);
    EXPECT_EQ(snap->tabName->text, "PAGE 1");
}

TEST_F(HowToPlayTest, SwipesAndArrowsStepThroughThePagesAndSnap) {
    // A slow drag of most of a page to the left lands on the second page.
    hintskit::Swipe("HowToPlay/Panel/Pager", -300, 30, [this] { Step(); });
    Frames(90);
    EXPECT_EQ(snap->index, 1);
    EXPECT_NEAR(Position(), 0.5f, 1e-3f);
    // `lerp` is off once the pager has come to rest, so the position above is a final one.
    EXPECT_FALSE(snap->lerp);
    EXPECT_EQ(ActiveDot(), 1);
    // A quick flick on.
    hintskit::Swipe("HowToPlay/Panel/Pager", -60, 3, [this] { Step(); });
    Frames(90);
    EXPECT_EQ(snap->index, 2);
    EXPECT_NEAR(Position(), 1.f, 1e-3f);
    // The arrows: back once, and forward stops at the last page.
    Tap("prevPageBtn");
    Frames(90);
    EXPECT_EQ(snap->index, 1);
    Tap("nextPageBtn");
    Frames(2);
    // The first tap already leads to the last page, index 2; this one follows two frames later and
    // must not go past it.
    Tap("nextPageBtn");
    Frames(90);
    EXPECT_EQ(snap->index, 2);
    EXPECT_EQ(snap->tabName->text, "PAGE 3");
}

TEST_F(HowToPlayTest, GotItClosesThePagerAndItOpensAgainOnThePageOne) {
    // Leaves page one before closing, so that index 0 at the end shows that the page is not
    // carried over.
    snap->SetPage(2);
    Tap("howToPlayCloseBtn");
    Frames(30);
    EXPECT_FALSE(DialogController::instance->IsDialogShowing());
    EXPECT_EQ(hintskit::Find("HowToPlay"), nullptr);
    Tap("howToPlayBtn");
    Frames(30);
    auto* again = hintskit::Find("HowToPlay/Panel/Pager")->GetComponent<SnapScrollRect>();
    EXPECT_EQ(again->index, 0);
}
