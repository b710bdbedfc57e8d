#pragma once

#include <memory>
#include <vector>

#include "engine/AudioClip.h"
#include "engine/AudioSource.h"
#include "engine/Behaviour.h"

// Plays the click of every button and the effects of the game. The on/off setting lives in the
// store under "sound_enabled"; switched off, the sources are muted but still played into.
class Sound : public Behaviour {
public:
    enum class Button { Default = 0 };
    enum class Others {
        Move = 0, Rotate, ClearRow, FastMove, BrickStop, Hold, CantHold, EndGame, WarningTime,
        Star1, Star2, Star3
    };

    AudioSource* audioSource = nullptr;
    AudioSource* loopAudioSource = nullptr;
    std::vector<std::shared_ptr<AudioClip>> buttonClips;
    std::vector<std::shared_ptr<AudioClip>> otherClips;
    static inline Sound* instance = nullptr;

    static bool IsEnabled();
    static bool IsMuted();
    void SetEnabled(bool on);
    void UpdateSetting();
    void PlayButton(Button type);
    void Play(Others type, float volume);
    void Play(const std::shared_ptr<AudioClip>& clip);
    void Play(AudioSource* source);
    void PlayLooping(Others type, float volume);
    void StopLooping();

    void OnCreate() override;
    void OnActivate() override;
    void OnDestroy() override;
};
