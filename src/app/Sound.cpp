#include "app/Sound.h"

#include <cstdio>

#include "engine/Log.h"
#include "engine/PrefStore.h"

namespace {
constexpr const char* SOUND_KEY = "sound_enabled";

// The clip at `index`, or null (with a line on stderr) when the list has no such clip.
std::shared_ptr<AudioClip> ClipAt(const std::vector<std::shared_ptr<AudioClip>>& clips, int index,
                                  const char* list) {
    if (index < 0 || size_t(index) >= clips.size() || !clips[size_t(index)]) {
        Log::Warn("Sound", "no clip ", index, " in ", list, "; nothing played");
        return nullptr;
    }
    // An effect still to be synthesized is made here, on the game thread, rather than by the
    // audio device's thread in the middle of filling a buffer.
    clips[size_t(index)]->Prepare();
    return clips[size_t(index)];
}
}  // namespace

bool Sound::IsEnabled() {
    return PrefStore::GetBool(SOUND_KEY, true);
}

bool Sound::IsMuted() {
    return !IsEnabled();
}

void Sound::SetEnabled(bool on) {
    PrefStore::SetBool(SOUND_KEY, on);
    UpdateSetting();
}

void Sound::UpdateSetting() {
    bool mute = !IsEnabled();
    if (audioSource) audioSource->SetMute(mute);
    if (loopAudioSource) loopAudioSource->SetMute(mute);
}

void Sound::PlayButton(Button type) {
    if (!audioSource) return;
    if (auto clip = ClipAt(buttonClips, int(type), "buttonClips")) audioSource->PlayOneShot(clip, 1.0f);
}

void Sound::Play(Others type, float volume) {
    if (!audioSource) return;
    // The volume stays on the channel for the clicks that follow.
    audioSource->SetVolume(volume);
    if (auto clip = ClipAt(otherClips, int(type), "otherClips")) audioSource->PlayOneShot(clip, 1.0f);
}

void Sound::Play(const std::shared_ptr<AudioClip>& clip) {
    if (!audioSource || !clip) return;
    clip->Prepare();
    audioSource->PlayOneShot(clip, 1.0f);
}

void Sound::Play(AudioSource* source) {
    if (source && IsEnabled()) source->Play();
}

void Sound::PlayLooping(Others type, float volume) {
    if (!loopAudioSource) return;
    loopAudioSource->SetVolume(volume);
    if (auto clip = ClipAt(otherClips, int(type), "otherClips")) loopAudioSource->PlayOneShot(clip, 1.0f);
}

void Sound::StopLooping() {
    if (loopAudioSource) loopAudioSource->Stop();
}

void Sound::OnCreate() {
    instance = this;
}

void Sound::OnActivate() {
    UpdateSetting();
}

void Sound::OnDestroy() {
    if (instance == this) instance = nullptr;
}
