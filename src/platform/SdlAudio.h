#pragma once

#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

// The sound device, opened through SDL's own audio: the device's thread pulls the engine mixer's
// samples through a callback. When no device opens the game plays silent and says so once.
class SdlAudio {
public:
    // The device runs at the clips' rate; the mixer's mono samples go to every channel.
    static constexpr int FREQUENCY = 44100;
    static constexpr int CHANNELS = 2;
    static constexpr int CHUNK_SAMPLES = 1024;

    SdlAudio() = default;
    ~SdlAudio();
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    // Opens the device and starts feeding it. Returns false when none opens (said on stderr).
    bool Open();
    // Opens the device on a thread of its own and returns at once: the window calls it once its
    // first frame is on screen, since starting the sound system (or failing to, on a machine with
    // no sound card) takes longer than drawing that frame. Voices started before the device is
    // open play from their start when it is.
    void OpenInBackground();
    // Waits for an opening under way, then closes the device.
    void Close();
    bool IsOpen() const { return open; }

    // Seconds of silence after which the device is closed.
    static constexpr double CLOSE_AFTER_SILENT_SECONDS = 2.0;
    // Called once a frame with whether nothing could be heard (music and sound turned off, and no
    // voice heard: AudioMixer::Silent) and the time in seconds. With music and sound both off the device's thread would still wake for
    // every buffer (43 times a second) to play silence: after CLOSE_AFTER_SILENT_SECONDS of it the
    // device is closed, and it opens again, in the background, as soon as something could be heard.
    // A device that never opened (no sound card) is left closed.
    void FollowSilence(bool silent, double now);
    // Whether the device is closed for silence.
    bool Parked() const { return parked; }
    // Seconds from `now` until FollowSilence next has work, with `silent` as it is now: the close
    // CLOSE_AFTER_SILENT_SECONDS into a silence, a look every OPENING_LOOK_SECONDS while the device
    // is being opened (a silence starts counting once it is open), or infinity.
    double SecondsUntilDue(bool silent, double now) const;
    static constexpr double OPENING_LOOK_SECONDS = 0.25;

private:
    static void Feed(void* self, uint8_t* stream, int length);
    // Whether a device frame is as long as a mixed sample, so that the mixer can write into the
    // device's buffer and each sample be turned into its frame where it lies.
    static constexpr bool MixesInPlace() { return CHANNELS * sizeof(int16_t) == sizeof(float); }
    // Closes the device and SDL's sound; on the caller's thread, with no opening under way.
    void Shut();

    // The thread opening the device, or closing it for silence.
    std::thread opener;
    std::atomic<bool> open{false};
    // Set while the opener thread opens the device.
    std::atomic<bool> opening{false};
    bool parked = false;
    double silentSince = -1;
    bool subsystemStarted = false;
    SDL_AudioDeviceID device = 0;
    std::vector<float> mono;
};
