#include "engine/Canvas.h"
#include "engine/Input.h"
#include "scenes/GuideTemplates.h"
#include "scenes/HintsKit.h"
#include "scenes/PrivacyTemplates.h"
#include "scenes/ToastTemplates.h"
#include "ui/Guide.h"
#include "ui/Toast.h"

namespace {

class HintTemplatesTest : public EngineFixture {
protected:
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

TEST_F(HintTemplatesTest, TheFirstGameGuideShowsOnceAndGoesWhenTappedOrByItself) {
    Guide* guide = GuideTemplates::InstallFirstGameGuide(well);
    ASSERT_NE(guide, nullptr);
    Frames(2);
    EXPECT_TRUE(guide->content->ActiveSelf());
    Tap("guideCard");
    Frames(2);
    EXPECT_FALSE(guide->content->ActiveSelf());
    EXPECT_TRUE(Guide::IsDone(Guide::Type::FirstGameControls));
    EXPECT_EQ(GuideTemplates::InstallFirstGameGuide(well), nullptr) << "seen already";

    Guide::SetDone(Guide::Type::FirstGameControls, false);
    guide = GuideTemplates::InstallFirstGameGuide(well);
    Frames(int(GuideTemplates::FIRST_GAME_GUIDE_TIME * 60) + 2);
    EXPECT_FALSE(guide->content->ActiveSelf());
    EXPECT_TRUE(Guide::IsDone(Guide::Type::FirstGameControls));
}

TEST_F(HintTemplatesTest, TheFirstGameGuideAlsoGoesWithTheFirstKey) {
    Guide* guide = GuideTemplates::InstallFirstGameGuide(well);
    ASSERT_NE(guide, nullptr);
    Frames(2);
    Input::BeginFrame();
    Input::KeyEvent(KeyCode::Left, true);
    Frames(1);
    Input::KeyEvent(KeyCode::Left, false);
    Frames(2);
    EXPECT_FALSE(guide->content->ActiveSelf());
    EXPECT_TRUE(Guide::IsDone(Guide::Type::FirstGameControls));
}

TEST_F(HintTemplatesTest, ToastsShareOneToastThatOutlivesTheScene) {
    ToastTemplates::Show("New best score!", 1);
    ToastTemplates::Show("World 2 is open!", 1);
    Toast* toast = Toast::instance;
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->CurrentMessage(), "New best score!");
    EXPECT_EQ(toast->queue.size(), 1u);
    SceneManager::LoadScene(1);
    Frames(130);
    EXPECT_EQ(Toast::instance, toast);
    EXPECT_EQ(toast->CurrentMessage(), "World 2 is open!");
}

TEST_F(HintTemplatesTest, ThePrivacyNoticeShowsOnTheFirstLaunchAndOkHidesIt) {
    PrivacyTemplates::Install();
    Frames(2);
    EXPECT_TRUE(EventSystem::Reachable(hintskit::Find("PrivacyPolicy")));
    Tap("privacyOkBtn");
    Frames(2);
    EXPECT_FALSE(hintskit::Find("PrivacyPolicy")->ActiveSelf());
    SceneManager::LoadSceneNow(0);
    PrivacyTemplates::Install();
    Frames(2);
    EXPECT_FALSE(hintskit::Find("PrivacyPolicy")->ActiveSelf());
}
