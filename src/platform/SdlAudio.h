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

private:
    static void Feed(void* self, uint8_t* stream, int length);

    std::thread opener;
    std::atomic<bool> open{false};
    bool subsystemStarted = false;
    SDL_AudioDeviceID device = 0;
    std::vector<float> mono;
};
