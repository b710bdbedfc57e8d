#pragma once

#include <memory>
#include <vector>

#include "engine/AudioClip.h"
#include "engine/AudioSource.h"
#include "engine/Behaviour.h"

// Plays one background track, chosen by each scene's controller, and changes tracks with a
// short fade-out. The on/off setting lives in the store under "music_enabled".
class Music : public Behaviour {
public:
    enum class Type { None = 0, MainMusic = 1 };

    AudioSource* audioSource = nullptr;
    static inline Music* instance = nullptr;
    // Indexed by the numeric value of Type; element 0 belongs to None and is never played.
    std::vector<std::shared_ptr<AudioClip>> musicClips;
    Type currentType = Type::None;

    static bool IsEnabled();
    static bool IsMuted();
    void SetEnabled(bool on, bool updateMusic);
    void UpdateSetting();
    void Play(Type type);
    void Play();
    void Stop();
    // The staged routine that fades the current track out and starts the new one.
    Routine PlayNewMusic(Type type);

    void OnCreate() override;
    void OnDestroy() override;
};
