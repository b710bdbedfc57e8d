#pragma once

#include <SDL.h>

#include <cstdint>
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
    void Close();
    bool IsOpen() const { return open; }

private:
    static void Feed(void* self, uint8_t* stream, int length);

    bool open = false;
    bool subsystemStarted = false;
    SDL_AudioDeviceID device = 0;
    std::vector<float> mono;
};
