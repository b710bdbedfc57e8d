// Writes every sound of the game to WAV files so that a person can listen to them:
//   render_sounds OUT_DIR [--loops N]
// The music is written as N passes of its loop (default 2), so the seam can be heard too.
// For each clip it prints the length, the peak and the loudness (RMS).

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/SoundSynth.h"
#include "engine/AudioClip.h"

namespace {

void PutLE(std::ofstream& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.put(char((value >> (8 * i)) & 0xFF));
    }
}

// Writes mono 16-bit PCM at the clips' sample rate.
bool WriteWav(const std::filesystem::path& path, const std::vector<float>& samples) {
    std::ofstream out(path, std::ios::binary);
    if (!out) {
        return false;
    }
    const auto dataBytes = uint32_t(samples.size() * 2);
    out.write("RIFF", 4);
    PutLE(out, 36 + dataBytes, 4);
    out.write("WAVEfmt ", 8);
    PutLE(out, 16, 4);
    PutLE(out, 1, 2);  // PCM
    PutLE(out, 1, 2);  // mono
    PutLE(out, AudioClip::SAMPLE_RATE, 4);
    PutLE(out, AudioClip::SAMPLE_RATE * 2, 4);
    PutLE(out, 2, 2);
    PutLE(out, 16, 2);
    out.write("data", 4);
    PutLE(out, dataBytes, 4);
    for (float s : samples) {
        const auto v = int16_t(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
        PutLE(out, uint16_t(v), 2);
    }
    return bool(out);
}

std::vector<float> RenderAll(const AudioClip& clip, int loops) {
    const int64_t length = clip.LengthSamples();
    std::vector<float> samples(size_t(length * loops));
    constexpr int CHUNK = 1024;
    for (int64_t done = 0; done < int64_t(samples.size()); done += CHUNK) {
        const int count = int(std::min<int64_t>(CHUNK, int64_t(samples.size()) - done));
        clip.Render(samples.data() + done, count, done % length);
        // A chunk that runs over the loop's end is finished from the start again.
        const int64_t past = done % length + count - length;
        if (past > 0) {
            clip.Render(samples.data() + done + count - past, int(past), 0);
        }
    }
    return samples;
}

bool Save(const std::filesystem::path& dir, const std::string& file, const AudioClip& clip, int loops) {
    const auto start = std::chrono::steady_clock::now();
    const std::vector<float> samples = RenderAll(clip, loops);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    float peak = 0;
    double energy = 0;
    for (float s : samples) {
        peak = std::max(peak, std::fabs(s));
        energy += double(s) * s;
    }
    const double rms = samples.empty() ? 0 : std::sqrt(energy / double(samples.size()));
    std::printf("%-16s %8.0f ms  peak %.3f  rms %.3f  (rendered in %.1f ms)\n", clip.Name().c_str(),
                clip.LengthSeconds() * 1000 * loops, peak, rms, ms);
    if (!WriteWav(dir / file, samples)) {
        std::fprintf(stderr, "render_sounds: cannot write %s\n", (dir / file).string().c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // An option where the folder goes (--help) is never taken for a folder to fill.
    if (argc < 2 || argv[1][0] == '-') {
        const bool asked = argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0);
        std::fprintf(asked ? stdout : stderr, "usage: render_sounds OUT_DIR [--loops N]\n");
        return asked ? 0 : 2;
    }
    const std::filesystem::path dir = argv[1];
    int loops = 2;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--loops") == 0 && i + 1 < argc) {
            loops = std::max(1, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "render_sounds: unknown argument %s\n", argv[i]);
            return 2;
        }
    }
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (error) {
        std::fprintf(stderr, "render_sounds: cannot create %s: %s\n", dir.string().c_str(), error.message().c_str());
        return 1;
    }

    bool ok = Save(dir, "button_click.wav", *SoundSynth::MakeButtonClick(), 1);
    for (int i = 0; i < SoundSynth::EFFECT_COUNT; ++i) {
        char file[64];
        std::snprintf(file, sizeof(file), "effect_%02d_%s.wav", i, SoundSynth::EFFECT_NAMES[i]);
        ok = Save(dir, file, *SoundSynth::MakeEffect(i), 1) && ok;
    }
    ok = Save(dir, "music_main.wav", *SoundSynth::MakeMainMusic(), loops) && ok;
    return ok ? 0 : 1;
}
