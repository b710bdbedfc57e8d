#include "app/SoundSynth.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/MusicTrack.h"
#include "app/SoundEffects.h"
#include "engine/FileChecksum.h"
#include "engine/Log.h"
#include "engine/LoopCache.h"
#include "engine/RenderAhead.h"
#include "engine/Warmup.h"

namespace {

// The clips the effects file keeps, in its order: the click (-1), then effects by their index.
constexpr std::array<int, 11> KEPT = {-1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 11};
// Each kept clip starts at a block of its own, so that reading one reads none of the next.
constexpr int KEPT_BLOCK = 1024;

std::atomic<int> synthesized{0};

std::vector<float> Synthesize(int id) {
    synthesized.fetch_add(1, std::memory_order_relaxed);
    return id < 0 ? SoundEffects::Click() : SoundEffects::Effect(id);
}

int64_t LengthOf(int id) {
    return id < 0 ? SoundEffects::ClickLength() : SoundEffects::Length(id);
}

int SlotOf(int id) {
    const auto at = std::find(KEPT.begin(), KEPT.end(), id);
    return at == KEPT.end() ? -1 : int(at - KEPT.begin());
}

// The clips made in this run for the kept effects, whose samples the file is made from once they
// have them (a fresh start synthesizes them ahead anyway).
struct MadeClips {
    std::mutex mutex;
    std::array<std::weak_ptr<AudioClip>, KEPT.size()> clips;
};
MadeClips& TheMadeClips() {
    static MadeClips made;
    return made;
}

// The kept effects of one data folder: the file (read and made by a LoopCache over every kept clip
// one after another, each padded with silence to whole blocks), and where each clip begins.
class KeptEffects {
public:
    KeptEffects(const std::string& folder, bool mayWrite, const std::string& build) {
        int64_t at = 0;
        for (size_t slot = 0; slot < KEPT.size(); ++slot) {
            first[slot] = at;
            at += (LengthOf(KEPT[slot]) + KEPT_BLOCK - 1) / KEPT_BLOCK * KEPT_BLOCK;
        }
        first[KEPT.size()] = at;
        // The samples are this build's: a file another build made is made again, so an effect
        // changed in the code is never played as it was.
        uint64_t fingerprint = FileChecksum::Of(build.data(), build.size());
        for (size_t slot = 0; slot < KEPT.size(); ++slot) {
            const int64_t entry[2] = {KEPT[slot], LengthOf(KEPT[slot])};
            fingerprint = FileChecksum::Of(entry, sizeof entry, fingerprint);
        }
        file = std::make_unique<LoopCache>(
            [this](float* out, int count, int64_t position) { Live(out, count, position); }, at, KEPT_BLOCK,
            (std::filesystem::path(folder) / SoundSynth::EFFECTS_CACHE_FILE).string(), mayWrite,
            [] { return Warmup::Pending() == 0; }, fingerprint,
            LoopCache::Wording{"Sound", "an effects file", "the effects are synthesized",
                               "was made by another build of the game", "effects file"});
    }

    // Whether the file holds the effects for this build (looked at once, the first time).
    bool Good() {
        file->WaitLooked();
        return file->Streaming();
    }

