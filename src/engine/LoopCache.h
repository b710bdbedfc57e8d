#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

// A generated loop (the music) kept whole in a file of the data folder, so that playing it costs
// reading it instead of synthesizing it. The loop is a pure function of the position; the file
// holds exactly the samples the generator gives, in blocks that each carry a checksum, under a
// header with the file's version, the loop's length and a fingerprint of the loop (short stretches
// of it rendered live at every start). Until a good file is there, and whenever the file is not
// what it claims (of another track, cut short, damaged, changed on the disk), every sample is
// synthesized live, as it always was; a file that fails is said once on stderr and made again.
//
// The file is made once, by a thread of its own at the lowest priority, block by block straight
// into a temporary file renamed over the old one (never whole in memory), and only when `mayWrite`
// (the copy of the game that holds the data folder's lock) and `mayBegin` says the game's own
// background work is done. Samples are read with plain reads, one block at a time, so the file
// lives in the system's file cache rather than in the game's memory. Nothing starts before the
// first samples are asked for. Without threads (the web build) it only ever synthesizes.
//
// The same file keeps other generated samples too (the game's effects, one after another): a
// keeper given its fingerprint renders no probes, and one read only through FromFile never
// synthesizes what it is asked for.
// How a LoopCache names what it keeps in what it says on stderr.
struct LoopCacheWording {
    std::string tag = "Music";
    std::string kind = "a music file";
    std::string meanwhile = "the music is synthesized as it plays";
    std::string other = "holds another track";
    std::string thread = "music file";
};

class LoopCache {
public:
    // Fills `out` with `count` samples from `position` (0 <= position, position + count <= length).
    using Generator = std::function<void(float* out, int count, int64_t position)>;

    using Wording = LoopCacheWording;

    // `live` must be safe to call from two threads at once. Blocks are `blockSamples` long (the
    // last one may be shorter): a request for exactly one block is served from the file. With a
    // `fingerprint` the header carries that instead of stretches of the loop rendered live.
    LoopCache(Generator live, int64_t lengthSamples, int blockSamples, std::string path, bool mayWrite,
              std::function<bool()> mayBegin = {}, std::optional<uint64_t> fingerprint = {},
              Wording wording = {});
    ~LoopCache();
    LoopCache(const LoopCache&) = delete;
    LoopCache& operator=(const LoopCache&) = delete;

    // Writes `count` samples from `position`: from the file when the request is one whole block
    // and the file holds it intact, otherwise live. Safe from any thread.
    void Render(float* out, int count, int64_t position);
    // Reads one whole block from the file into `out`, as Render does, but never synthesizes it:
    // false when there is no good file (yet) or the block fails its check (said, and made again).
    bool FromFile(float* out, int count, int64_t position);
    // Starts the keeper (Render and FromFile do on their first call), and waits until it has
    // looked at the file there is: after it, Streaming() says whether blocks come from the file.
    void WaitLooked();

    // Whether blocks come from the file now, how many samples did, and how many files were made.
    bool Streaming() const;
    int64_t SamplesFromFile() const { return fromFile.load(std::memory_order_relaxed); }
    int FilesMade() const { return made.load(std::memory_order_relaxed); }
    // Waits until the keeper has nothing left to do: the file is read, made, or given up (tests).
    void WaitSettled();

    // The fingerprint the header carries for a loop: its length and stretches of it.
    static uint64_t Fingerprint(const Generator& live, int64_t lengthSamples);

private:
    struct File;

    void Keep();
    // Starts the keeper, once (with `mutex` held).
    void Begin();
    // Reads and checks the header of the file at `path`; null with `problem` said when it is not
    // a good copy of this loop (`problem` stays empty when there is simply no file).
    std::shared_ptr<const File> Open(uint64_t fingerprint, std::string& problem) const;
    // Renders the loop into a new file at `path`; false with `problem` when it cannot (or stops).
    bool Make(uint64_t fingerprint, std::string& problem);
    bool ReadBlock(const File& file, int64_t block, float* out, int count);
    void Drop(const std::string& problem);

    Generator live;
    const int64_t length;
    const int blockSamples;
    const std::string path;
    [[maybe_unused]] const bool mayWrite;  // (a build without files writes none)
    std::function<bool()> mayBegin;
    const std::optional<uint64_t> givenFingerprint;
    const Wording wording;

    mutable std::mutex mutex;
    std::condition_variable wake;
    std::shared_ptr<const File> file;  // the good file, while there is one
    bool stop = false;
    bool started = false;
    bool looked = false;   // the keeper's first look at the file is over
    bool settled = false;  // the keeper is waiting with nothing to do
    bool remake = false;   // a block failed: the file is made again
    [[maybe_unused]] int makes = 0;  // files made or begun in this run
    std::thread keeper;
    std::atomic<int64_t> fromFile{0};
    std::atomic<int> made{0};
};
