#include "engine/AudioMixer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <deque>
#include <iterator>
#include <map>

namespace {

struct Voice {
    int sourceId;
    // Which start of a voice it is: the stretch made ahead belongs to one.
    uint64_t serial = 0;
    std::shared_ptr<AudioClip> clip;
    int64_t position = 0;
    float volumeScale = 1;
    bool loop = false;
    bool oneShot = false;
    // Whether its clip was ready to give its first samples: until then the voice waits, silent
    // and where it starts (the music's first block is being read).
    bool begun = false;
};
struct SourceState {
    float volume = 1;
    bool mute = false;
};

std::mutex mutex;
std::vector<Voice> voices;
std::map<int, SourceState> sources;
// Each voice's samples before its gain; grows to the largest buffer asked for and stays, so that
// the device's thread does not wait on the allocator.
std::vector<float> scratch;
// Names of the clips started since the last take, and how many older ones gave way.
std::deque<std::string> playedLog;
int64_t playedLeftOut = 0;
// Written by the thread that opens the device, read by any.
std::atomic<bool> deviceOpen{false};
bool parked = false;
// More voices than this and the oldest one-shots give way.
constexpr size_t MAX_VOICES = 24;
uint64_t voicesStarted = 0;
// The device's format, and the stretch of frames made ahead in it for one voice: the frames of
// its samples from `stretchFrom` on (none while stretchVoice is 0).
AudioMixer::FrameConverter deviceFormat = nullptr;
std::vector<float> stretch;
uint64_t stretchVoice = 0;
int64_t stretchFrom = 0;
int stretchLength = 0;
std::atomic<int64_t> framesCopied{0};

}  // namespace

namespace {

// Whether a voice of this source could be heard (mutex held).
bool Heard(int sourceId) {
    auto s = sources.find(sourceId);
    return s == sources.end() || (!s->second.mute && s->second.volume > 0);
}

}  // namespace

void AudioMixer::StartVoice(int sourceId, std::shared_ptr<AudioClip> clip, float volumeScale, bool loop, bool oneShot) {
    if (!clip) return;
    // A clip that makes its samples ahead (the music) begins on its first ones now, so that the
    // device's next buffer finds them made; with no device running nothing is made.
    if (!oneShot && DeviceOpen()) clip->ReadyAt(0);
    std::lock_guard lock(mutex);
    if (playedLog.size() >= MAX_PLAYED_LOG) {
        playedLog.pop_front();
        ++playedLeftOut;
    }
    playedLog.push_back(clip->Name());
    if (parked && oneShot && !Heard(sourceId)) return;
    if (voices.size() >= MAX_VOICES) {
        auto it = std::find_if(voices.begin(), voices.end(), [](const Voice& v) { return v.oneShot; });
        if (it != voices.end()) voices.erase(it);
    }
    voices.push_back({sourceId, ++voicesStarted, std::move(clip), 0, volumeScale, loop, oneShot});
}

void AudioMixer::StopSource(int sourceId) {
    std::lock_guard lock(mutex);
    std::erase_if(voices, [sourceId](const Voice& v) { return v.sourceId == sourceId && !v.oneShot; });
}

void AudioMixer::RemoveSource(int sourceId) {
    std::lock_guard lock(mutex);
    std::erase_if(voices, [sourceId](const Voice& v) { return v.sourceId == sourceId; });
    sources.erase(sourceId);
}

void AudioMixer::SetSource(int sourceId, float volume, bool mute) {
    std::lock_guard lock(mutex);
    sources[sourceId] = {volume, mute};
}

namespace {

// Whether a voice has samples for the whole of a buffer of `count` from where it is.
bool Covers(const Voice& v, int count) {
    const int64_t length = v.clip->LengthSamples();
    return length > 0 && (v.loop || length - v.position >= count);
}

// Renders `count` samples of a voice at `gain` into `out`, added to what is there or (`add`
// false, for a voice that covers the whole buffer) in place of it, and moves the voice on; a
// voice at no gain only moves on (mutex held).
void RenderVoice(Voice& v, float* out, int count, float gain, bool add) {
    const int64_t length = v.clip->LengthSamples();
    float* const samples = scratch.data();
    int done = 0;
    while (done < count) {
        int64_t left = length - v.position;
        if (left <= 0) {
            if (!v.loop || length == 0) break;
            v.position = 0;
            left = length;
        }
        const int n = int(std::min<int64_t>(left, count - done));
        float* const to = out + done;
        if (gain > 0) {
            if (!add && gain == 1) {
                v.clip->Render(to, n, v.position);
            } else {
                v.clip->Render(samples, n, v.position);
                if (add)
                    for (int i = 0; i < n; ++i) to[i] += samples[i] * gain;
                else
                    for (int i = 0; i < n; ++i) to[i] = samples[i] * gain;
            }
        }
        v.position += n;
        done += n;
    }
}


// The gain a voice is heard at (mutex held).
float GainOf(const Voice& v) {
    auto s = sources.find(v.sourceId);
    float gain = v.volumeScale;
    if (s != sources.end()) gain *= s->second.mute ? 0.f : s->second.volume;
    return gain;
}

// A soft limit keeps several loud effects at once from clipping harshly; sample by sample, so a
// stretch limited at once is limited as its buffers would be. Most buffers have nothing to
// limit, which one pass finds.
void SoftLimit(float* out, int count) {
    int loud = 0;
    for (int i = 0; i < count; ++i) loud |= int(out[i] > 0.9f) | int(out[i] < -0.9f);
    if (loud == 0) return;
    for (int i = 0; i < count; ++i) {
        float x = out[i];
        out[i] = x > 0.9f ? 0.9f + (1 - 0.9f) * std::tanh((x - 0.9f) * 10) : x < -0.9f ? -0.9f - (1 - 0.9f) * std::tanh((-x - 0.9f) * 10) : x;
    }
}

}  // namespace

