/*
 * Keeps a source's own state on the game's side and passes each change to the mixer under the
 * source's id, which ties its voices, volume and mute together there. Whether its clip is playing
 * is worked out from the clock and the clip's length, without asking the mixer.
 */
#include "engine/AudioSource.h"

#include <algorithm>
#include <atomic>

#include "engine/AudioMixer.h"
#include "engine/Time.h"

namespace {
std::atomic<int> nextSourceId{1};
}

AudioSource::AudioSource() : id(nextSourceId++) { AudioMixer::SetSource(id, volume, mute); }

AudioSource::~AudioSource() { AudioMixer::RemoveSource(id); }

void AudioSource::OnDestroy() { AudioMixer::RemoveSource(id); }

void AudioSource::Play() {
    // Stopped first, so a second Play starts the clip over instead of layering it on itself.
    AudioMixer::StopSource(id);
    playing = bool(clip);
    startTime = Time::unscaledTime;
    if (clip) AudioMixer::StartVoice(id, clip, 1.0f, loop, false);
}

void AudioSource::Stop() {
    playing = false;
    AudioMixer::StopSource(id);
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale) {
    if (!oneShot) return;
    AudioMixer::StartVoice(id, oneShot, volumeScale, false, true);
}

bool AudioSource::IsPlaying() const {
    if (!playing || !clip) return false;
    // Kept on game time, so the headless runner gives the same answer on every machine.
    return loop || Time::unscaledTime - startTime < clip->LengthSeconds();
}

void AudioSource::SetVolume(float value) {
    volume = std::clamp(value, 0.f, 1.f);
    AudioMixer::SetSource(id, volume, mute);
}

void AudioSource::SetMute(bool value) {
    mute = value;
    AudioMixer::SetSource(id, volume, mute);
}
