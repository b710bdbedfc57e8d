// What the game thread spends the first time an effect plays: synthesizing it (as every start
// did, ahead on the warm-up worker) or reading it back from the data folder's effects file (as a
// warm start does, from the system's file cache), for the shortest effect, a cleared row and the
// end of a game.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "app/SoundEffects.h"
#include "app/SoundSynth.h"
#include "engine/Warmup.h"

namespace {

namespace fs = std::filesystem;

void EffectSynthesized(benchmark::State& state) {
    const int index = int(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(SoundEffects::Effect(index));
    state.SetLabel(SoundSynth::EFFECT_NAMES[index]);
}

// A data folder whose effects file a first start made.
const fs::path& KeptFolder() {
    static const fs::path folder = [] {
        fs::path f = fs::temp_directory_path() / ("brickwell-sound-bench-" + std::to_string(::getpid()));
        fs::remove_all(f);
        fs::create_directories(f);
        SoundSynth::KeepEffectsIn(f.string(), true, "bench");
        for (int i = 0; i < SoundSynth::EFFECT_COUNT; ++i) SoundSynth::MakeEffect(i)->Prepare();
        Warmup::Start();
        Warmup::WaitIdle();
        while (!fs::exists(f / SoundSynth::EFFECTS_CACHE_FILE)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // A later start: the file is read, nothing synthesized.
        SoundSynth::KeepEffectsIn("", false, "");
        SoundSynth::KeepEffectsIn(f.string(), true, "bench");
        return f;
    }();
    return folder;
}

void EffectReadBack(benchmark::State& state) {
    const int index = int(state.range(0));
    KeptFolder();
    const int synthesized = SoundSynth::EffectsSynthesized();
    for (auto _ : state) {
        auto clip = SoundSynth::MakeEffect(index);
        benchmark::DoNotOptimize(clip->Samples().data());
    }
    if (SoundSynth::EffectsSynthesized() != synthesized) state.SkipWithError("an effect was synthesized");
    state.SetLabel(SoundSynth::EFFECT_NAMES[index]);
}

BENCHMARK(EffectSynthesized)->Arg(0)->Arg(2)->Arg(7)->Unit(benchmark::kMicrosecond);
BENCHMARK(EffectReadBack)->Arg(0)->Arg(2)->Arg(7)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
