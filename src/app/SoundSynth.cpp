#include "app/SoundSynth.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/MusicTrack.h"
#include "app/SoundEffects.h"
#include "engine/Log.h"
#include "engine/LoopCache.h"
#include "engine/RenderAhead.h"
#include "engine/Warmup.h"

namespace {

// A clip synthesized on first use, queued for the warm-up worker (unless `ahead` is false) so that
// it is usually ready long before it first plays.
std::shared_ptr<AudioClip> MadeOnFirstUse(const char* name, AudioClip::Maker maker, bool ahead = true) {
    auto clip = AudioClip::FromMaker(name, std::move(maker));
    if (ahead)
        Warmup::Add([weak = std::weak_ptr<AudioClip>(clip)] {
            if (auto c = weak.lock()) c->Prepare();
        });
    return clip;
}

// The effects no screen plays today (the one- and two-star chimes; every celebration rings the
// three-star one): they are made if ever played, not ahead, which keeps 0.36 MB of samples that
// nobody hears out of memory.
bool PlayedToday(int index) {
    const std::string_view name = SoundSynth::EFFECT_NAMES[index];
    return name != "Star1" && name != "Star2";
}

// Where the music's loop is kept: set by the window run once the store has the data folder.
struct MusicFolder {
    std::mutex mutex;
    std::string folder;
    bool mayWrite = false;
};
MusicFolder& TheMusicFolder() {
    static MusicFolder where;
    return where;
}

}  // namespace

void SoundSynth::KeepMusicIn(const std::string& folder, bool mayWrite) {
    MusicFolder& where = TheMusicFolder();
    std::lock_guard lock(where.mutex);
    where.folder = folder;
    where.mayWrite = mayWrite;
}

std::shared_ptr<AudioClip> SoundSynth::MakeButtonClick() {
    return MadeOnFirstUse("Click", SoundEffects::Click);
}

std::shared_ptr<AudioClip> SoundSynth::MakeEffect(int index) {
    if (index < 0 || index >= EFFECT_COUNT) {
        Log::Warn("SoundSynth", "there is no effect ", index, "; using a silent clip");
        return AudioClip::FromSamples("Silence", std::vector<float>(AudioClip::SAMPLE_RATE / 100, 0.0f));
    }
    // A few milliseconds of synthesis each, too many to spend before the first frame.
    return MadeOnFirstUse(EFFECT_NAMES[index], [index] { return SoundEffects::Effect(index); }, PlayedToday(index));
}

std::shared_ptr<AudioClip> SoundSynth::MakeMainMusic() {
    // Composing the track (its wave tables, drums and note lists) waits for the warm-up worker, or
    // for the first time the music plays, whichever comes first.
    // It plays from blocks made ahead on a thread of its own, so the sound device's thread only
    // copies samples; the blocks are read from the loop's file in the data folder once it is there
    // (made once, after the game's own background work), and synthesized until then.
    auto clip = AudioClip::FromGeneratorMaker("MainMusic", MUSIC_LENGTH_SAMPLES, [] {
        std::string folder;
        bool mayWrite = false;
        {
            MusicFolder& where = TheMusicFolder();
            std::lock_guard lock(where.mutex);
            folder = where.folder;
            mayWrite = where.mayWrite;
        }
        auto track = std::make_shared<const MusicTrack>();
        RenderAhead::Generator blocks = [track](float* out, int count, int64_t position) {
            track->Render(out, count, position);
        };
        if (!folder.empty()) {
            auto kept = std::make_shared<LoopCache>(
                blocks, MUSIC_LENGTH_SAMPLES, RenderAhead::BLOCK_SAMPLES,
                (std::filesystem::path(folder) / MUSIC_CACHE_FILE).string(), mayWrite,
                [] { return Warmup::Pending() == 0; });
            blocks = [kept](float* out, int count, int64_t position) { kept->Render(out, count, position); };
        }
        auto ahead = std::make_shared<RenderAhead>(blocks, MUSIC_LENGTH_SAMPLES);
        return [ahead](float* out, int count, int64_t position) { ahead->Render(out, count, position); };
    });
    Warmup::Add([weak = std::weak_ptr<AudioClip>(clip)] {
        if (auto c = weak.lock()) c->Prepare();
    });
    return clip;
}
