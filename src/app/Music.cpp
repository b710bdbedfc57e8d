#include "app/Music.h"

#include "engine/Log.h"
#include "engine/PrefStore.h"

namespace {
constexpr const char* MUSIC_KEY = "music_enabled";
// The fade lowers the volume by this much every FADE_STEP seconds until it is below FADE_FLOOR.
constexpr float FADE_DROP = 0.2f;
constexpr float FADE_STEP = 0.1f;
constexpr float FADE_FLOOR = 0.1f;
}  // namespace

bool Music::IsEnabled() {
    return PrefStore::GetBool(MUSIC_KEY, true);
}

bool Music::IsMuted() {
    return !IsEnabled();
}

void Music::SetEnabled(bool on, bool updateMusic) {
    PrefStore::SetBool(MUSIC_KEY, on);
    if (updateMusic) UpdateSetting();
}

void Music::UpdateSetting() {
    if (!audioSource) return;
    if (IsEnabled())
        Play(currentType);
    else
        audioSource->Stop();
}

void Music::Play(Type type) {
    if (type == Type::None) return;
    if (type == currentType && audioSource && audioSource->IsPlaying()) return;
    // A new request replaces a fade still running and goes on from the volume it reached: two
    // fades at once would start the track, fade it out and start it again.
    StopAllRoutines();
    StartRoutine(PlayNewMusic(type));
}

void Music::Play() {
    Play(currentType);
}

void Music::Stop() {
    if (audioSource) audioSource->Stop();
}

Routine Music::PlayNewMusic(Type type) {
    if (!audioSource) co_return;
    // The fade runs on the volume alone, also when nothing is playing.
    while (audioSource->Volume() >= FADE_FLOOR) {
        audioSource->SetVolume(audioSource->Volume() - FADE_DROP);
        co_await Wait(FADE_STEP);
    }
    audioSource->Stop();
    currentType = type;
    size_t index = size_t(type);
    audioSource->clip = index < musicClips.size() ? musicClips[index] : nullptr;
    if (!audioSource->clip)
        Log::Warn("Music", "no clip for track ", index, "; the music stays silent");
    // At full volume before it starts: the device may take the track's first samples at once.
    audioSource->SetVolume(1.0f);
    if (IsEnabled()) {
        // A track still to be set up is set up here, on the game thread, rather than by the
        // audio device's thread in the middle of filling a buffer.
        if (audioSource->clip) audioSource->clip->Prepare();
        audioSource->Play();
    }
}

void Music::OnCreate() {
    instance = this;
}

void Music::OnDestroy() {
    if (instance == this) instance = nullptr;
}
