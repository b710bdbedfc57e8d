/*
 * Hides a scene change behind a cover image: the animator drives the image's alpha, while a
 * separate timer of the same DURATION decides when callbacks run. GotoScene fades out and loads
 * the scene from that callback; the scene-loaded event then starts the fade in.
 */
#include "app/ScreenFader.h"

#include <cstdio>

#include "app/CUtils.h"
#include "app/Timer.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/SceneManager.h"

namespace {
constexpr const char* HIDDEN_STATE = "ScreenFader_Hidden";
constexpr const char* UNCOVER_STATE = "ScreenFader_In";

void SetCoverAlpha(GameObject* object, float alpha) {
    if (auto* image = object->GetComponent<Image>()) image->color = image->color.WithAlpha(alpha);
}
}  // namespace

// Covering uses t as alpha and uncovering 1 - t, so at t = 0.25 they give 0.25 and 0.75.
std::shared_ptr<const AnimatorController> ScreenFader::MakeController() {
    auto c = std::make_shared<AnimatorController>();
    c->name = "ScreenFader";
    // The covering state is entered at once on "fade_out" and holds the cover once its clip ends,
    // so a scene loaded DURATION later always finds the fader in it.
    c->states = {
        {HIDDEN_STATE, 0, false, [](GameObject* o, float) { SetCoverAlpha(o, 0); }},
        {COVERED_STATE, DURATION, false, [](GameObject* o, float t) { SetCoverAlpha(o, t); }},
        {UNCOVER_STATE, DURATION, false, [](GameObject* o, float t) { SetCoverAlpha(o, 1 - t); }},
    };
    c->transitions = {
        {"*", COVERED_STATE, "fade_out", "", true, false},
        {COVERED_STATE, UNCOVER_STATE, "fade_in", "", true, false},
        {UNCOVER_STATE, HIDDEN_STATE, "", "", true, true},
    };
    c->defaultState = HIDDEN_STATE;
    return c;
}

// The callback hangs on the timer rather than the animator, so a missing animator or image does
// not hold back a scene change.
void ScreenFader::FadeOut(std::function<void()> onComplete) {
    if (animator) animator->SetTrigger("fade_out");
    if (cover) cover->SetComponentEnabled(true);
    Timer::Schedule(this, DURATION, [onComplete = std::move(onComplete)] {
        if (onComplete) onComplete();
    });
}

void ScreenFader::FadeIn(std::function<void()> onComplete) {
    if (animator) animator->SetTrigger("fade_in");
    Timer::Schedule(this, DURATION, [this, onComplete = std::move(onComplete)] {
        // Disabled only after the fade has run; doing it earlier would cut the uncovering short.
        if (cover) cover->SetComponentEnabled(false);
        if (onComplete) onComplete();
    });
}

void ScreenFader::GotoScene(int sceneIndex) {
    FadeOut([sceneIndex] { CUtils::LoadScene(sceneIndex, false); });
}

void ScreenFader::OnCreate() {
    instance = this;
    animator = gameObject->GetComponent<Animator>();
    cover = gameObject->GetComponent<Image>();
    if (!animator || !cover)
        Log::Warn("ScreenFader", "object '", gameObject->Path(),
                  "' needs an Animator and an Image; fades show nothing");
}

void ScreenFader::OnEnable() {
    // A nonzero loadedListener means already registered; OnDisable resets it to 0 so that enabling
    // again adds a new listener.
    if (!loadedListener) loadedListener = SceneManager::SceneLoaded().Add([this] { OnSceneLoaded(); });
}

void ScreenFader::OnDisable() {
    if (loadedListener) SceneManager::SceneLoaded().Remove(loadedListener);
    loadedListener = 0;
}

void ScreenFader::OnDestroy() {
    // Another fader may have taken over instance since, and its pointer must survive.
    if (instance == this) instance = nullptr;
}

void ScreenFader::OnSceneLoaded() {
    // A scene loaded without a fade out finds another state here and starts no fade.
    if (animator && animator->CurrentStateName() == COVERED_STATE) FadeIn(nullptr);
}
