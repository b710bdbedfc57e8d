/*
 * Follows short messages, hints and a notification badge through time, with 60 frames to the
 * second. The toast tests hand over messages and then compare, at chosen moments, the visible
 * text, the animator's "show" flag and the queue. The guide tests show hints and check both that
 * they disappear and that their type is remembered as done, alone and through a controller that
 * finds guides by type. The badge test checks that the badge outlives its animation.
 */
#include "ui/Toast.h"

#include <string>

#include "engine/Animator.h"
#include "engine/Canvas.h"
#include "engine/EngineFixture.h"
#include "engine/GameObject.h"
#include "engine/Text.h"
#include "ui/Guide.h"
#include "ui/GuideController.h"
#include "ui/NotificationAlert.h"

namespace {

class ToastTest : public EngineFixture {
protected:
    Toast* toast = nullptr;
    Animator* anim = nullptr;
    Text* text = nullptr;
    GameObject* background = nullptr;

    void SetUp() override {
        EngineFixture::SetUp();
        Instantiate(
            [&](GameObject*) {
                auto* canvas = GameObject::Create("Canvas");
                canvas->AddComponent<Canvas>();
                auto* o = GameObject::Create("Toast", canvas);
                anim = o->AddComponent<Animator>();
                // The visible part is a child of its own, so the toast can hide it while its own
                // object stays active and keeps running.
                background = GameObject::Create("Background", o);
                background->transform.sizeDelta = {100, 60};
                auto* message = GameObject::Create("Message", background);
                text = message->AddComponent<Text>();
                auto* t = o->AddComponent<Toast>();
                t->backgroundTransform = background;
                t->messageTransform = message;
                return canvas;
            },
            nullptr);
        toast = SceneManager::Find("Canvas/Toast")->GetComponent<Toast>();
    }
    // What a player sees: the message while the face is up, else nothing.
    std::string Seen() const { return background->ActiveSelf() ? text->text : ""; }
    // Rounds to the nearest frame: 0.6 s gives 36 frames.
    void Seconds(float s) { Frames(int(s * 60 + 0.5f)); }
};

}  // namespace

TEST_F(ToastTest, StartsHiddenWithItsObjectActive) {
    EXPECT_FALSE(background->ActiveSelf());
    EXPECT_TRUE(toast->gameObject->ActiveSelf());
    // The toast has made itself known as the shared instance that Toast::Post uses.
    EXPECT_EQ(Toast::instance, toast);
}

TEST_F(ToastTest, ThreeMessagesInOneFrameShowOneAfterAnotherEachForItsTimeAndTheHiding) {
    // Each message takes its own time plus one second of hiding: the first ends at 2 s, the second
    // at 2 + 2 + 1 = 5 s, the third at 5 + 0.5 + 1 = 6.5 s. The checks below fall at 1.5, 2.1,
    // 4.9, 5.1 and 6.7 s, on either side of these changes.
    toast->ShowMessage("first", 1);
    toast->ShowMessage("second", 2);
    toast->ShowMessage("third", 0.5f);
    // Shown within the call itself, before any frame has run. It has left the queue, which
    // therefore holds two messages and not three.
    EXPECT_EQ(Seen(), "first");
    EXPECT_TRUE(anim->GetBool("show"));
    EXPECT_EQ(toast->queue.size(), 2u);

    Seconds(1.5f);  // hiding: still on screen, the animator told to go
    EXPECT_EQ(Seen(), "first");
    EXPECT_FALSE(anim->GetBool("show"));
    Seconds(0.6f);  // 2.1 s: 1 s shown + 1 s hiding, then the next at once
    EXPECT_EQ(Seen(), "second");
    EXPECT_TRUE(anim->GetBool("show"));
    Seconds(2.8f);  // 4.9 s: second's 2 s + 1 s hiding end at 5 s
    EXPECT_EQ(Seen(), "second");
    Seconds(0.2f);
    EXPECT_EQ(Seen(), "third");
    Seconds(1.6f);  // third ends at 6.5 s
    EXPECT_EQ(Seen(), "");
    EXPECT_FALSE(toast->isShowing);
    EXPECT_TRUE(toast->queue.empty());

    toast->ShowMessage("again", 1);
    EXPECT_EQ(Seen(), "again") << "an idle toast shows a new message at once";
}

TEST_F(ToastTest, TheBackgroundTakesTheTextWidthOnTheNextFrame) {
    toast->ShowMessage("A message far longer than the background", 2);
    // Still the old width: the fit to the text is made a frame later, not in the call.
    EXPECT_FLOAT_EQ(background->transform.Size().x, 100);
    Frames(2);
    // The text's width plus 30 units of space; the height is left as it was.
    EXPECT_FLOAT_EQ(background->transform.Size().x, text->PreferredWidth() + 30);
    // Makes sure that the text really is wider than the 100 units the background started with.
    EXPECT_GT(background->transform.Size().x, 130);
    EXPECT_FLOAT_EQ(background->transform.Size().y, 60);
}

namespace {

class GuideTest : public EngineFixture {
protected:
    // Builds a guide whose hint starts hidden, so that only Show can bring it up. A negative
    // `autoHide` leaves it up until Done is called.
    Guide* MakeGuide(Guide::Type type, float autoHide, const std::string& name = "Guide") {
        auto* o = GameObject::Create(name);
        auto* content = GameObject::Create("Hint", o);
        content->SetActive(false);
        auto* guide = o->AddComponent<Guide>();
        guide->type = type;
        guide->content = content;
        guide->autoHideAfterTime = autoHide;
        return guide;
    }
};

}  // namespace

