/*
 * Drives a page-snapping scroll view and a list layout through whole engine frames and checks
 * where they come to rest. The pager tests build a scene of canvas, view, content and pages, then
 * move it in two ways: by calling the drag handlers of the snap component directly with a chosen
 * position and speed, or by sending pointer events as a finger would. After that they step frames
 * and read the chosen index, the `lerp` flag and the normalized position. The list tests lay out
 * three fixed items and compare the panel's size and the items' positions with worked-out numbers.
 */
#include "ui/SnapScrollRect.h"

#include <string>
#include <vector>

#include "engine/Canvas.h"
#include "engine/EngineFixture.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Input.h"
#include "engine/ScrollRect.h"
#include "engine/Text.h"
#include "ui/ListView.h"
#include "ui/ScrollViewContent.h"

namespace {

// In canvas units; at 0.75 pixels a unit a page is 300 pixels wide on the screen.
constexpr float PAGE = 400;
// Five pages have four gaps between them, so neighbouring pages lie 1 / 4 = 0.25 apart in
// normalized position.
constexpr int PAGES = 5;
// The pager's centre on the 540x960 test screen: the canvas is 720x1280 at 0.75 pixels a unit.
constexpr Vector2 CENTRE{270, 480};

// An empty component; the list tests need one only as the constructor argument of ListView.
class Host : public Behaviour {};

// A horizontal pager of five 400-unit pages in a 400-unit view, with a dot per page and a caption.
class PagerTest : public EngineFixture {
protected:
    // These pointers are set by Build and set anew by each further call, so a copy taken before a
    // rebuild points at destroyed objects.
    ScrollRect* scroll = nullptr;
    SnapScrollRect* snap = nullptr;
    ScrollViewContent* tapper = nullptr;
    std::vector<GameObject*> dots;
    Text* caption = nullptr;

    void SetUp() override {
        EngineFixture::SetUp();
        Build(PAGES, true);
    }

    void Build(int pages, bool horizontal) {
        // SetUp has already built a pager when a test calls Build for another shape. The old
        // canvas has to go first, and `dots` is emptied with it because its entries were children
        // of that canvas.
        if (GameObject* old = SceneManager::Find("Canvas")) DestroyImmediate(old);
        dots.clear();
        Instantiate(
            [&](GameObject*) {
                auto* canvas = GameObject::Create("Canvas");
                canvas->AddComponent<Canvas>();
                auto* view = GameObject::Create("Pager", canvas);
                view->transform.sizeDelta = {PAGE, PAGE};
                view->AddComponent<Image>()->color = Color::Hex(0x202020);
                scroll = view->AddComponent<ScrollRect>();
                scroll->horizontal = horizontal;
                scroll->vertical = !horizontal;
                scroll->elasticity = 0.3f;
                auto* content = GameObject::Create("Content", view);
                if (horizontal) {
                    content->transform.SetAnchor({0, 0.5f});
                    // The content is 5 * 400 = 2000 units long in a view of 400, which leaves 1600
                    // to scroll; one page is then 400 / 1600 = 0.25 of the range.
                    content->transform.sizeDelta = {PAGE * float(pages), PAGE};
                } else {
                    content->transform.SetAnchor({0.5f, 0});
                    content->transform.sizeDelta = {PAGE, PAGE * float(pages)};
                }
                content->AddComponent<Image>();
                for (int i = 0; i < pages; ++i) {
                    auto* page = GameObject::Create("Page" + std::to_string(i), content);
                    page->transform.SetAnchor({0, 0.5f});
                    page->transform.anchoredPosition = {PAGE * float(i), 0};
                    page->transform.sizeDelta = {PAGE, PAGE};
                    dots.push_back(GameObject::Create("Dot" + std::to_string(i), canvas));
                }
                scroll->content = content;
                snap = view->AddComponent<SnapScrollRect>();
                snap->screens = pages;
                snap->indicators = dots;
                caption = GameObject::Create("Caption", canvas)->AddComponent<Text>();
                snap->tabName = caption;
                snap->tabNamePrefix = "Page ";
                tapper = content->AddComponent<ScrollViewContent>();
                tapper->snapScroll = snap;
                tapper->numItems = pages;
                return canvas;
            },
            nullptr);
        // Lets the new components run for a frame before a test reads what they set up, such as
        // `points`.
        Frames(1);
    }

