#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/AudioClip.h"

// Mixes every playing voice into the device's buffer. The game's thread adds and stops voices;
// the audio device's thread renders. A log of what was played serves the headless runner.
class AudioMixer {
public:
    static void StartVoice(int sourceId, std::shared_ptr<AudioClip> clip, float volumeScale, bool loop, bool oneShot);
    // Stops a source's own clip (its one-shots ring out).
    static void StopSource(int sourceId);
    static void RemoveSource(int sourceId);
    static void SetSource(int sourceId, float volume, bool mute);
    // Whether no voice is heard now: each one's source is muted or at no volume.
    static bool Silent();
    // While parked (the device closed because nothing could be heard), a one-shot started on a
    // silent source is let go at once, its name still logged: kept, every effect of the silent
    // time would sound together when the device opens again. Parking also lets go of those held.
    static void SetParked(bool parked);
    // Renders `count` mono samples at AudioClip::SAMPLE_RATE (device thread).
    static void Render(float* out, int count);

    // The device's own format, when a frame of it is as long as a mixed sample: `convert` turns
    // `count` mixed samples into frames where they lie (each sample's four bytes become its
    // frame's). With it set, a buffer that a looping voice alone fills at full gain (the music on
    // a still screen) is copied from a stretch of STRETCH_FRAMES made ahead in the device's format
    // (RenderFrames), the same frames as Render and `convert` give, to the bit. Null: none.
    using FrameConverter = void (*)(void* samples, int count);
    static constexpr int STRETCH_FRAMES = 4096;
    static void SetDeviceFormat(FrameConverter convert);
    // Fills `count` frames of the device's format when a looping voice alone is heard at full
    // gain and the format is set; false, with nothing done, otherwise (then Render, and convert)
    // (device thread).
    static bool RenderFrames(void* out, int count);
    // Frames RenderFrames copied from a stretch made ahead (tests, benchmarks).
    static int64_t FramesCopied();
    static int ActiveVoices();

    // Most clip names the played-sound log holds between two takes; past it the oldest names
    // give way and are only counted, so a run that never takes the log stays small.
    static constexpr size_t MAX_PLAYED_LOG = 1024;

    // Names of the clips started since the last call (effects and music), oldest first: the
    // last MAX_PLAYED_LOG of them.
    static std::vector<std::string> TakePlayedLog();
    // The same, and in `leftOut` how many clips started before those and are no longer named.
    static std::vector<std::string> TakePlayedLog(int64_t& leftOut);
    // Whether an audio device is running; when none opened the game plays silent.
    static void SetDeviceOpen(bool open);
    static bool DeviceOpen();
    static void Reset();
};