TEST_F(GuideTest, AGuideWithAnAutoHideCompletesItselfAndIsRemembered) {
    Guide* timed = MakeGuide(Guide::Type::SwitchBalls, 3);
    Guide* manual = MakeGuide(Guide::Type::TipSkipBall, -1, "Manual");
    timed->Show();
    manual->Show();
    EXPECT_TRUE(timed->content->ActiveSelf());
    // 170 frames are about 2.8 s, just short of the 3 s; the 15 after them bring it to about 3.1
    // s.
    Frames(170);
    EXPECT_TRUE(timed->content->ActiveSelf());
    EXPECT_FALSE(Guide::IsDone(Guide::Type::SwitchBalls));
    Frames(15);
    EXPECT_FALSE(timed->content->ActiveSelf());
    EXPECT_TRUE(Guide::IsDone(Guide::Type::SwitchBalls));
    // The mark is stored under a key that contains the name of the type, so renaming a type would
    // lose what players have already completed.
    EXPECT_TRUE(PrefStore::GetBool("is_guide_SwitchBalls_done", false));

    // Ten seconds more, far beyond the other guide's time, and the guide with -1 is still up.
    Frames(600);
    EXPECT_TRUE(manual->content->ActiveSelf());
    EXPECT_FALSE(Guide::IsDone(Guide::Type::TipSkipBall));
    manual->Done();
    EXPECT_FALSE(manual->content->ActiveSelf());
    EXPECT_TRUE(Guide::IsDone(Guide::Type::TipSkipBall));
}

TEST_F(GuideTest, TheControllerShowsAndCompletesGuidesByType) {
    auto* controller = GameObject::Create("Guides")->AddComponent<GuideController>();
    // Two guides share one type, and the controller has to treat both; the third has another type
    // and must stay untouched.
    Guide* a = MakeGuide(Guide::Type::TipSwitchBalls, -1, "A");
    Guide* b = MakeGuide(Guide::Type::TipSwitchBalls, -1, "B");
    Guide* other = MakeGuide(Guide::Type::SwitchBalls, -1, "Other");
    // Before the first Show the controller has no guides gathered, and asking must simply give
    // false.
    EXPECT_FALSE(controller->IsShowing(Guide::Type::TipSwitchBalls)) << "no list yet";

    controller->Show(Guide::Type::TipSwitchBalls);
    EXPECT_TRUE(a->content->ActiveSelf());
    EXPECT_TRUE(b->content->ActiveSelf());
    EXPECT_FALSE(other->content->ActiveSelf());
    EXPECT_TRUE(controller->IsShowing(Guide::Type::TipSwitchBalls));
    EXPECT_FALSE(controller->IsShowing(Guide::Type::SwitchBalls));
    // No guide of this type exists in the scene, which also counts as not showing.
    EXPECT_FALSE(controller->IsShowing(Guide::Type::FirstGameControls));

    controller->Done(Guide::Type::TipSwitchBalls);
    EXPECT_FALSE(a->content->ActiveSelf());
    EXPECT_FALSE(b->content->ActiveSelf());
    EXPECT_TRUE(Guide::IsDone(Guide::Type::TipSwitchBalls));
    // Being done is kept per type, so completing one type leaves the other open.
    EXPECT_FALSE(Guide::IsDone(Guide::Type::SwitchBalls));
}

TEST_F(GuideTest, TheBadgeAppearsWithItsAnimationAndStaysAfterIt) {
    auto* o = GameObject::Create("Alert");
    auto* badge = GameObject::Create("Badge", o);
    auto* anim = o->AddComponent<Animator>();
    auto* alert = o->AddComponent<NotificationAlert>();
    alert->notificationObj = badge;
    // The alert finds the Animator on its own object and hides the badge by the end of this frame.
    Frames(1);
    EXPECT_EQ(alert->anim, anim);
    EXPECT_FALSE(badge->ActiveSelf());

    alert->OnAlertNotification();
    EXPECT_TRUE(badge->ActiveSelf());
    EXPECT_TRUE(anim->GetBool("show"));
    // The animation flag stays on for five seconds; two more frames make sure that the moment has
    // passed.
    Frames(5 * 60 + 2);
    EXPECT_FALSE(anim->GetBool("show"));
    // Only the flag has gone back. The badge stays until OnHideNotification is called.
    EXPECT_TRUE(badge->ActiveSelf());
    alert->OnHideNotification();
    EXPECT_FALSE(badge->ActiveSelf());
}

TEST_F(ToastTest, PostQueuesOnTheRunsToastAndIsHarmlessWithoutOne) {
    Toast::Post("posted");
    EXPECT_EQ(Seen(), "posted");
    // From here on the fixture's pointers to the toast and its parts are dead, so Seen() must not
    // be called again in this test.
    DestroyImmediate(toast->gameObject);
    Frames(1);
    // The toast clears the shared pointer when it is destroyed; otherwise the next Post would
    // reach a dead object.
    EXPECT_EQ(Toast::instance, nullptr);
    Toast::Post("nobody to show it");  // a line on stderr, nothing else
}
