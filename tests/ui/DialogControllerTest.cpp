/*
 * Drives a dialog controller through opening, stacking, replacing and closing, and checks which
 * dialog is current, what remains on the stack and how often the opened and closed notices were
 * raised. Tests move time on with Frames, directly or through the fixture's helpers, and step past
 * an opening or hiding clip by its frame count before judging the outcome. Where a dialog should
 * be destroyed, an ObjRef taken beforehand is asked, not the raw pointer.
 */
#include "DialogTestKit.h"
#include "engine/Image.h"
#include "ui/DialogController.h"
#include "ui/DialogOverlay.h"

namespace {

using namespace dialogkit;

class DialogControllerTest : public DialogFixture {};

TEST_F(DialogControllerTest, DontShowIfOthersShowingDestroysTheNewDialogAndChangesNothing) {
    Dialog* first = ShowIdle(DialogType::Pause);
    ASSERT_EQ(opened, 1);
    Dialog* second = controller->GetDialog(DialogType::Pause);
    ObjRef<Dialog> secondRef(second);
    EXPECT_EQ(controller->ShowDialog(second, DialogShow::DONT_SHOW_IF_OTHERS_SHOWING), nullptr);
    EXPECT_EQ(controller->ShowDialog(int(DialogType::Pause)), nullptr);
    Frames(1);
    EXPECT_FALSE(secondRef);
    EXPECT_EQ(controller->current.Get(), first);
    EXPECT_EQ(Stack(), std::vector<DialogType>{DialogType::Pause});
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(first->IsShowing());
}

TEST_F(DialogControllerTest, StackHidesTheFirstAndBringsItBackWhenTheSecondCloses) {
    Dialog* first = ShowIdle(DialogType::Pause);
    Dialog* second = ShowIdle(DialogType::YesNo, DialogShow::STACK);
    EXPECT_FALSE(first->gameObject->ActiveSelf());
    EXPECT_FALSE(first->IsShowing());
    EXPECT_EQ(controller->current.Get(), second);
    EXPECT_EQ(Stack(), (std::vector<DialogType>{DialogType::Pause, DialogType::YesNo}));
    EXPECT_EQ(opened, 2);

    second->Close();
    Frames(HIDE_FRAMES + 1);
    EXPECT_TRUE(first->gameObject->ActiveSelf());
    EXPECT_TRUE(first->IsShowing());
    EXPECT_EQ(first->anim->CurrentStateName(), "Show") << "the covered dialog plays its opening again";
    EXPECT_EQ(controller->current.Get(), first);
    // The count goes to 1 for Pause, 2 for YesNo and 3 for the return of Pause. The closed notice
    // waits for an empty stack, so it is still 0 here.
    EXPECT_EQ(opened, 3);
    EXPECT_EQ(closed, 0);

    // Eight frames take the replayed opening of six back to Idle. Closing earlier would skip the
    // hiding animation and destroy the dialog at once.
    Frames(SHOW_FRAMES + 2);
    first->Close();
    Frames(HIDE_FRAMES + 1);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(controller->IsDialogShowing());
    EXPECT_TRUE(Stack().empty());
}

// Replacing a dialog that closes at once or with its hiding animation: either way it leaves the
// stack, is destroyed, and never comes back once the new dialog closes.
struct ReplaceCase {
    const char* name;
    // The kind picks the path through its template: Pause has a hiding clip, Settings has an
    // animator but no hiding clip.
    DialogType replaced;
    // A replaced dialog that closes at once empties the stack for a moment, and says so.
    int closedNoticesOnReplace;
};

class ReplaceCurrentTest : public DialogControllerTest, public ::testing::WithParamInterface<ReplaceCase> {};

TEST_P(ReplaceCurrentTest, TheReplacedDialogLeavesForGood) {
    Dialog* old = ShowIdle(GetParam().replaced);
    ObjRef<Dialog> oldRef(old);
    Dialog* fresh = controller->ShowDialog(DialogType::YesNo, DialogShow::REPLACE_CURRENT);
    EXPECT_EQ(controller->current.Get(), fresh);
    // Fourteen frames cover the old dialog's 12 of hiding and the new one's 6 of opening, so the
    // later Close of the new dialog starts from Idle.
    Frames(HIDE_FRAMES + 2);
    EXPECT_FALSE(oldRef) << "the replaced dialog is destroyed";
    EXPECT_EQ(Stack(), std::vector<DialogType>{DialogType::YesNo});
    EXPECT_EQ(controller->current.Get(), fresh);
    EXPECT_EQ(closed, GetParam().closedNoticesOnReplace);

    fresh->Close();
    Frames(HIDE_FRAMES + 2);
    EXPECT_FALSE(controller->IsDialogShowing());
    EXPECT_TRUE(Stack().empty());
    // Settings gives 1 notice at the replacement and 2 by the end. Pause gives 0 and then 1, since
    // the new dialog is already on the stack when its hiding ends.
    EXPECT_EQ(closed, GetParam().closedNoticesOnReplace + 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReplaceCurrentTest,
                         ::testing::Values(ReplaceCase{"WithHidingAnimation", DialogType::Pause, 0},
                                           ReplaceCase{"WithoutHidingAnimation", DialogType::Settings, 1}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(DialogControllerTest, ReplacingOverAStackedDialogBringsThatOneBackAfterwards) {
    Dialog* below = ShowIdle(DialogType::Settings);
    ShowIdle(DialogType::Pause, DialogShow::STACK);
    Dialog* fresh = controller->ShowDialog(DialogType::YesNo, DialogShow::REPLACE_CURRENT);
    Frames(HIDE_FRAMES + 2);
    // Only the top is replaced: Pause goes, while Settings keeps its place under YesNo and stays
    // inactive until YesNo has closed.
    EXPECT_EQ(Stack(), (std::vector<DialogType>{DialogType::Settings, DialogType::YesNo}));
    EXPECT_FALSE(below->gameObject->ActiveSelf());
    fresh->Close();
    Frames(HIDE_FRAMES + 2);
    EXPECT_EQ(controller->current.Get(), below);
    EXPECT_TRUE(below->IsShowing());
}

TEST_F(DialogControllerTest, ClosingDuringTheOpeningDestroysAtOnce) {
    Dialog* d = controller->ShowDialog(DialogType::Pause, DialogShow::STACK);
    ObjRef<Dialog> ref(d);
    Frames(2);
    // Guards the premise that the 6 frame opening is still running after 2 frames. From Idle the
    // close would play Hide, and the checks right after it would fail.
    ASSERT_EQ(d->anim->CurrentStateName(), "Show");
    d->Close();
    EXPECT_FALSE(controller->IsDialogShowing());
    EXPECT_EQ(closed, 1);
    Frames(1);
    EXPECT_FALSE(ref);
}

TEST_F(DialogControllerTest, EscapeTwiceDuringTheHidingAnimationClosesOnce) {
    Dialog* d = ShowIdle(DialogType::Pause);
    int completes = 0;
    d->onDialogCompleteClosed.Add([&] { ++completes; });
    // Each press runs two frames, one with the key down and one with it up, so the second press
    // lands within the 12 hiding frames.
    PressEscape();
    EXPECT_FALSE(d->IsShowing());
    EXPECT_TRUE(d->IsClosing());
    PressEscape();
    Frames(HIDE_FRAMES);
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(closed, 1);
}

TEST_F(DialogControllerTest, ShowingStaysTrueThroughTheHidingAnimationAndEndsWithIt) {
    Dialog* d = ShowIdle(DialogType::Pause);
    d->Close();
    // Covers frames 1 to 11 of the 12. The two frames after the loop reach frame 13, so the test
    // leaves open whether the end falls on frame 12 or 13.
    for (int i = 0; i < HIDE_FRAMES - 1; ++i) {
        Frames(1);
        ASSERT_TRUE(controller->IsDialogShowing()) << "frame " << i;
        ASSERT_TRUE(controller->IsDialogShowing(DialogType::Pause));
        ASSERT_EQ(closed, 0);
    }
    Frames(2);
    EXPECT_FALSE(controller->IsDialogShowing());
    EXPECT_EQ(closed, 1);
}

TEST_F(DialogControllerTest, ADialogThatCannotAnimateStaysOpenAndDeafToClose) {
    // This template has no animator. The dialog is active and current, yet does not count as
    // showing, and both ways of closing leave it in place.
    Dialog* d = controller->ShowDialog(DialogType::PromotePopup, DialogShow::STACK);
    Frames(1);
    EXPECT_TRUE(d->gameObject->ActiveSelf());
    EXPECT_FALSE(d->IsShowing());
    d->Close();
    PressEscape();
    EXPECT_EQ(controller->current.Get(), d);
    EXPECT_EQ(closed, 0);
}

TEST_F(DialogControllerTest, CloseDialogOnlyClosesTheCurrentKind) {
    Dialog* d = ShowIdle(DialogType::YesNo);
    controller->CloseDialog(DialogType::Pause);
    EXPECT_TRUE(d->IsShowing());
    controller->CloseDialog(DialogType::YesNo);
    EXPECT_FALSE(d->IsShowing());
}

TEST_F(DialogControllerTest, KindsWithoutATemplateShowNothingAndSaySo) {
    // The fixture sizes the template list to 10, so 4 + 6 is the first index past its end, -1 and
    // 42 lie outside it too, and 7 lies inside. QuitGame is given no template.
    for (int value : {7, 4 + 6, -1, 42, int(DialogType::QuitGame)}) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(controller->GetDialog(DialogType(value)), nullptr) << value;
        EXPECT_EQ(controller->ShowDialog(DialogType(value), DialogShow::REPLACE_CURRENT), nullptr) << value;
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(DialogTypeName(DialogType(value))), std::string::npos) << err;
    }
    EXPECT_FALSE(controller->IsDialogShowing());
    EXPECT_EQ(opened, 0);
}

TEST_F(DialogControllerTest, StackingOverAClosingDialogLetsItFinishAndNeverBringsItBack) {
    Dialog* closing = ShowIdle(DialogType::Pause);
    ObjRef<Dialog> ref(closing);
    closing->Close();
    Frames(2);
    Dialog* top = controller->ShowDialog(DialogType::YesNo, DialogShow::STACK);
    Frames(HIDE_FRAMES);
    EXPECT_FALSE(ref) << "its close went on under the new dialog";
    EXPECT_EQ(Stack(), std::vector<DialogType>{DialogType::YesNo});
    top->Close();
    Frames(HIDE_FRAMES + 2);
    EXPECT_FALSE(controller->IsDialogShowing());
    // Only YesNo empties the stack; the first dialog left while YesNo was still on it.
    EXPECT_EQ(closed, 1);
}

TEST_F(DialogControllerTest, ADialogStackedDuringItsOpeningComesBackClosable) {
    Dialog* first = controller->ShowDialog(DialogType::Pause, DialogShow::STACK);
    // Two of the six opening frames have run, so the dialog is covered while still in Show. It has
    // to reach Idle after its return, as the test animator leads to Hide from Idle only.
    Frames(2);
    Dialog* second = ShowIdle(DialogType::YesNo, DialogShow::STACK);
    second->Close();
    Frames(HIDE_FRAMES + 1);
    ASSERT_EQ(controller->current.Get(), first);
    EXPECT_TRUE(first->IsShowing());
    Frames(SHOW_FRAMES + 2);
    PressEscape();
    Frames(HIDE_FRAMES);
    EXPECT_FALSE(controller->IsDialogShowing());
}

TEST_F(DialogControllerTest, OverCurrentLeavesBothActiveAndEscapeClosesBoth) {
    Dialog* below = ShowIdle(DialogType::Pause);
    Dialog* over = ShowIdle(DialogType::YesNo, DialogShow::OVER_CURRENT);
    EXPECT_TRUE(below->gameObject->ActiveSelf());
    EXPECT_EQ(controller->current.Get(), over);
    // Both dialogs are active, so a single press reaches both; with STACK the lower one would be
    // inactive.
    PressEscape();
    EXPECT_FALSE(below->IsShowing());
    EXPECT_FALSE(over->IsShowing());
}

TEST_F(DialogControllerTest, TheOverlayGoesOffOnlyWhenTheLastHidingAnimationHasEnded) {
    auto* o = GameObject::Create("Overlay");
    auto* image = o->AddComponent<Image>();
    image->SetComponentEnabled(false);
    o->AddComponent<DialogOverlay>();
    Frames(1);

    Dialog* first = ShowIdle(DialogType::Pause);
    EXPECT_TRUE(image->Enabled());
    Dialog* second = ShowIdle(DialogType::YesNo, DialogShow::STACK);
    second->Close();
    Frames(HIDE_FRAMES + 1);
    EXPECT_TRUE(image->Enabled()) << "the covered dialog is back";
    // Lets the returned dialog finish its opening. Closed any earlier it would go at once, and
    // there would be no hiding animation to wait for.
    Frames(SHOW_FRAMES + 2);
    first->Close();
    Frames(HIDE_FRAMES - 1);
    EXPECT_TRUE(image->Enabled()) << "still hiding";
    Frames(2);
    EXPECT_FALSE(image->Enabled());
}

}  // namespace
