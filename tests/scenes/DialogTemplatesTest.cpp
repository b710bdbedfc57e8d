#include "app/DialogHooks.h"
#include "engine/Animator.h"
#include "engine/Canvas.h"
#include "engine/EngineFixture.h"
#include "engine/EventSystem.h"
#include "engine/Image.h"
#include "engine/Input.h"
#include "engine/Json.h"
#include "engine/SceneRenderer.h"
#include "engine/Snapshot.h"
#include "scenes/DialogTemplates.h"
#include "ui/DialogController.h"
#include "ui/QuitGame.h"

namespace {

constexpr int SHOW_FRAMES = int(DialogTemplates::SHOW_LENGTH * 60) + 2;
constexpr int HIDE_FRAMES = int(DialogTemplates::HIDE_LENGTH * 60) + 2;

class DialogTemplatesTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        controller = DialogTemplates::Install();
        Frames(1);
    }
    Image* Overlay() const { return SceneManager::Find("DialogOverlay")->GetComponent<Image>(); }
    DialogController* controller = nullptr;
};

TEST_F(DialogTemplatesTest, EveryKindWithATemplateShowsAndClosesAfterItsHidingClip) {
    for (DialogType type : {DialogType::PromoteQuit, DialogType::PromotePopup, DialogType::QuitGame,
                            DialogType::Pause, DialogType::Settings, DialogType::YesNo, DialogType::Ok,
                            DialogType::Continue, DialogType::InviteFriends}) {
        Dialog* d = controller->ShowDialog(type, DialogShow::REPLACE_CURRENT);
        ASSERT_NE(d, nullptr) << DialogTypeName(type);
        Frames(SHOW_FRAMES);
        EXPECT_TRUE(d->IsShowing()) << DialogTypeName(type);
        EXPECT_TRUE(Overlay()->Enabled());
        EXPECT_EQ(d->anim->ClipLength(d->hidingAnimation), DialogTemplates::HIDE_LENGTH);
        d->Close();
        Frames(HIDE_FRAMES - 3);
        EXPECT_TRUE(controller->IsDialogShowing(type))
            << DialogTypeName(type) << " closes only after its clip";
        Frames(3);
        EXPECT_FALSE(controller->IsDialogShowing()) << DialogTypeName(type);
        EXPECT_FALSE(Overlay()->Enabled());
    }
}

TEST_F(DialogTemplatesTest, AFingerReachesTheAnswersOnceTheDialogIsOpen) {
    ASSERT_TRUE(DialogHooks::ShowQuitConfirm());
    Frames(SHOW_FRAMES);
    EXPECT_TRUE(DialogHooks::IsDialogShowing());
    GameObject* no = SceneManager::Find("QuitNoButton");
    ASSERT_NE(no, nullptr);
    EXPECT_TRUE(EventSystem::Reachable(no));
    EXPECT_TRUE(EventSystem::Reachable(SceneManager::Find("QuitYesButton")));
    Tap(no);
    Frames(HIDE_FRAMES);
    EXPECT_FALSE(controller->IsDialogShowing());
}

TEST_F(DialogTemplatesTest, SnapshotsListTheOpenDialogsBottomFirst) {
    controller->ShowDialog(DialogType::Pause, DialogShow::REPLACE_CURRENT);
    controller->ShowYesNoDialog("", "Sure?", nullptr, nullptr, DialogShow::STACK);
    Json snapshot = Json::object();
    Snapshot::Fill(snapshot);
    EXPECT_EQ(snapshot["dialogs"], Json::array({"Pause", "YesNo"}));
}

TEST_F(DialogTemplatesTest, TheOverlayCatchesTapsMeantForTheSceneBelow) {
    auto* sceneCanvas = GameObject::Create("SceneCanvas");
    sceneCanvas->AddComponent<Canvas>();
    auto* below = GameObject::Create("Below", sceneCanvas);
    below->AddComponent<Image>();
    EXPECT_TRUE(EventSystem::Reachable(below));
    controller->ShowDialog(DialogType::Ok, DialogShow::REPLACE_CURRENT);
    Frames(SHOW_FRAMES);
    EXPECT_FALSE(EventSystem::Reachable(below));
}

}  // namespace