    // Reads along the axis that Build chose, so that the tests need not know which one it is.
    float Position() const {
        return scroll->horizontal ? scroll->HorizontalNormalizedPosition() : scroll->VerticalNormalizedPosition();
    }
    // Takes values outside 0 to 1 too; the tests use -0.2 and 1.02 for content pulled past an end.
    void Place(float normalized) {
        if (scroll->horizontal) scroll->SetHorizontalNormalizedPosition(normalized);
        else scroll->SetVerticalNormalizedPosition(normalized);
    }
    // A drag released `seconds` after it began, with the content resting at `normalized`.
    void Release(float normalized, float seconds, Vector2 velocity = {}) {
        // Only the snap component hears of this drag. The ScrollRect gets no pointer events here,
        // so its position and speed are exactly what Place and SetVelocity give it.
        PointerData d;
        snap->OnBeginDrag(d);
        // Frames run at 60 a second and the half rounds to the nearest: 0.3 s gives 18 frames, 0.1
        // s gives 6 and 0.05 s gives 3.
        Frames(int(seconds * 60 + 0.5f));
        // Position and speed are set after the waiting and right before the release, so no frame
        // can change them before OnEndDrag reads them.
        Place(normalized);
        scroll->SetVelocity(velocity);
        snap->OnEndDrag(d);
    }
    // A finger moving across the pager in screen pixels, one step a frame.
    void Swipe(float dx, int frames) {
        Input::Pointer({1, PointerEvent::Phase::Down, CENTRE});
        Frames(1);
        for (int i = 1; i <= frames; ++i) {
            // Each step is worked out from the start rather than added to the last one, so the
            // final move lands exactly on `dx`, where the finger is then lifted.
            Input::Pointer({1, PointerEvent::Phase::Move, {CENTRE.x + dx * float(i) / float(frames), CENTRE.y}});
            Frames(1);
        }
        Input::Pointer({1, PointerEvent::Phase::Up, {CENTRE.x + dx, CENTRE.y}});
        Frames(1);
    }
    // Four seconds, ample time for a flick's delay and the glide after it.
    void Settle() { Frames(240); }
};

}  // namespace

TEST_F(PagerTest, PointsRunEvenlyFromZeroToOne) {
    // Quarters are exact in binary floating point, so the vectors can be compared with plain
    // equality.
    EXPECT_EQ(snap->points, (std::vector<float>{0, 0.25f, 0.5f, 0.75f, 1}));
    EXPECT_FLOAT_EQ(snap->stepSize, 0.25f);
}

TEST_F(PagerTest, ASlowDragSettlesOnTheNearestPageTheLowerOnATie) {
    struct Case {
        float at;
        int page;
    };
    // Pages 1 and 2 lie at 0.25 and 0.5, so 0.375 is the tie and goes to page 1. 0.9 is 0.1 from
    // page 4 but 0.15 from page 3, and -0.2 lies before the first page.
    for (Case c : {Case{0.37f, 1}, Case{0.375f, 1}, Case{0.38f, 2}, Case{0.9f, 4}, Case{-0.2f, 0}}) {
        // Every case starts from page 2, so that no result can be left over from the case before.
        snap->SetPage(2);
        Release(c.at, 0.3f);
        // No frame has passed since the release: a slow drag picks its page inside OnEndDrag,
        // unlike a flick.
        EXPECT_EQ(snap->index, c.page) << "released at " << c.at;
        EXPECT_TRUE(snap->lerp);
    }
}

TEST_F(PagerTest, AFlickSettlesFromWhereTheContentGlidedToAfterATenthOfASecond) {
    struct Case {
        float at;
        float velocityX;
        int page;
    };
    // From page 1: barely moved stays; past it goes on in the flick's direction; beyond the end
    // gives the last (or first) page.
    const Case cases[] = {{0.27f, -500, 1}, {0.31f, -500, 2}, {1.02f, -500, 4},
                          {0.23f, 500, 1},  {0.15f, 500, 0},   {-0.1f, 500, 0}};
    // The limit for "barely moved" is a fifth of a page, 0.2 * 0.25 = 0.05. From page 1 at 0.25,
    // the position 0.27 is 0.02 away and stays, while 0.31 is 0.06 away and goes on to page 2. To
    // the other side 0.23 stays and 0.15 goes back to page 0.
    for (const Case& c : cases) {
        snap->SetPage(1);
        Release(c.at, 0.1f, {c.velocityX, 0});
        // Content moving left (negative speed) brings up higher pages, hence direction 1; moving
        // right gives -1.
        EXPECT_EQ(snap->direction, c.velocityX > 0 ? -1 : 1);
        EXPECT_EQ(snap->index, 1) << "settles only after its delay";
        // Hold the content where the case says while the settle waits.
        scroll->inertia = false;
        Place(c.at);
        // Seven frames are about 0.117 s, just past the tenth of a second the settle waits.
        Frames(7);
        EXPECT_EQ(snap->index, c.page) << "flick read at " << c.at;
        // The same ScrollRect serves the next case, whose release should again start with inertia
        // on.
        scroll->inertia = true;
    }
}