void AudioMixer::SetDeviceFormat(FrameConverter convert) {
    std::lock_guard lock(mutex);
    deviceFormat = convert;
    stretchVoice = 0;
    // Made here, so that the device's thread never waits on the allocator.
    if (convert) stretch.resize(STRETCH_FRAMES);
    else std::vector<float>().swap(stretch);
}

bool AudioMixer::RenderFrames(void* out, int count) {
    std::lock_guard lock(mutex);
    if (!deviceFormat || voices.size() != 1 || count <= 0 || count > STRETCH_FRAMES) return false;
    Voice& v = voices.front();
    if (!v.begun || !v.loop || GainOf(v) != 1.f) return false;
    const int64_t length = v.clip->LengthSamples();
    if (length <= 0) return false;
    // Where Render would go on from: the loop's start once its end is reached.
    const int64_t at = v.position >= length ? 0 : v.position;
    if (stretchVoice != v.serial || at < stretchFrom || at + count > stretchFrom + stretchLength) {
        // The next stretch, up to the loop's end; a buffer across the end is mixed as ever.
        const int n = int(std::min<int64_t>(STRETCH_FRAMES, length - at));
        if (n < count) return false;
        v.clip->Render(stretch.data(), n, at);
        SoftLimit(stretch.data(), n);
        deviceFormat(stretch.data(), n);
        stretchVoice = v.serial;
        stretchFrom = at;
        stretchLength = n;
    }
    std::memcpy(out, stretch.data() + (at - stretchFrom), size_t(count) * sizeof(float));
    v.position = at + count;
    framesCopied.fetch_add(count, std::memory_order_relaxed);
    return true;
}

int64_t AudioMixer::FramesCopied() { return framesCopied.load(std::memory_order_relaxed); }

void AudioMixer::Render(float* out, int count) {
    std::lock_guard lock(mutex);
    if (scratch.size() < size_t(count)) scratch.resize(size_t(count));
    // The first voice heard over the whole buffer is written into it in place of silence (the
    // music, at full gain, straight from its blocks); every other voice is added.
    bool written = false;
    for (auto& v : voices) {
        if (!v.begun) {
            if (!v.clip->ReadyAt(v.position)) continue;
            v.begun = true;
        }
        const float gain = GainOf(v);
        const bool first = !written && gain > 0 && Covers(v, count);
        if (!written && !first && gain > 0) {
            std::fill(out, out + count, 0.f);
            written = true;
        }
        RenderVoice(v, out, count, gain, !first);
        written = written || first;
    }
    if (!written) std::fill(out, out + count, 0.f);
    std::erase_if(voices, [](const Voice& v) { return !v.loop && v.position >= v.clip->LengthSamples(); });
    SoftLimit(out, count);
}

bool AudioMixer::Silent() {
    std::lock_guard lock(mutex);
    return std::none_of(voices.begin(), voices.end(), [](const Voice& v) { return Heard(v.sourceId); });
}

void AudioMixer::SetParked(bool value) {
    std::lock_guard lock(mutex);
    parked = value;
    if (parked) std::erase_if(voices, [](const Voice& v) { return v.oneShot && !Heard(v.sourceId); });
}

int AudioMixer::ActiveVoices() {
    std::lock_guard lock(mutex);
    return int(voices.size());
}

std::vector<std::string> AudioMixer::TakePlayedLog() {
    int64_t leftOut = 0;
    return TakePlayedLog(leftOut);
}

std::vector<std::string> AudioMixer::TakePlayedLog(int64_t& leftOut) {
    std::lock_guard lock(mutex);
    std::vector<std::string> out(std::make_move_iterator(playedLog.begin()), std::make_move_iterator(playedLog.end()));
    playedLog.clear();
    leftOut = playedLeftOut;
    playedLeftOut = 0;
    return out;
}

void AudioMixer::SetDeviceOpen(bool open) { deviceOpen = open; }
bool AudioMixer::DeviceOpen() { return deviceOpen; }

void AudioMixer::Reset() {
    std::lock_guard lock(mutex);
    parked = false;
    stretchVoice = 0;
    voices.clear();
    sources.clear();
    playedLog.clear();
    playedLeftOut = 0;
}