    // The samples of clip `id` read from the file; false (nothing synthesized) when the file does
    // not hold them intact.
    bool Read(int id, std::vector<float>& samples) {
        const int slot = SlotOf(id);
        if (slot < 0 || !Good()) return false;
        const int64_t length = LengthOf(id);
        samples.assign(size_t(length), 0.0f);
        std::vector<float> last;
        for (int64_t done = 0; done < length; done += KEPT_BLOCK) {
            const int64_t left = length - done;
            float* into = samples.data() + done;
            if (left < KEPT_BLOCK) {
                last.resize(KEPT_BLOCK);
                into = last.data();
            }
            if (!file->FromFile(into, KEPT_BLOCK, first[size_t(slot)] + done)) return false;
            if (left < KEPT_BLOCK) std::copy(last.begin(), last.begin() + left, samples.begin() + done);
        }
        return true;
    }

private:
    // The kept clips one after another, as the file holds them: from the clip made in this run
    // when it has its samples, otherwise synthesized (one clip at a time is held for this).
    void Live(float* out, int count, int64_t position) {
        std::lock_guard lock(mutex);
        while (count > 0) {
            const auto next = std::upper_bound(first.begin(), first.end(), position);
            const size_t slot = size_t(next - first.begin()) - 1;
            if (next == first.end() || slot >= KEPT.size()) {
                std::fill(out, out + count, 0.0f);
                return;
            }
            const int64_t offset = position - first[slot];
            const int n = int(std::min<int64_t>(count, *next - position));
            const std::vector<float>* samples = nullptr;
            std::shared_ptr<AudioClip> clip;
            {
                MadeClips& made = TheMadeClips();
                std::lock_guard madeLock(made.mutex);
                clip = made.clips[slot].lock();
            }
            if (clip && clip->Prepared()) {
                samples = &clip->Samples();
            } else {
                if (heldSlot != slot) {
                    held = Synthesize(KEPT[slot]);
                    heldSlot = slot;
                }
                samples = &held;
            }
            for (int i = 0; i < n; ++i)
                out[i] = offset + i < int64_t(samples->size()) ? (*samples)[size_t(offset + i)] : 0.0f;
            out += n;
            count -= n;
            position += n;
        }
        // The file is made from the front to the back: a clip passed is not needed again.
        if (position >= first[KEPT.size()]) {
            held = {};
            heldSlot = KEPT.size();
        }
    }