TEST_F(PagerTest, MoveToPageClampsAndAlwaysTellsTheListeners) {
    std::vector<int> told;
    snap->onPageChanged.Add([&](int page) { told.push_back(page); });
    snap->MoveToPage(-3);
    EXPECT_EQ(snap->index, 0);
    snap->MoveToPage(99);
    EXPECT_EQ(snap->index, 4);
    snap->MoveToPage(4);
    // Listeners get the clamped page, not the requested one, and the second 4 shows that they are
    // told even if the page does not change.
    EXPECT_EQ(told, (std::vector<int>{0, 4, 4}));
    for (int i = 0; i < PAGES; ++i) EXPECT_EQ(dots[size_t(i)]->ActiveSelf(), i == 4);
    // The caption counts from one: index 4 reads as the prefix followed by 5.
    EXPECT_EQ(caption->text, "Page 5");
}

TEST_F(PagerTest, AGlideArrivesOnItsPageAndStops) {
    snap->MoveToPage(3);
    Settle();
    EXPECT_FALSE(snap->lerp) << "the glide must end";
    EXPECT_NEAR(Position(), 0.75f, 1e-4f);
    snap->NextPage();
    snap->NextPage();  // at the last page it stays
    Settle();
    EXPECT_EQ(snap->index, 4);
    EXPECT_NEAR(Position(), 1.f, 1e-4f);
    snap->PreviousPage();
    Settle();
    EXPECT_NEAR(Position(), 0.75f, 1e-4f);
}

TEST_F(PagerTest, FingersSwipeSlowlyOrFlickToThePages) {
    // A slow drag of 300 pixels (400 units, one page) to the left.
    Swipe(-300, 30);
    Settle();
    EXPECT_EQ(snap->index, 1);
    EXPECT_NEAR(Position(), 0.25f, 1e-4f);
    // A short quick flick to the left goes one page on, one to the right one page back.
    Swipe(-60, 3);
    // The 60 pixels are 80 units, a fifth of a page, so the nearest page at release is still the
    // old one. The page changes only because a drag of three frames counts as a flick.
    Settle();
    EXPECT_EQ(snap->index, 2);
    Swipe(60, 3);
    Settle();
    EXPECT_EQ(snap->index, 1);
}

TEST_F(PagerTest, ATapOnTheContentGoesToTheTappedPage) {
    // Half a page along, the view shows the right half of page 0 and the left half of page 1.
    snap->lerp = false;
    // 0.125 of the 1600 units is 200 units, which puts the border between pages 0 and 1 at the
    // centre of the view. `lerp` is cleared first so that no glide moves the content away.
    Place(0.125f);
    // Down and up come at the same spot with no frame between them, so this is a tap and not a
    // drag.
    auto tap = [](float dx) {
        Input::Pointer({1, PointerEvent::Phase::Down, {CENTRE.x + dx, CENTRE.y}});
        Input::Pointer({1, PointerEvent::Phase::Up, {CENTRE.x + dx, CENTRE.y}});
    };
    // 100 pixels are about 133 units, so the tap hits the content at 200 + 200 + 133 = 533, which
    // is on page 1. The tap at -100 hits it at 267, on page 0.
    tap(100);
    Frames(1);
    EXPECT_EQ(snap->index, 1);
    EXPECT_TRUE(snap->lerp);
    // The first tap started a glide; it must be stopped and the content put back, or the second
    // tap would meet other pages.
    snap->lerp = false;
    Place(0.125f);
    tap(-100);
    Frames(1);
    EXPECT_EQ(snap->index, 0);
}

TEST_F(PagerTest, AOnePagePagerAlwaysStaysOnPageZero) {
    Build(1, true);
    // A single page leaves no gap to divide the range by, and `points` must still hold its one
    // entry, 0.
    EXPECT_EQ(snap->points, std::vector<float>{0});
    Release(0.6f, 0.3f);
    EXPECT_EQ(snap->index, 0);
    Release(0.6f, 0.05f, {-500, 0});
    Frames(7);
    EXPECT_EQ(snap->index, 0);
}

TEST_F(PagerTest, AVerticalFlickTakesItsDirectionFromTheHorizontalSpeed) {
    Build(PAGES, false);
    snap->SetPage(2);
    Release(0.45f, 0.05f, {0, -800});
    // The horizontal speed is 0 here, and anything not above 0 gives direction 1.
    EXPECT_EQ(snap->direction, 1);
    scroll->inertia = false;
    Place(0.45f);
    Frames(7);
    EXPECT_EQ(snap->index, 2) << "0.45 lies within a fifth of a page of page 2";
    // Moving up (positive vertical speed) would walk back to page 2 if the vertical speed decided.
    Release(0.6f, 0.05f, {0, 800});
    // 0.6 is 0.1 past page 2 at 0.5, more than the 0.05 that would keep it there, so the walk goes
    // up to page 3 at 0.75. Inertia is still off from the first half.
    Place(0.6f);
    Frames(7);
    EXPECT_EQ(snap->index, 3) << "walks towards higher pages whatever the vertical speed";
}

