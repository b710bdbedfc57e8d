#pragma once

#include <memory>

#include "engine/AudioClip.h"
#include "engine/Behaviour.h"

// A channel that plays clips: its own clip (started and stopped, looping or not) and one-shot
// sounds layered on it. Volume and mute apply to everything it plays.
class AudioSource : public Behaviour {
public:
    AudioSource();
    ~AudioSource() override;

    std::shared_ptr<AudioClip> clip;
    bool loop = false;

    void Play();
    void Stop();
    void PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale = 1.0f);
    // Whether its own clip is playing (one-shots don't count).
    bool IsPlaying() const;

    float Volume() const { return volume; }
    void SetVolume(float value);
    bool Mute() const { return mute; }
    void SetMute(bool value);

    int Id() const { return id; }
    void OnDestroy() override;

private:
    int id;
    float volume = 1;
    bool mute = false;
    bool playing = false;
    double startTime = 0;
};
