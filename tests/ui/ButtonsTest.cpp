/*
 * Drives the small button components by clicks, keys or direct calls and checks what they change:
 * stored settings, pictures and texts, dialogs, scene loads and opened addresses. MakeButton
 * builds a component that has already started, while RadioGroup and UpDownNumber are filled in by
 * hand before their first frame. Clicks() tells how many click sounds came since it was last
 * called, so a call whose result is dropped clears the count for the next step.
 */
#include "DialogTestKit.h"

#include <memory>

#include "app/Music.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Platform.h"
#include "engine/PrefStore.h"
#include "engine/SceneManager.h"
#include "ui/ButtonGotoScene.h"
#include "ui/ButtonMoreGames.h"
#include "ui/ButtonMusicToggle.h"
#include "ui/ButtonReplay.h"
#include "ui/ButtonSoundToggle.h"
#include "ui/CButton.h"
#include "ui/CExtension.h"
#include "ui/MyButton.h"
#include "ui/RadioGroup.h"
#include "ui/UpDownNumber.h"

namespace {

using namespace dialogkit;

// Adds a Music object and two empty scenes to the dialog world, so that switches have something to
// switch and scene buttons have somewhere to go.
class ButtonsTest : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        auto* musicObject = GameObject::Create("Music");
        music = musicObject->AddComponent<Music>();
        SceneManager::Register(0, "Home", [] {});
        SceneManager::Register(1, "Levels", [] {});
    }
    // Image and Button go on before B, so B can find them when it starts. The frame lets it start
    // and Clicks() clears the count. Fields the caller sets on the result come after that start: a
    // toggle given its sprites later shows them from the next click on.
    template <class B>
    B* MakeButton(const std::string& name = "button") {
        auto* o = GameObject::Create(name);
        o->AddComponent<Image>();
        o->AddComponent<Button>();
        auto* b = o->AddComponent<B>();
        Frames(1);
        Clicks();
        return b;
    }
    Music* music = nullptr;
};

// The two switches: show the stored setting when they start, then every click flips the picture,
// writes the setting and clicks twice (the second click heard once the sound is back on).
struct SwitchCase {
    const char* name;
    bool music;
};

class SwitchTest : public ButtonsTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(SwitchTest, ClicksWriteTheSetting) {
    const bool isMusic = GetParam().music;
    auto setting = [&] { return isMusic ? Music::IsEnabled() : Sound::IsEnabled(); };
    // Stored before the button is made, because the toggle takes its first state from the setting
    // when it starts.
    PrefStore::SetBool(isMusic ? "music_enabled" : "sound_enabled", false);
    TButton* toggle = isMusic ? static_cast<TButton*>(MakeButton<ButtonMusicToggle>())
                              : static_cast<TButton*>(MakeButton<ButtonSoundToggle>());
    // Both sprites are blank but separate objects, so comparing the pointers tells which one is
    // shown.
    toggle->on = std::make_shared<Sprite>();
    toggle->off = std::make_shared<Sprite>();
    EXPECT_FALSE(toggle->IsOn());

    toggle->button->Click();
    EXPECT_TRUE(toggle->IsOn());
    EXPECT_TRUE(setting());
    EXPECT_EQ(toggle->gameObject->GetComponent<Image>()->sprite, toggle->on);
    EXPECT_EQ(Clicks(), 2);

    toggle->button->Click();
    EXPECT_FALSE(toggle->IsOn());
    EXPECT_FALSE(setting());
    EXPECT_EQ(toggle->gameObject->GetComponent<Image>()->sprite, toggle->off);
}

