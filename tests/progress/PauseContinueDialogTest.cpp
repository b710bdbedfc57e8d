/*
 * Drives the pause and continue dialogs through the dialog controller, using bare dialogs built in
 * code with just the parts the tests need. For pause, the stored settings go into the switches on
 * opening and are written back by an answer. For continue, the tests run an exact number of frames
 * to follow the countdown on the yes button and to see that one answer comes out of it.
 */
#include "app/Music.h"
#include "engine/PrefStore.h"
#include "engine/SceneManager.h"
#include "engine/Toggle.h"
#include "progress/ContinueDialog.h"
#include "progress/PauseDialog.h"
#include "ui/DialogTestKit.h"

namespace {

using namespace dialogkit;

class PauseContinueDialogTest : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        GameObject::Create("Music")->AddComponent<Music>();
        // An empty scene is enough, since the test asks only which scene is active after going
        // home.
        SceneManager::Register(0, "Home", [] {});
        controller->baseDialogs[size_t(DialogType::Pause)] = [](GameObject* parent) {
            GameObject* root = Bare<PauseDialog>("Pause")(parent);
            auto* d = root->GetComponent<PauseDialog>();
            d->music = GameObject::Create("Music", root)->AddComponent<Toggle>();
            d->sound = GameObject::Create("Sound", root)->AddComponent<Toggle>();
            // Captures d by value because the callback outlives this builder and its local
            // variables. Both switches report to the same handler.
            for (Toggle* t : {d->music, d->sound}) t->onValueChanged.Add([d](bool) { d->OnToggleChanged(); });
            return root;
        };
        controller->baseDialogs[size_t(DialogType::Continue)] = [](GameObject* parent) {
            GameObject* root = Bare<ContinueDialog>("Continue")(parent);
            // The countdown is written into this text, which the tests read back.
            root->GetComponent<ContinueDialog>()->yesText =
                GameObject::Create("Yes", root)->AddComponent<Text>();
            return root;
        };
    }
    PauseDialog* OpenPause(bool musicOn, bool soundOn) {
        // The settings must be stored before the dialog is shown, because it takes its switches
        // from them on opening.
        PrefStore::SetBool("music_enabled", musicOn);
        PrefStore::SetBool("sound_enabled", soundOn);
        auto* d = static_cast<PauseDialog*>(ShowIdle(DialogType::Pause, DialogShow::REPLACE_CURRENT));
        Clicks();
        return d;
    }
};

TEST_F(PauseContinueDialogTest, PauseShowsTheSettingsWithoutAClick) {
    PauseDialog* d = OpenPause(false, true);
    EXPECT_FALSE(d->music->IsOn());
    EXPECT_TRUE(d->sound->IsOn());
    EXPECT_EQ(Clicks(), 0);
}

// The switches change nothing until an answer; either answer writes both, yes also goes home.
struct PauseAnswer {
    const char* name;
    bool yes;
};

// DialogFixture already brings in ::testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would add a second Test base.
class PauseAnswerTest : public PauseContinueDialogTest, public ::testing::WithParamInterface<PauseAnswer> {};

TEST_P(PauseAnswerTest, TheSwitchesTakeEffectOnAnAnswer) {
    PauseDialog* d = OpenPause(true, true);
    d->music->SetIsOn(false);
    d->sound->SetIsOn(false);
    // One click for each of the two switches, while both settings still read as enabled.
    EXPECT_EQ(Clicks(), 2);
    EXPECT_TRUE(Music::IsEnabled());
    EXPECT_TRUE(Sound::IsEnabled());
    // Unlike the raw pointer d, this reference can be asked whether the dialog still exists. The
    // resume branch asks it before using d, and the home branch leaves d alone.
    ObjRef<Dialog> shown(d);
    Tap(GetParam().yes ? "YesButton" : "NoButton");  // home or resume
    EXPECT_FALSE(Music::IsEnabled());
    EXPECT_FALSE(Sound::IsEnabled());
    if (GetParam().yes) {
        EXPECT_EQ(SceneManager::ActiveSceneIndex(), 0) << "home";
    } else {
        ASSERT_TRUE(shown);
        EXPECT_TRUE(d->IsClosing());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PauseAnswerTest,
                         ::testing::Values(PauseAnswer{"HomeSavesAndLeaves", true},
                                           PauseAnswer{"ResumeSavesAndStays", false}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(PauseContinueDialogTest, ContinueLeftAloneCountsDownAndAnswersNoOnce) {
    int noAnswers = 0;
    auto* d = static_cast<ContinueDialog*>(controller->GetDialog(DialogType::Continue));
    d->onNoClick = [&] { ++noAnswers; };
    controller->ShowDialog(d, DialogShow::STACK);
    std::vector<std::string> labels;
    for (int second = 0; second <= 7; ++second) {
        // One frame starts the countdown, then 60 frames make a second. The eight rounds run 1 + 7
        // * 60 = 421 frames and end at "YES (0)".
        Frames(second == 0 ? 1 : 60);
        labels.push_back(d->yesText->text);
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"YES (7)", "YES (6)", "YES (5)", "YES (4)", "YES (3)",
                                                "YES (2)", "YES (1)", "YES (0)"}));
    EXPECT_EQ(noAnswers, 1);
    EXPECT_EQ(Clicks(), 1);
    // Two more seconds show that the answer at zero is not repeated and that the dialog goes away.
    Frames(120);
    EXPECT_EQ(noAnswers, 1);
    EXPECT_FALSE(controller->IsDialogShowing());
}

TEST_F(PauseContinueDialogTest, AnAnswerInTheLastSecondIsNotFollowedByTheCountdownsNo) {
    int yesAnswers = 0, noAnswers = 0;
    auto* d = static_cast<ContinueDialog*>(controller->GetDialog(DialogType::Continue));
    d->onYesClick = [&] { ++yesAnswers; };
    d->onNoClick = [&] { ++noAnswers; };
    controller->ShowDialog(d, DialogShow::STACK);
    // Runs 1 + 360 + 53 = 414 frames, 7 short of the 421 at which the countdown reaches zero. The
    // 120 frames after the tap pass that point, so a countdown still running would add its own no.
    Frames(1 + 6 * 60 + 53);
    Tap("YesButton");
    Frames(120);
    EXPECT_EQ(yesAnswers, 1);
    EXPECT_EQ(noAnswers, 0);
}

}  // namespace
