#include "platform/SdlAudio.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <system_error>

#include "engine/AudioClip.h"
#include "engine/AudioMixer.h"
#include "engine/Log.h"

static_assert(SdlAudio::FREQUENCY == AudioClip::SAMPLE_RATE, "the device must run at the clips' rate");

namespace {

// The device's 16-bit sample of a mixed one: clamped to -1..1 and rounded half away from zero,
// as std::lround rounds, without a library call per sample or a branch: the whole part, cut toward
// zero, and what is left over (exact in float) say it, so that a buffer is converted a few samples
// at a time. Checked equal to std::lround on every float.
inline int16_t DeviceSample(float mixed) {
    float v = -1.f > mixed ? -1.f : mixed;
    v = (1.f < v ? 1.f : v) * 32767.f;
    const int whole = int(v);
    const float rest = v - float(whole);
    return int16_t(whole + int(rest >= 0.5f) - int(rest <= -0.5f));
}

// Turns mixed samples into the device's stereo frames where they lie: a frame (two 16-bit
// samples) is as long as a mixed sample, and both channels are written at once as one 32-bit word.
void ToFrames(void* samples, int count) {
    auto* bytes = static_cast<uint8_t*>(samples);
    for (int i = 0; i < count; ++i) {
        float mixed;
        std::memcpy(&mixed, bytes + 4 * i, sizeof mixed);
        const uint32_t sample = uint16_t(DeviceSample(mixed));
        const uint32_t pair = sample | (sample << 16);
        std::memcpy(bytes + 4 * i, &pair, sizeof pair);
    }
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
    // A mixer's buffer of its own is needed only where the device's own cannot take the mixed
    // samples (see Feed); then it is ready before the device's thread can first ask for samples.
    if (!MixesInPlace()) mono.assign(size_t(CHUNK_SAMPLES) * 4, 0.f);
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
    // The music alone at full gain is copied to the device ready-made (see AudioMixer::RenderFrames).
    if (MixesInPlace()) AudioMixer::SetDeviceFormat(&ToFrames);
    AudioMixer::SetDeviceOpen(true);
    SDL_PauseAudioDevice(device, 0);
    return true;
}

void SdlAudio::OpenInBackground() {
    if (open || opener.joinable()) return;
    try {
        opening = true;
        opener = std::thread([this] {
            Open();
            opening = false;
            // SDL keeps its error text per thread; a thread SDL did not start frees it itself.
            SDL_TLSCleanup();
        });
    } catch (const std::system_error&) {
        opening = false;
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
        AudioMixer::SetDeviceFormat(nullptr);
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

double SdlAudio::SecondsUntilDue(bool silent, double now) const {
    constexpr double NEVER = std::numeric_limits<double>::infinity();
    if (!silent || parked) return NEVER;
    if (!open) return opening ? OPENING_LOOK_SECONDS : NEVER;
    return silentSince < 0 ? 0 : std::max(0.0, silentSince + CLOSE_AFTER_SILENT_SECONDS - now);
}

void SdlAudio::Feed(void* self, uint8_t* stream, int length) {
    auto* audio = static_cast<SdlAudio*>(self);
    const int frames = length / int(sizeof(int16_t) * CHANNELS);
    if (MixesInPlace() && reinterpret_cast<uintptr_t>(stream) % alignof(float) == 0) {
        // The music alone at full gain: frames made ahead, copied.
        if (AudioMixer::RenderFrames(stream, frames)) return;
        // A frame of the device's (two 16-bit samples) is as long as a mixed sample: the mixer
        // writes into the device's own buffer (SDL's allocator's, aligned for a float), and each
        // mixed sample is replaced where it lies by the frame made of it.
        AudioMixer::Render(reinterpret_cast<float*>(stream), frames);
        ToFrames(stream, frames);
        return;
    }
    // The device thread must not wait on the allocator; the buffer only grows past its first size
    // when the device asks for a bigger chunk than it said.
    if (audio->mono.size() < size_t(frames)) audio->mono.resize(size_t(frames));
    AudioMixer::Render(audio->mono.data(), frames);
    auto* out = reinterpret_cast<int16_t*>(stream);
    for (int i = 0; i < frames; ++i) {
        const int16_t sample = DeviceSample(audio->mono[size_t(i)]);
        for (int ch = 0; ch < CHANNELS; ++ch) out[i * CHANNELS + ch] = sample;
    }
}
