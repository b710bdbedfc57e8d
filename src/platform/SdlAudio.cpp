#include "platform/SdlAudio.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <system_error>

#include "engine/AudioClip.h"
#include "engine/AudioMixer.h"
#include "engine/Log.h"

static_assert(SdlAudio::FREQUENCY == AudioClip::SAMPLE_RATE, "the device must run at the clips' rate");

namespace {

// The device's 16-bit sample of a mixed one: clamped to -1..1 and rounded half away from zero,
// as std::lround rounds, without a library call per sample. The sum in double is exact for every
// float of this range large enough to round to anything but zero, so the two agree on every float.
inline int16_t DeviceSample(float mixed) {
    const double v = double(std::clamp(mixed, -1.f, 1.f) * 32767.f);
    return int16_t(v < 0 ? -int(0.5 - v) : int(v + 0.5));
}

void SaySilent(const std::string& why) {
    Log::Warn("Audio", "no sound device could be opened (", why, "); the game runs silent.");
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
    // The mixer's buffer is ready before the device's thread can first ask for samples.
    mono.assign(size_t(CHUNK_SAMPLES) * 4, 0.f);
    // No format changes allowed: SDL converts to whatever the hardware wants, so the callback
    // always sees signed 16-bit stereo at the clips' rate. (SDL's own audio is all the game
    // needs: it mixes its voices itself and reads no sound files.)
    SDL_AudioSpec want{};
    want.freq = FREQUENCY;
    want.format = AUDIO_S16SYS;
    want.channels = CHANNELS;
    want.samples = CHUNK_SAMPLES;
    want.callback = &SdlAudio::Feed;
    want.userdata = this;
    SDL_AudioSpec have{};
    device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        SaySilent(SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystemStarted = false;
        return false;
    }
    open = true;
    AudioMixer::SetDeviceOpen(true);
    SDL_PauseAudioDevice(device, 0);
    return true;
}

void SdlAudio::OpenInBackground() {
    if (open || opener.joinable()) return;
    try {
        opener = std::thread([this] {
            Open();
            // SDL keeps its error text per thread; a thread SDL did not start frees it itself.
            SDL_TLSCleanup();
        });
    } catch (const std::system_error&) {
        Open();  // no thread to spare: open it here
    }
}

void SdlAudio::Close() {
    if (opener.joinable()) opener.join();
    Shut();
}

void SdlAudio::Shut() {
    if (open) {
        // Closing waits for the callback to return, so nothing feeds from this object afterwards.
        SDL_CloseAudioDevice(device);
        device = 0;
        open = false;
        AudioMixer::SetDeviceOpen(false);
    }
    if (subsystemStarted) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystemStarted = false;
    }
}

void SdlAudio::FollowSilence(bool silent, double now) {
    if (!silent) {
        silentSince = -1;
        if (parked) {
            parked = false;
            AudioMixer::SetParked(false);
            if (opener.joinable()) opener.join();  // the closing, long done
            OpenInBackground();
        }
        return;
    }
    if (parked || !open) return;
    if (silentSince < 0) silentSince = now;
    if (now - silentSince < CLOSE_AFTER_SILENT_SECONDS) return;
    // One-shots of the silent sources are let go from now on, so none is waiting to sound when
    // the device opens again.
    AudioMixer::SetParked(true);
    parked = true;
    // Closing waits for the device's thread to finish its buffer: beside the game, so no frame waits.
    if (opener.joinable()) opener.join();
    try {
        opener = std::thread([this] {
            Shut();
            SDL_TLSCleanup();
        });
    } catch (const std::system_error&) {
        Shut();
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
        const int16_t sample = DeviceSample(audio->mono[size_t(i)]);
        for (int ch = 0; ch < CHANNELS; ++ch) out[i * CHANNELS + ch] = sample;
    }
}
