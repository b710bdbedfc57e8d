/*
 * Shows the first-game guide, toasts and the privacy notice in a small world and checks when each
 * one appears and goes. The fixture loads scene 0, whose builder leaves the parent for the guide
 * in `well`; scene 1 is empty and serves as somewhere to go. Whether the guide or the notice has
 * been seen is remembered outside the scene, so one test clears that memory between passes and
 * another reloads the scene to see that it lasts.
 */
#include "engine/Canvas.h"
#include "engine/Input.h"
#include "engine/Text.h"
#include "scenes/GuideTemplates.h"
#include "scenes/HintsKit.h"
#include "scenes/PrivacyTemplates.h"
#include "scenes/ToastTemplates.h"
#include "ui/Guide.h"
#include "ui/Toast.h"

namespace {

class HintTemplatesTest : public EngineFixture {
protected:
    // Set again whenever scene 0 is built, so read it after a load rather than keep a copy across
    // one.
    GameObject* well = nullptr;
    void SetUp() override {
        EngineFixture::SetUp();
        SceneManager::Register(0, "Game", [this] {
            auto* canvas = GameObject::Create("Canvas");
            canvas->transform.Stretch();
            canvas->AddComponent<Canvas>();
            well = GameObject::Create("Well", canvas);
            well->transform.sizeDelta = {480, 960};
        });
        SceneManager::Register(1, "Other", [] {});
        SceneManager::LoadSceneNow(0);
    }
};

}  // namespace

// The card waits for the player however long it takes (the game waits under it), and goes with
// the first tap, key or Escape, which starts the game once.
TEST_F(HintTemplatesTest, TheFirstGameGuideShowsOnceAndWaitsForATapOrKey) {
    struct Case {
        const char* how;
        KeyCode key;  // None: a tap on the card
    };
    for (Case c : {Case{"tap", KeyCode::None}, Case{"key", KeyCode::Left}, Case{"Escape", KeyCode::Escape}}) {
        // The pass before ended with the guide marked as done, and InstallFirstGameGuide returns
        // null for a guide that is done, so each pass clears the mark first.
        Guide::SetDone(Guide::Type::FirstGameControls, false);
        Input::BeginFrame();
        int starts = 0;
        Guide* guide = GuideTemplates::InstallFirstGameGuide(well, [&starts] { ++starts; });
        ASSERT_NE(guide, nullptr) << c.how;
        Frames(60 * 20);
        EXPECT_TRUE(guide->content->ActiveSelf()) << c.how << ": it stays until the player starts";
        EXPECT_EQ(starts, 0) << c.how;
        if (c.key == KeyCode::None) {
            Tap("guideCard");
        } else {
            // The key stays down for a whole frame before it is released, so code that looks at
            // the input once a frame gets to see it.
            Input::BeginFrame();
            Input::KeyEvent(c.key, true);
            Frames(1);
            Input::KeyEvent(c.key, false);
        }
        Frames(2);
        EXPECT_FALSE(guide->content->ActiveSelf()) << c.how;
        EXPECT_EQ(starts, 1) << c.how;
        EXPECT_TRUE(Guide::IsDone(Guide::Type::FirstGameControls)) << c.how;
        EXPECT_EQ(GuideTemplates::InstallFirstGameGuide(well), nullptr) << c.how << ": seen already";
    }
}

TEST_F(HintTemplatesTest, ToastsShareOneToastThatOutlivesTheScene) {
    ToastTemplates::Show("New best score!", 1);
    ToastTemplates::Show("World 2 is open!", 1);
    Toast* toast = Toast::instance;
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->CurrentMessage(), "New best score!");
    // The message on display is not counted in the queue: two were asked for, one shows and one
    // waits.
    EXPECT_EQ(toast->queue.size(), 1u);
    SceneManager::LoadScene(1);
    // Long enough for the scene to load, the first message to run out and the second to take its
    // place.
    Frames(130);
    EXPECT_EQ(Toast::instance, toast);
    EXPECT_EQ(toast->CurrentMessage(), "World 2 is open!");
}

// A message longer than a phone's width wraps onto more lines inside the screen; a short one stays
// on one line, as wide as its words.
TEST_F(HintTemplatesTest, ALongToastWrapsInsideTheScreen) {
    Engine::SetScreenSize({540, 960});
    ToastTemplates::Show("Achievement: Earn 3 stars on every level of a world", 1);
    Frames(20);
    Toast* toast = Toast::instance;
    ASSERT_NE(toast, nullptr);
    Rect face = SceneRenderer::ScreenRect(toast->backgroundTransform);
    EXPECT_GE(face.x, 0);
    EXPECT_LE(face.x + face.w, 540);
    Text* text = toast->messageTransform->GetComponent<Text>();
    EXPECT_TRUE(text->wrap);
    float longHeight = face.h;
    // The long message has to finish first, or the short one would wait behind it and the long one
    // would be measured twice.
    Frames(60 * 3);
    ToastTemplates::Show("New best score!", 1);
    Frames(20);
    Rect shortFace = SceneRenderer::ScreenRect(toast->backgroundTransform);
    EXPECT_FALSE(text->wrap);
    EXPECT_LT(shortFace.w, face.w);
    EXPECT_LT(shortFace.h, longHeight) << "the long one took more lines";
}

TEST_F(HintTemplatesTest, ThePrivacyNoticeShowsOnTheFirstLaunchAndOkHidesIt) {
    PrivacyTemplates::Install();
    Frames(2);
    EXPECT_TRUE(EventSystem::Reachable(hintskit::Find("PrivacyPolicy")));
    Tap("privacyOkBtn");
    Frames(2);
    EXPECT_FALSE(hintskit::Find("PrivacyPolicy")->ActiveSelf());
    // A fresh scene stands for a later visit. After the second install the notice can still be
    // found but is inactive, because the OK was stored.
    SceneManager::LoadSceneNow(0);
    PrivacyTemplates::Install();
    Frames(2);
    EXPECT_FALSE(hintskit::Find("PrivacyPolicy")->ActiveSelf());
}
