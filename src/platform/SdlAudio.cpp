#include "platform/SdlAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <iostream>

#include "engine/AudioClip.h"
#include "engine/AudioMixer.h"

static_assert(SdlAudio::FREQUENCY == AudioClip::SAMPLE_RATE, "the device must run at the clips' rate");

namespace {

void SaySilent(const std::string& why) {
    std::cerr << "Audio: no sound device could be opened (" << why << "); the game runs silent." << std::endl;
}

}  // namespace

SdlAudio::~SdlAudio() {
    Close();
}

bool SdlAudio::Open() {
    if (open) return true;
    AudioMixer::SetDeviceOpen(false);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        SaySilent(SDL_GetError());
        return false;
    }
    subsystemStarted = true;
    // No format changes allowed: SDL converts to whatever the hardware wants, so the hook always
    // sees signed 16-bit stereo at the clips' rate.
    if (Mix_OpenAudioDevice(FREQUENCY, AUDIO_S16SYS, CHANNELS, CHUNK_SAMPLES, nullptr, 0) != 0) {
        SaySilent(Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystemStarted = false;
        return false;
    }
    Mix_AllocateChannels(0);
    mono.assign(size_t(CHUNK_SAMPLES) * 4, 0.f);
    open = true;
    AudioMixer::SetDeviceOpen(true);
    Mix_HookMusic(&SdlAudio::Feed, this);
    return true;
}

void SdlAudio::Close() {
    if (open) {
        Mix_HookMusic(nullptr, nullptr);
        Mix_CloseAudio();
        open = false;
        AudioMixer::SetDeviceOpen(false);
    }
    if (subsystemStarted) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystemStarted = false;
    }
}

void SdlAudio::Feed(void* self, uint8_t* stream, int length) {
    auto* audio = static_cast<SdlAudio*>(self);
    auto* out = reinterpret_cast<int16_t*>(stream);
    int frames = length / int(sizeof(int16_t) * CHANNELS);
    // The device thread must not wait on the allocator; the buffer only grows past its first size
    // when the device asks for a bigger chunk than it said.
    if (audio->mono.size() < size_t(frames)) audio->mono.resize(size_t(frames));
    AudioMixer::Render(audio->mono.data(), frames);
    for (int i = 0; i < frames; ++i) {
        float v = std::clamp(audio->mono[size_t(i)], -1.f, 1.f);
        auto sample = int16_t(std::lround(v * 32767.f));
        for (int ch = 0; ch < CHANNELS; ++ch) out[i * CHANNELS + ch] = sample;
    }
}
