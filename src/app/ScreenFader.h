#pragma once

#include <functional>
#include <memory>

#include "engine/Animator.h"
#include "engine/Behaviour.h"

class Image;

// Covers the screen while a scene changes: fades out, lets the new scene load, and fades the new
// scene in. Needs, on its own object, an animator with the triggers "fade_out" and "fade_in" and
// the covered state "ScreenFader_Out", and an image that covers the screen.
class ScreenFader : public Behaviour {
public:
    static inline ScreenFader* instance = nullptr;
    // The length of one fade, in seconds.
    static constexpr float DURATION = 0.37f;
    // The state the animator rests in while the screen is covered.
    static constexpr const char* COVERED_STATE = "ScreenFader_Out";

    // Covers the screen, then calls `onComplete` once it is covered.
    void FadeOut(std::function<void()> onComplete);
    // Uncovers the screen, hides the cover, then calls `onComplete`.
    void FadeIn(std::function<void()> onComplete);
    // Fades out, then loads the scene at this build index.
    void GotoScene(int sceneIndex);

    // The fade animations: hidden, covering ("ScreenFader_Out") and uncovering.
    static std::shared_ptr<const AnimatorController> MakeController();

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void OnSceneLoaded();
    Animator* animator = nullptr;
    Image* cover = nullptr;
    int loadedListener = 0;
};
