#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "app/Sound.h"
#include "engine/Animator.h"
#include "engine/AudioClip.h"
#include "engine/AudioMixer.h"
#include "engine/AudioSource.h"
#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/EngineFixture.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Input.h"
#include "engine/Text.h"
#include "ui/DialogController.h"
#include "ui/OkDialog.h"
#include "ui/YesNoDialog.h"

// A small dialog world: a sound service whose clicks can be counted, a dialog controller with
// bare templates (no pictures, but the answer buttons), and helpers for keys and clips.
namespace dialogkit {

// Opening and closing clips of the test animator: 6 and 12 frames at 60 frames a second.
constexpr float SHOW_SECONDS = 0.1f;
constexpr float HIDE_SECONDS = 0.2f;
constexpr int SHOW_FRAMES = 6;
constexpr int HIDE_FRAMES = 12;

inline std::shared_ptr<const AnimatorController> TestAnimation() {
    static const auto controller = [] {
        auto c = std::make_shared<AnimatorController>();
        c->defaultState = "Idle";
        c->states = {{"Idle", 0, false, nullptr},
                     {"Show", SHOW_SECONDS, false, nullptr},
                     {"Hide", HIDE_SECONDS, false, nullptr},
                     {"Closed", 0, false, nullptr}};
        c->transitions = {{"Idle", "Show", "show", "", true, false},
                          {"Show", "Idle", "", "", true, true},
                          {"Idle", "Hide", "hide", "", true, false},
                          {"Hide", "Closed", "", "", true, true}};
        return std::shared_ptr<const AnimatorController>(c);
    }();
    return controller;
}

enum class Anim { Full, NoHidingClip, NoAnimator };

// A plain button of a bare dialog that runs `onClick`, at `x` below the dialog's middle.
inline void AnswerButton(GameObject* dialog, const std::string& name, float x, std::function<void()> onClick) {
    auto* o = GameObject::Create(name, dialog);
    o->transform.SetSize({160, 80});
    o->transform.SetLocalPosition({x, -120});
    o->AddComponent<Image>();
    o->AddComponent<Button>()->onClick.Add(std::move(onClick));
}

// A template of an inactive dialog of type D with a title and a message.
template <class D>
Template Bare(const std::string& name, Anim anim = Anim::Full) {
    return [name, anim](GameObject* parent) {
        auto* root = GameObject::Create(name, parent);
        root->SetActive(false);
        root->AddComponent<Canvas>();  // a dialog opens as a root of its own, within a finger's reach
        if (anim != Anim::NoAnimator) root->AddComponent<Animator>()->controller = TestAnimation();
        auto* d = root->AddComponent<D>();
        if (anim == Anim::Full) d->hidingAnimation = "Hide";
        d->title = GameObject::Create("Title", root);
        d->title->template AddComponent<Text>();
        d->message = GameObject::Create("Message", root);
        d->message->template AddComponent<Text>();
        // The answers, named and bound as the game's dialogs have them, for a finger to tap.
        if constexpr (std::is_base_of_v<YesNoDialog, D>) {
            AnswerButton(root, "NoButton", -100, [d] { d->OnNoClick(); });
            AnswerButton(root, "YesButton", 100, [d] { d->OnYesClick(); });
        }
        if constexpr (std::is_base_of_v<OkDialog, D>) AnswerButton(root, "OkButton", 0, [d] { d->OnOkClick(); });
        return root;
    };
}

class DialogFixture : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        BuildWorld();
    }
    // The sound service and the controller, as roots of the running scene.
    void BuildWorld() {
        opened = closed = 0;
        auto* soundObject = GameObject::Create("Sound");
        sound = soundObject->AddComponent<Sound>();
        sound->audioSource = soundObject->AddComponent<AudioSource>();
        sound->buttonClips = {AudioClip::FromSamples("click", {0.f})};
        auto* o = GameObject::Create("DialogController");
        controller = o->AddComponent<DialogController>();
        controller->baseDialogs.resize(10);
        controller->baseDialogs[size_t(DialogType::Pause)] = Bare<Dialog>("PauseTest");
        controller->baseDialogs[size_t(DialogType::Settings)] =
            Bare<Dialog>("SettingsTest", Anim::NoHidingClip);
        controller->baseDialogs[size_t(DialogType::PromotePopup)] =
            Bare<Dialog>("PlainTest", Anim::NoAnimator);
        controller->baseDialogs[size_t(DialogType::YesNo)] = Bare<YesNoDialog>("YesNoTest");
        controller->baseDialogs[size_t(DialogType::Ok)] = Bare<OkDialog>("OkTest");
        controller->onDialogsOpened.Add([this] { ++opened; });
        controller->onDialogsClosed.Add([this] { ++closed; });
        AudioMixer::TakePlayedLog();
    }

    // Clicks played since the last call.
    int Clicks() {
        auto log = AudioMixer::TakePlayedLog();
        return int(std::count(log.begin(), log.end(), "click"));
    }
    // One frame with Escape going down in it.
    void PressEscape() {
        Input::BeginFrame();
        Input::KeyEvent(KeyCode::Escape, true);
        Frames(1);
        Input::BeginFrame();
        Input::KeyEvent(KeyCode::Escape, false);
        Frames(1);
        Input::BeginFrame();
    }
    // Shows a dialog and lets its opening play to the end.
    Dialog* ShowIdle(DialogType type, DialogShow option = DialogShow::STACK) {
        Dialog* d = controller->ShowDialog(type, option);
        Frames(SHOW_FRAMES + 2);
        return d;
    }
    std::vector<DialogType> Stack() const { return controller->OpenDialogs(); }

    Sound* sound = nullptr;
    DialogController* controller = nullptr;
    int opened = 0;
    int closed = 0;
};

}  // namespace dialogkit