TEST_F(PagerTest, TheGrowEffectScalesThePageInFocus) {
    snap->scaleItem.enabled = true;
    snap->SetPage(2);
    GameObject* content = scroll->content;
    // SetPage scales the pages at once, with no frame in between; after MoveToPage the test allows
    // half a second for it.
    EXPECT_FLOAT_EQ(content->Child(2)->transform.localScale.x, 1.2f);
    EXPECT_FLOAT_EQ(content->Child(1)->transform.localScale.x, 1.0f);
    snap->MoveToPage(3);
    Frames(30);
    EXPECT_FLOAT_EQ(content->Child(3)->transform.localScale.x, 1.2f);
    EXPECT_FLOAT_EQ(content->Child(2)->transform.localScale.x, 1.0f);
}

// A panel with children of 80 units, laid out by a ListView.
class ListViewTest : public EngineFixture {
protected:
    GameObject* panel = nullptr;
    Host* host = nullptr;
    void SetUp() override {
        EngineFixture::SetUp();
        auto* canvas = GameObject::Create("Canvas");
        canvas->AddComponent<Canvas>();
        host = canvas->AddComponent<Host>();
        panel = GameObject::Create("Panel", canvas);
        // Panel and items hang from their top edge, so positions in a column grow downwards as
        // negative numbers.
        panel->transform.SetAnchor({0.5f, 1});
        for (int i = 0; i < 3; ++i) {
            auto* item = GameObject::Create("Item" + std::to_string(i), panel);
            item->transform.SetAnchor({0.5f, 1});
            // With the pivot in the middle, a position is that of the item's centre, 40 units from
            // its edges.
            item->transform.pivot = {0.5f, 0.5f};
            item->transform.sizeDelta = {80, 80};
        }
    }
    // `i` is the child index and counts hidden items too, so item 2 stays 2 after item 1
    // disappears.
    float Y(int i) const { return panel->Child(i)->transform.LocalPosition().y; }
    float X(int i) const { return panel->Child(i)->transform.LocalPosition().x; }
};

TEST_F(ListViewTest, AColumnWithSnapMarginsStacksItemsOnePitchApart) {
    ListView list(host);
    list.SetType(ListView::Type::Verticle).SetSnapScroll(true).SetRoot(panel).SetItemSize(100).Build();
    // Three pitches of 100 plus 100 for the margins. The first centre is at 50 of margin + 40 of
    // half an item = 90 below the top.
    EXPECT_FLOAT_EQ(panel->transform.Size().y, 400);
    EXPECT_FLOAT_EQ(Y(0), -90);
    EXPECT_FLOAT_EQ(Y(1), -190);
    EXPECT_FLOAT_EQ(Y(2), -290);
}

TEST_F(ListViewTest, ARowWithoutMarginsStartsAtTheLeft) {
    ListView list(host);
    list.SetType(ListView::Type::Horizontal).SetRoot(panel).SetItemSize(100).Build();
    EXPECT_FLOAT_EQ(panel->transform.Size().x, 300);
    // Without a margin the first centre is half an item from the edge, and the third is two
    // pitches on: 2 * 100 + 40 = 240.
    EXPECT_FLOAT_EQ(X(0), 40);
    EXPECT_FLOAT_EQ(X(2), 240);
}

TEST_F(ListViewTest, HidingTheMiddleItemClosesTheGapNowOrLater) {
    ListView list(host);
    list.SetRoot(panel).SetItemSize(100).Build();
    // The panel has no item 7; such an index is skipped without harm to the others.
    list.DisappearItems({1, 7});
    EXPECT_FALSE(panel->Child(1)->ActiveSelf());
    EXPECT_EQ(list.GetActiveItemsCount(), 2);
    // Item 2 moves up into the second place: 100 + 40 = 140 below the top instead of 240.
    EXPECT_FLOAT_EQ(Y(2), -140);
    EXPECT_FLOAT_EQ(panel->transform.Size().y, 200);

    // Half a second is 30 frames, so the item is still there after 20 and gone after 40.
    list.DisappearItemsAfterTime(0.5f, {0});
    Frames(20);
    EXPECT_TRUE(panel->Child(0)->ActiveSelf());
    Frames(20);
    EXPECT_FALSE(panel->Child(0)->ActiveSelf());
    EXPECT_FLOAT_EQ(Y(2), -40);
}