INSTANTIATE_TEST_SUITE_P(Cases, SwitchTest,
                         ::testing::Values(SwitchCase{"Sound", false}, SwitchCase{"Music", true}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(ButtonsTest, RadioGroupKeepsTheStoredChoiceUntilSaveChanged) {
    auto* o = GameObject::Create("Radio");
    auto* group = o->AddComponent<RadioGroup>();
    // The key and the highlights must be in place before the first frame, when the group reads the
    // stored choice and lights the matching highlight. Nothing is stored here, so it begins at 0.
    group->preferenceKey = "radio_choice";
    for (int i = 0; i < 3; ++i)
        group->highlights.push_back(GameObject::Create("h", o)->AddComponent<Image>());
    Frames(1);
    EXPECT_EQ(group->GetSelectedIndex(), 0);
    EXPECT_TRUE(group->highlights[0]->gameObject->ActiveSelf());

    group->OnItemClick(2);
    EXPECT_FALSE(group->highlights[0]->gameObject->ActiveSelf());
    EXPECT_TRUE(group->highlights[2]->gameObject->ActiveSelf());
    // A click on an item moves the highlight and the selection in memory only, and makes no click
    // sound; the store is written by SaveChanged.
    EXPECT_FALSE(PrefStore::HasKey("radio_choice"));
    EXPECT_EQ(Clicks(), 0);
    group->SaveChanged();
    EXPECT_EQ(PrefStore::GetInt("radio_choice", -1), 2);
}

TEST_F(ButtonsTest, RadioGroupFallsBackToTheFirstChoiceForATamperedValue) {
    // Two highlights make 0 and 1 the valid choices, so 9 is out of range.
    PrefStore::SetInt("radio_choice", 9);
    auto* o = GameObject::Create("Radio");
    auto* group = o->AddComponent<RadioGroup>();
    group->preferenceKey = "radio_choice";
    for (int i = 0; i < 2; ++i)
        group->highlights.push_back(GameObject::Create("h", o)->AddComponent<Image>());
    // Capturing has to begin before the frame, since the warning that names the key is written
    // while the group starts.
    testing::internal::CaptureStderr();
    Frames(1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("radio_choice"), std::string::npos);
    EXPECT_EQ(group->GetSelectedIndex(), 0);
    EXPECT_EQ(PrefStore::GetInt("radio_choice", -1), 9) << "the stored value is left for SaveChanged";
}

// One step of the number and what it should lead to. With `hasLimit` the result is held between
// `min` and `max` and shown as "number/max"; without it `min` still holds, `max` does not, and the
// number is shown alone.
struct StepCase {
    const char* name;
    bool hasLimit;
    int min, max, number, step;
    const char* text;
    // How often the callback runs for this one step, not counting calls made while the component
    // starts.
    int notices;
};

class UpDownNumberTest : public ButtonsTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(UpDownNumberTest, StepStaysInsideItsBounds) {
    const auto& c = GetParam();
    auto* o = GameObject::Create("Number");
    o->AddComponent<Text>();
    auto* n = o->AddComponent<UpDownNumber>();
    n->hasLimit = c.hasLimit;
    n->min = c.min;
    n->max = c.max;
    n->number = c.number;
    int notices = 0;
    n->onNumberChanged = [&] { ++notices; };
    Frames(1);
    // Starting up may already have called the callback or made a sound, so both counts begin again
    // just before the step.
    notices = 0;
    Clicks();
    // At 10 of 10 a step of 1 stays at 10. Without a limit 10 + 5 gives 15, and 2 - 5 = -3 is
    // raised to the minimum of 1. A step that is held back still gives a notice and a click.
    n->OnNumberChanged(c.step);
    EXPECT_EQ(o->GetComponent<Text>()->text, c.text);
    EXPECT_EQ(notices, c.notices);
    EXPECT_EQ(Clicks(), 1);
}

// A `max` of 0 with a limit turns stepping off: 5 stays 5, shown as "5/0", and the callback is not
// run, but the click is still heard.
INSTANTIATE_TEST_SUITE_P(
    Cases, UpDownNumberTest,
    ::testing::Values(StepCase{"UpAtTheLimit", true, 1, 10, 10, 1, "10/10", 1},
                      StepCase{"DownAtTheBottom", true, 1, 10, 1, -1, "1/10", 1},
                      StepCase{"WithinTheLimit", true, 1, 10, 3, 1, "4/10", 1},
                      StepCase{"MaxZeroOnlyClicks", true, 1, 0, 5, 1, "5/0", 0},
                      StepCase{"NoUpperBoundWithoutALimit", false, 1, 10, 10, 5, "15", 1},
                      StepCase{"NeverBelowMinWithoutALimit", false, 1, 10, 2, -5, "1", 1}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(CExtensionTest, TimeTextShowsMinutesAndSecondsAndDropsHours) {
    struct Case {
        int seconds;
        const char* text;
    };
    // Whole hours are dropped rather than added to the minutes: 3725 is 3600 + 125, and 125
    // seconds are 2 minutes and 5 seconds, so the text ends in 02:05.
    for (auto c : {Case{0, "Time 00:00"}, Case{75, "Time 01:15"}, Case{3600, "Time 00:00"},
                   Case{3725, "Time 02:05"}, Case{59 * 60 + 59, "Time 59:59"}}) {
        Text text;
        CExtension::SetTimeText(&text, "Time ", c.seconds);
        EXPECT_EQ(text.text, c.text) << c.seconds;
    }
}

TEST_F(ButtonsTest, CButtonWithATransparentColourKeepsTheTextColourButSwapsTheRest) {
    for (bool transparent : {true, false}) {
        auto* o = GameObject::Create("CButton");
        auto* cb = o->AddComponent<CButton>();
        cb->button = o->AddComponent<Button>();
        cb->buttonText = GameObject::Create("Label", o);
        auto* label = cb->buttonText->AddComponent<Text>();
        label->color = Color::White();
        auto* image = GameObject::Create("Face", o)->AddComponent<Image>();
        cb->images = {image};
        cb->activeSprites = {std::make_shared<Sprite>()};
        cb->inactiveSprites = {std::make_shared<Sprite>()};
        cb->activeTextColor = Color(0, 1, 0, 1);
        // A clear colour means that no text colour is set for this state, so the label stays
        // white; in the second pass it turns red. The sprite changes in both passes.
        cb->inActiveTextColor = transparent ? Color::Clear() : Color(1, 0, 0, 1);

        cb->SetActiveSprite(false);
        EXPECT_FALSE(cb->IsActive());
        EXPECT_FALSE(cb->button->interactable);
        EXPECT_EQ(image->sprite, cb->inactiveSprites[0]);
        EXPECT_EQ(label->color, transparent ? Color::White() : Color(1, 0, 0, 1)) << transparent;
    }
}

TEST_F(ButtonsTest, ReplayConfirmationStacksOverTheDialogAndNoBringsItBack) {
    Dialog* below = ShowIdle(DialogType::Pause);
    auto* replay = MakeButton<ButtonReplay>();
    replay->showConfirmDialog = true;
    replay->button->Click();
    // Waits until the question has finished appearing, so that its buttons take the tap.
    Frames(SHOW_FRAMES + 2);
    auto* question = dynamic_cast<YesNoDialog*>(controller->current.Get());
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->message->GetComponent<Text>()->text, ButtonReplay::CONFIRM_TEXT);
    EXPECT_EQ(question->title->GetComponent<Text>()->text, ButtonReplay::CONFIRM_TITLE);
    // The dialog below is hidden but still stacked, which is why the same pointer is current again
    // after No.
    EXPECT_FALSE(below->gameObject->ActiveSelf());
    Tap("NoButton");
    Frames(HIDE_FRAMES + 1);
    EXPECT_EQ(controller->current.Get(), below);
    EXPECT_FALSE(SceneManager::LoadPending());
}

TEST_F(ButtonsTest, ReplayConfirmationOverNothingReplaysOnYes) {
    // A scene to replay, holding the same world; counted as it is built (a new world may well
    // take the old one's memory, so its objects' addresses tell nothing).
    auto built = std::make_shared<int>(0);
    // Takes the place of the empty scene that SetUp registered under this index. The builder holds
    // its own share of the counter, which therefore lives as long as the builder does.
    SceneManager::Register(1, "Levels", [this, built] {
        ++*built;
        BuildWorld();
    });
    SceneManager::LoadSceneNow(1);
    // Made after the load, so that the button belongs to the scene it is going to replay.
    auto* replay = MakeButton<ButtonReplay>();
    replay->showConfirmDialog = true;
    replay->button->Click();
    Frames(SHOW_FRAMES + 2);
    auto* question = dynamic_cast<YesNoDialog*>(controller->current.Get());
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(controller->OpenDialogs(), std::vector<DialogType>{DialogType::YesNo});
    // Still one build while the question is open: asking must not reload anything.
    ASSERT_EQ(*built, 1);
    Tap("YesButton");
    EXPECT_EQ(*built, 2) << "the scene was loaded again";
    EXPECT_EQ(SceneManager::ActiveSceneIndex(), 1);
}

TEST_F(ButtonsTest, GotoSceneKeyIsIgnoredWhileADialogIsCurrentEvenWhileItHides) {
    auto* go = MakeButton<ButtonGotoScene>();
    go->useKeyCode = true;
    go->keyCode = KeyCode::Space;
    go->sceneIndex = 1;
    // Calls OnFrame directly while the key is down and runs no frame, so a load that was asked for
    // is still pending when it is read. The release and the second BeginFrame leave no key press
    // behind for the next call.
    auto press = [&] {
        Input::BeginFrame();
        Input::KeyEvent(KeyCode::Space, true);
        go->OnFrame();
        Input::KeyEvent(KeyCode::Space, false);
        Input::BeginFrame();
        return SceneManager::LoadPending();
    };
    Dialog* d = ShowIdle(DialogType::Pause);
    EXPECT_FALSE(press());
    d->Close();
    // Two frames into hiding, the dialog is still the current one, so the key must stay without
    // effect until HIDE_FRAMES more have passed.
    Frames(2);
    EXPECT_FALSE(press()) << "hiding";
    Frames(HIDE_FRAMES);
    EXPECT_TRUE(press());
    // Counted over all three presses: the two that were ignored made no sound.
    EXPECT_EQ(Clicks(), 1);
}

TEST_F(ButtonsTest, MoreGamesHandsTheLinksToThePlatformAsTheyAre) {
    std::vector<std::string> urls;
    // The callback refers to the local `urls`, so it has to be cleared before this test ends; a
    // later call would otherwise write to a vector that is gone.
    Platform::openUrl = [&](const std::string& url) { urls.push_back(url); };
    auto* b = MakeButton<ButtonMoreGames>();
    // The spaces, ampersand and semicolon must arrive unchanged and in one piece, as the
    // comparison below checks.
    b->MoreGamesUrl = "https://example.com/games?a=1&b=2; rm -rf ~";
    b->RateUsUrl = "https://example.com/rate";
    b->PrivacyPolicy = "https://example.com/privacy";
    b->button->Click();
    // With both flags set, one click opens the rating page and then the privacy page, and leaves
    // out the page with more games.
    b->IsRateUs = true;
    b->IsPrivacy = true;
    testing::internal::CaptureStderr();
    b->button->Click();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "hello\n");
    Platform::openUrl = nullptr;
    EXPECT_EQ(urls, (std::vector<std::string>{"https://example.com/games?a=1&b=2; rm -rf ~",
                                                "https://example.com/rate", "https://example.com/privacy"}));
    EXPECT_EQ(Clicks(), 2);
}

}  // namespace