    std::array<int64_t, KEPT.size() + 1> first{};
    std::mutex mutex;
    std::vector<float> held;
    size_t heldSlot = KEPT.size();
    std::unique_ptr<LoopCache> file;
};

// Where the effects are kept: set by the window run once the store has the data folder.
struct EffectsFolder {
    std::mutex mutex;
    std::string folder, build;
    bool mayWrite = false;
    std::shared_ptr<KeptEffects> kept;
};
EffectsFolder& TheEffectsFolder() {
    static EffectsFolder where;
    return where;
}

std::shared_ptr<KeptEffects> TheKeptEffects() {
    EffectsFolder& where = TheEffectsFolder();
    std::lock_guard lock(where.mutex);
    if (!where.kept && !where.folder.empty() && !where.build.empty())
        where.kept = std::make_shared<KeptEffects>(where.folder, where.mayWrite, where.build);
    return where.kept;
}

// A clip synthesized on first use, queued for the warm-up worker (unless `ahead` is false) so that
// it is usually ready long before it first plays. A clip the effects file keeps is read from it
// instead when it first plays, and made ahead only when the file does not hold it.
std::shared_ptr<AudioClip> MadeOnFirstUse(const char* name, int id, bool ahead = true) {
    auto clip = AudioClip::FromMaker(name, [id] {
        std::vector<float> samples;
        if (auto kept = TheKeptEffects(); kept && kept->Read(id, samples)) return samples;
        return Synthesize(id);
    });
    if (const int slot = SlotOf(id); slot >= 0) {
        MadeClips& made = TheMadeClips();
        std::lock_guard lock(made.mutex);
        made.clips[size_t(slot)] = clip;
    }
    if (ahead)
        Warmup::Add([weak = std::weak_ptr<AudioClip>(clip)] {
            auto c = weak.lock();
            if (!c) return;
            if (auto kept = TheKeptEffects(); kept && kept->Good()) return;
            c->Prepare();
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
    std::string build;
};

std::atomic<int> musicComposed{0};

// The main music, composed the first time a sample of it is synthesized: a start that reads the
// whole loop from its file never composes it (its score and voices are about 0.4 MB).
class LazyTrack {
public:
    void Render(float* out, int count, int64_t position) {
        std::call_once(composed, [this] {
            track = std::make_unique<const MusicTrack>();
            musicComposed.fetch_add(1, std::memory_order_relaxed);
        });
        track->Render(out, count, position);
    }

private:
    std::once_flag composed;
    std::unique_ptr<const MusicTrack> track;
};
MusicFolder& TheMusicFolder() {
    static MusicFolder where;
    return where;
}

}  // namespace

void SoundSynth::KeepMusicIn(const std::string& folder, bool mayWrite, const std::string& build) {
    MusicFolder& where = TheMusicFolder();
    std::lock_guard lock(where.mutex);
    where.folder = folder;
    where.mayWrite = mayWrite;
    where.build = build;
}

void SoundSynth::KeepEffectsIn(const std::string& folder, bool mayWrite, const std::string& build) {
    EffectsFolder& where = TheEffectsFolder();
    std::shared_ptr<KeptEffects> old;
    std::lock_guard lock(where.mutex);
    if (where.folder == folder && where.mayWrite == mayWrite && where.build == build) return;
    old = std::move(where.kept);
    where.folder = folder;
    where.mayWrite = mayWrite;
    where.build = build;
}

int SoundSynth::MusicComposed() {
    return musicComposed.load(std::memory_order_relaxed);
}

int SoundSynth::EffectsSynthesized() {
    return synthesized.load(std::memory_order_relaxed);
}

std::shared_ptr<AudioClip> SoundSynth::MakeButtonClick() {
    return MadeOnFirstUse("Click", -1);
}

std::shared_ptr<AudioClip> SoundSynth::MakeEffect(int index) {
    if (index < 0 || index >= EFFECT_COUNT) {
        Log::Warn("SoundSynth", "there is no effect ", index, "; using a silent clip");
        return AudioClip::FromSamples("Silence", std::vector<float>(AudioClip::SAMPLE_RATE / 100, 0.0f));
    }
    // A few milliseconds of synthesis each, too many to spend before the first frame.
    return MadeOnFirstUse(EFFECT_NAMES[index], index, PlayedToday(index));
}

std::shared_ptr<AudioClip> SoundSynth::MakeMainMusic() {
    // Setting the music up (cheap: nothing is read or composed) waits for the warm-up worker, or
    // for the first time the music plays, whichever comes first. It plays from blocks made ahead
    // on a thread of its own, so the sound device's thread only copies samples; the blocks are
    // read from the loop's file in the data folder once it is there (made once, after the game's
    // own background work), and synthesized until then. Nothing is read, composed or started
    // until the music is first heard: its voice waits for its first block (a fraction of a
    // millisecond from the file), so a player who keeps the music off, or has no sound device,
    // pays nothing for it.
    auto clip = AudioClip::FromGeneratorMaker("MainMusic", MUSIC_LENGTH_SAMPLES, [] {
        std::string folder, build;
        bool mayWrite = false;
        {
            MusicFolder& where = TheMusicFolder();
            std::lock_guard lock(where.mutex);
            folder = where.folder;
            mayWrite = where.mayWrite;
            build = where.build;
        }
        auto track = std::make_shared<LazyTrack>();
        RenderAhead::Generator blocks = [track](float* out, int count, int64_t position) {
            track->Render(out, count, position);
        };
        std::shared_ptr<LoopCache> known;  // the file, when known by the build
        if (!folder.empty()) {
            // This build's file, by the build's key and the loop's length; or, without a key, by
            // stretches of the loop itself.
            std::optional<uint64_t> fingerprint;
            if (!build.empty()) {
                const int64_t length = MUSIC_LENGTH_SAMPLES;
                fingerprint = FileChecksum::Of(&length, sizeof length, FileChecksum::Of(build.data(), build.size()));
            }
            auto kept = std::make_shared<LoopCache>(
                blocks, MUSIC_LENGTH_SAMPLES, RenderAhead::BLOCK_SAMPLES,
                (std::filesystem::path(folder) / MUSIC_CACHE_FILE).string(), mayWrite,
                [] { return Warmup::Pending() == 0; }, fingerprint,
                LoopCache::Wording{.other = fingerprint ? "was made by another build of the game" : "holds another track"});
            if (fingerprint) known = kept;
            blocks = [kept](float* out, int count, int64_t position) { kept->Render(out, count, position); };
        }
        // With the build's file known, the first block waits for the look at it, so that it is
        // read from the file rather than composed just to play the first moment.
        auto ahead = std::make_shared<RenderAhead>(blocks, MUSIC_LENGTH_SAMPLES, RenderAhead::BLOCK_SAMPLES,
                                                   RenderAhead::BLOCKS, [known] {
                                                       if (known) known->WaitLooked();
                                                   });
        return AudioClip::Generated{
            [ahead](float* out, int count, int64_t position) { ahead->Render(out, count, position); },
            [ahead](int64_t position) { return ahead->ReadyAt(position); }};
    });
    Warmup::Add([weak = std::weak_ptr<AudioClip>(clip)] {
        if (auto c = weak.lock()) c->Prepare();
    });
    return clip;
}
