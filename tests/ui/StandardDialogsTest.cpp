/*
 * Checks the ready-made dialogs (question, confirmation, quitting the game) and two kinds of tab
 * switcher. A dialog test shows its dialog through the fixture's controller, waits until it is
 * fully up, answers by a tap or Escape, and then looks at three traces of what happened: the
 * strings its listeners pushed to `trace`, the number of clicks, and whether the dialog is
 * closing. The tab tests need no dialog; they build a small set of buttons and pages and compare
 * which pages are active after a switch.
 */
#include "DialogTestKit.h"
#include "engine/Engine.h"
#include "ui/OkDialog.h"
#include "ui/QuitGameDialog.h"
#include "ui/TabBehaviour.h"
#include "ui/TabDialog.h"
#include "ui/YesNoDialog.h"

namespace {

using namespace dialogkit;

class StandardDialogsTest : public DialogFixture {
protected:
    // Shows the question and returns it once its showing is over, ready for a tap. Without
    // listeners both callbacks are null, which the dialog has to accept.
    YesNoDialog* Ask(bool withListeners) {
        auto yes = [this] {
            trace.push_back("yes");
            // Records whether the dialog is still the current one while its listener runs; "gone"
            // would mean that it was closed first.
            trace.push_back(controller->IsDialogShowing(DialogType::YesNo) ? "current" : "gone");
        };
        auto no = [this] { trace.push_back("no"); };
        YesNoDialog* d =
            withListeners
                ? controller->ShowYesNoDialog("Title", "Sure?", yes, no, DialogShow::STACK)
                : controller->ShowYesNoDialog("Title", "Sure?", nullptr, nullptr, DialogShow::STACK);
        Frames(SHOW_FRAMES + 2);
        return d;
    }
};

TEST_F(StandardDialogsTest, ShowYesNoDialogSetsTheTexts) {
    YesNoDialog* d = Ask(false);
    EXPECT_EQ(d->title->GetComponent<Text>()->text, "Title");
    EXPECT_EQ(d->message->GetComponent<Text>()->text, "Sure?");
}

// Each answer runs its own listener (if any) while the dialog is still current, clicks once and
// starts the closing.
struct AnswerCase {
    // Becomes the end of the test's name, so it must be unique and made of letters, digits or
    // underscores only.
    const char* name;
    bool yes;
    bool withListeners;
    // What `trace` must hold after the tap; empty for the cases without listeners.
    std::vector<std::string> trace;
};

class YesNoAnswerTest : public StandardDialogsTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(YesNoAnswerTest, ListenerThenClickThenClose) {
    const auto& c = GetParam();
    YesNoDialog* d = Ask(c.withListeners);
    Tap(c.yes ? "YesButton" : "NoButton");
    EXPECT_EQ(trace, c.trace);
    EXPECT_EQ(Clicks(), 1);
    // The tap only starts the closing. The dialog counts as showing until the hide frames below
    // have passed.
    EXPECT_TRUE(d->IsClosing());
    Frames(HIDE_FRAMES + 1);
    EXPECT_FALSE(controller->IsDialogShowing());
}

// Both answers, each with and without listeners. The "current" after "yes" proves the order: the
// listener runs before the dialog closes.
INSTANTIATE_TEST_SUITE_P(Cases, YesNoAnswerTest,
                         ::testing::Values(AnswerCase{"Yes", true, true, {"yes", "current"}},
                                           AnswerCase{"No", false, true, {"no"}},
                                           AnswerCase{"YesWithoutListeners", true, false, {}},
                                           AnswerCase{"NoWithoutListeners", false, false, {}}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(StandardDialogsTest, EscapeClosesAQuestionWithoutAnyAnswer) {
    YesNoDialog* d = Ask(true);
    // The dialog is destroyed while the frames below run, so the raw pointer may not be used after
    // them; the ObjRef can still be asked and turns false.
    ObjRef<Dialog> ref(d);
    PressEscape();
    Frames(HIDE_FRAMES);
    EXPECT_FALSE(ref);
    // Neither listener ran: Escape counts as no answer, not as a "no".
    EXPECT_TRUE(trace.empty());
}

TEST_F(StandardDialogsTest, OkClicksBeforeAndAfterItsListener) {
    // -1 tells a listener that never ran from one that ran before any click.
    int clicksAtListener = -1;
    OkDialog* d = controller->ShowOkDialog(
        "", "Done", [&] { clicksAtListener = Clicks(); }, DialogShow::STACK);
    Frames(SHOW_FRAMES + 2);
    // Clicks() gives the count since it was last called, so this call drops whatever came before
    // the tap.
    Clicks();
    Tap("OkButton");
    EXPECT_EQ(clicksAtListener, 1);
    // The listener's own call already took the first click, so this one is the second, made after
    // the listener.
    EXPECT_EQ(Clicks(), 1);
    EXPECT_TRUE(d->IsClosing());
}

TEST_F(StandardDialogsTest, ATemplateOfTheWrongClassShowsNothing) {
    // A plain Dialog stands in the slot for questions, so it cannot be used as a YesNoDialog. The
    // call must then return null and name the template on stderr.
    controller->baseDialogs[size_t(DialogType::YesNo)] = Bare<Dialog>("NotAQuestion");
    testing::internal::CaptureStderr();
    EXPECT_EQ(controller->ShowYesNoDialog("", "", nullptr, nullptr, DialogShow::STACK), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("NotAQuestion"), std::string::npos);
    EXPECT_FALSE(controller->IsDialogShowing());
}

TEST_F(StandardDialogsTest, QuitYesSavesAndQuitsWhateverListenerWasSetBefore) {
    controller->baseDialogs[size_t(DialogType::QuitGame)] = Bare<QuitGameDialog>("QuitTest");
    // Runs when the game is asked to quit and so stands for saving in this test.
    Engine::SetQuitHandler([this] { trace.push_back("saved"); });
    auto* d = static_cast<QuitGameDialog*>(controller->GetDialog(DialogType::QuitGame));
    // Set on the finished dialog before it is shown, as a caller might do. It must not turn up in
    // `trace`, because the quit dialog puts its own action in its place.
    d->onYesClick = [this] { trace.push_back("other listener"); };
    controller->ShowDialog(d, DialogShow::REPLACE_CURRENT);
    Frames(SHOW_FRAMES + 2);
    Tap("YesButton");
    EXPECT_EQ(trace, std::vector<std::string>{"saved"});
    EXPECT_TRUE(Engine::QuitRequested());
}

TEST_F(StandardDialogsTest, QuitNoOnlyCloses) {
    controller->baseDialogs[size_t(DialogType::QuitGame)] = Bare<QuitGameDialog>("QuitTest");
    auto* d = static_cast<QuitGameDialog*>(ShowIdle(DialogType::QuitGame, DialogShow::REPLACE_CURRENT));
    Tap("NoButton");
    EXPECT_FALSE(Engine::QuitRequested());
    EXPECT_TRUE(d->IsClosing());
}

// Three tab buttons over four pages: the fourth page is never switched.
template <class Tabs>
struct TabWorld {
    // The tabs component and the objects it switches, kept together so that a test can look at
    // each of them by index.
    Tabs* tabs = nullptr;
    std::vector<GameObject*> pages;
    std::vector<GameObject*> highlights;
};

template <class Tabs>
TabWorld<Tabs> MakeTabs(int firstActivePage) {
    TabWorld<Tabs> w;
    auto* o = GameObject::Create("Tabs");
    for (int i = 0; i < 4; ++i) {
        w.pages.push_back(GameObject::Create("Page" + std::to_string(i), o));
        // Page 3 has no button and starts active, so a test can see that switching leaves it
        // alone.
        w.pages.back()->SetActive(i == firstActivePage || i == 3);
        w.highlights.push_back(GameObject::Create("Highlight" + std::to_string(i), o));
    }
    // The lists are filled only after the component has been added, so TabBehaviour can find its
    // starting page no earlier than the frame the test runs afterwards.
    w.tabs = o->AddComponent<Tabs>();
    for (int i = 0; i < 3; ++i)
        w.tabs->tabButtons.push_back(GameObject::Create("Tab" + std::to_string(i), o));
    w.tabs->tabContents = w.pages;
    // The branch is dropped at compile time for other types, so `selectedTabs` is needed only in
    // TabBehaviour.
    if constexpr (std::is_same_v<Tabs, TabBehaviour>) w.tabs->selectedTabs = w.highlights;
    return w;
}

template <class Tabs>
std::vector<bool> Active(const std::vector<GameObject*>& objects) {
    std::vector<bool> out;
    for (auto* o : objects) out.push_back(o->ActiveSelf());
    return out;
}

TEST_F(StandardDialogsTest, TabDialogLeavesTheCurrentTabAloneButSwitchesToAnother) {
    auto w = MakeTabs<TabDialog>(0);
    // Tab 0 is already the current one, so nothing switches and no click sounds.
    w.tabs->SetCurrentTab(0);
    EXPECT_EQ(Clicks(), 0);
    w.tabs->SetCurrentTab(1);
    EXPECT_EQ(Clicks(), 1);
    EXPECT_EQ(w.tabs->currentTab, 1);
    EXPECT_EQ(Active<TabDialog>(w.pages), (std::vector<bool>{false, true, false, true}));
}

TEST_F(StandardDialogsTest, TabBehaviourStartsOnTheActivePageAndReplaysTheCurrentTab) {
    auto w = MakeTabs<TabBehaviour>(2);
    Frames(1);
    // Pages 2 and 3 are both active, but only page 2 has a button, and its index is taken.
    EXPECT_EQ(w.tabs->currentTab, 2);
    w.tabs->SetCurrentTab(2);
    // Unlike TabDialog, choosing the current tab again goes through the whole switch, click
    // included.
    EXPECT_EQ(Clicks(), 1);
    EXPECT_EQ(Active<TabBehaviour>(w.pages), (std::vector<bool>{false, false, true, true}));
    // All four highlights were created active; the switch turned off 0 and 1, and number 3 has no
    // button and keeps its state.
    EXPECT_EQ(Active<TabBehaviour>(w.highlights), (std::vector<bool>{false, false, true, true}));
}

}  // namespace
