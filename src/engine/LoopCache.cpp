/*
 * Serves blocks of a generated sample loop from a checksummed file, and falls back on the
 * generator whenever the file cannot supply them. The first request starts a keeper thread, which
 * opens and checks the file, makes it if allowed, then sleeps until a block fails or the object
 * goes away. Readers copy the shared `file` pointer under `mutex` and read outside it, so disk
 * work holds nobody up. A failed block makes Drop withdraw the file and wake the keeper. Open and
 * Make must agree on the header's layout to the byte.
 */
#include "engine/LoopCache.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "engine/DurableFile.h"
#include "engine/FileChecksum.h"
#include "engine/Log.h"

#if !defined(__EMSCRIPTEN__)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__linux__)
#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#endif
#define LOOP_CACHE_FILES 1
#endif

#ifdef LOOP_CACHE_FILES
namespace {

// The file: MAGIC, then (little-endian) the version, the block length, the number of blocks,
// a zero, the loop's length in samples and its fingerprint, one checksum per block, the checksum
// of everything before it; then every sample as a 32-bit float.
constexpr char MAGIC[8] = {'B', 'W', 'L', 'O', 'O', 'P', '\r', '\n'};
constexpr uint32_t VERSION = 1;
// 40 bytes: the magic, four 32-bit fields, then the length and the fingerprint. The block
// checksums start right after.
constexpr size_t FIXED_HEADER = 8 + 4 * 4 + 8 + 8;
// The samples are the floats as the processor holds them: a little-endian one.
constexpr bool SAMPLES_AS_STORED = std::endian::native == std::endian::little;


void PutLE(std::vector<uint8_t>& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

uint64_t GetLE(const uint8_t* in, int bytes) {
    uint64_t value = 0;
    // Widened to 64 bits before the shift, since shifting an int by 32 or more is undefined.
    for (int i = 0; i < bytes; ++i) value |= uint64_t(in[i]) << (8 * i);
    return value;
}

std::string Quoted(const std::string& path) {
    return "\"" + path + "\"";
}

}  // namespace
#endif

// Owns the open descriptor. It is held through shared_ptr, so when Drop lets go of it, a reader in
// the middle of a block keeps the descriptor open until it is done.
struct LoopCache::File {
#ifdef LOOP_CACHE_FILES
    ~File() {
        if (fd >= 0) ::close(fd);
    }
#endif
    int fd = -1;
    uint64_t dataOffset = 0;
    std::vector<uint64_t> sums;
};

// Starts no thread. The length is held at 0 or more and the block at 1 or more, so the divisions
// by `blockSamples` elsewhere cannot divide by zero.
LoopCache::LoopCache(Generator live_, int64_t lengthSamples, int blockSamples_, std::string path_, bool mayWrite_,
                     std::function<bool()> mayBegin_, std::optional<uint64_t> fingerprint, Wording wording_)
    : live(std::move(live_)), length(std::max<int64_t>(lengthSamples, 0)), blockSamples(std::max(blockSamples_, 1)),
      path(std::move(path_)), mayWrite(mayWrite_), mayBegin(std::move(mayBegin_)), givenFingerprint(fingerprint),
      wording(std::move(wording_)) {}

LoopCache::~LoopCache() {
    {
        // Set under the mutex, so that the keeper cannot miss it between testing `stop` and going
        // to sleep. A Make under way looks at it before each block, so the join does not wait for
        // the whole loop to be rendered.
        std::lock_guard lock(mutex);
        stop = true;
    }
    wake.notify_all();
    if (keeper.joinable()) keeper.join();
}

bool LoopCache::Streaming() const {
    std::lock_guard lock(mutex);
    return file != nullptr;
}

uint64_t LoopCache::Fingerprint(const Generator& live, int64_t lengthSamples) {
    // A short stretch in every 512th of the loop, at a place in it that differs from one to the
    // next, so that a change anywhere in the score (a note, a part's sound) is almost surely seen.
    constexpr int PROBES = 512;
    constexpr int PROBE = 16;
    // The length seeds the hash, so loops that differ only in length get different fingerprints.
    uint64_t hash = FileChecksum::Of(&lengthSamples, sizeof lengthSamples);
    if (lengthSamples <= 0 || !live) return hash;
    float samples[PROBE];
    for (int i = 0; i < PROBES; ++i) {
        const int64_t from = int64_t(i) * lengthSamples / PROBES;
        const int64_t span = int64_t(i + 1) * lengthSamples / PROBES - from;
        const int64_t room = std::max<int64_t>(span - PROBE, 1);
        // With 512000 samples each stretch is 1000 long and `room` is 984; for i = 1 the product
        // leaves 313, so the probe reads 16 samples from 1313. In a loop shorter than 512 samples
        // `room` is 1 and each probe starts at `from`.
        const int64_t at = from + int64_t((uint64_t(i) * 2654435761ull) % uint64_t(room));
        const int count = int(std::min<int64_t>(PROBE, lengthSamples - at));
        if (count <= 0) continue;
        live(samples, count, at);
        hash = FileChecksum::Of(samples, sizeof(float) * size_t(count), hash);
    }
    return hash;
}

void LoopCache::Begin() {
#ifdef LOOP_CACHE_FILES
    if (!started && !path.empty() && SAMPLES_AS_STORED) {
        // Set before the thread is tried, so a failed start is not tried again at every block. The
        // waits test `keeper.joinable()` for this case, or they would never return.
        started = true;
        try {
            keeper = std::thread([this] { Keep(); });
        } catch (const std::system_error&) {
            // No thread to spare: everything is synthesized as it plays, as it always was.
        }
    }
#endif
}

bool LoopCache::FromFile(float* out, int count, int64_t position) {
    if (out == nullptr || count <= 0) return false;
    std::shared_ptr<const File> good;
#ifdef LOOP_CACHE_FILES
    // With blocks of 1024 and a loop of 2500 samples, position 2048 must ask for exactly 452. Any
    // other request is refused, because a checksum covers a whole block and could not vouch for a
    // part of one.
    const bool wholeBlock = position >= 0 && position % blockSamples == 0 &&
                            count == std::min<int64_t>(blockSamples, length - position);
    {
        std::lock_guard lock(mutex);
        Begin();
        // The copied pointer keeps the file open after the lock is released. ReadBlock must run
        // without the lock, since it may call Drop, which takes it.
        if (wholeBlock) good = file;
    }
#endif
    if (!good || !ReadBlock(*good, position / blockSamples, out, count)) return false;
    fromFile.fetch_add(count, std::memory_order_relaxed);
    return true;
}

void LoopCache::Render(float* out, int count, int64_t position) {
    if (out == nullptr || count <= 0) return;
    // A failed read may have left part of a block in `out`; the generator writes all of it again.
    if (!FromFile(out, count, position)) live(out, count, position);
}

void LoopCache::WaitLooked() {
    std::unique_lock lock(mutex);
    Begin();
    // Returns at once if no keeper could be started, for instance with an empty path.
    wake.wait(lock, [&] { return !started || !keeper.joinable() || looked || stop; });
}

// Does not start the keeper: before the first request there is nothing to wait for and it returns
// at once.
void LoopCache::WaitSettled() {
    std::unique_lock lock(mutex);
    wake.wait(lock, [&] { return !started || !keeper.joinable() || (settled && !remake) || stop; });
}

#ifdef LOOP_CACHE_FILES

bool LoopCache::ReadBlock(const File& f, int64_t block, float* out, int count) {
    const size_t bytes = sizeof(float) * size_t(count);
    const auto offset = off_t(f.dataOffset + uint64_t(block) * uint64_t(blockSamples) * sizeof(float));
    size_t got = 0;
    while (got < bytes) {
        // pread takes its own offset and moves no shared file position, so several threads can
        // read through one descriptor. A short read goes round again for the rest.
        const ssize_t n = ::pread(f.fd, reinterpret_cast<char*>(out) + got, bytes - got, offset + off_t(got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += size_t(n);
    }
    // The checksum is taken at every read, not just when the file is opened, so damage that comes
    // later is caught before the samples are used.
    if (got == bytes && size_t(block) < f.sums.size() && FileChecksum::Of(out, bytes) == f.sums[size_t(block)])
        return true;
    Drop(got == bytes ? "has a damaged block (it fails its checksum)" : "was cut short while it played");
    return false;
}

void LoopCache::Drop(const std::string& problem) {
    bool said = false;
    {
        std::lock_guard lock(mutex);
        // When several readers fail at once, the first one withdraws the file and the rest find it
        // gone, so the warning is given once.
        if (file) {
            file.reset();
            said = true;
            remake = mayWrite && makes < 2;
            // Cleared here rather than left to the keeper, so WaitSettled cannot return before the
            // keeper has woken.
            if (remake) settled = false;
        }
    }
    if (!said) return;
    Log::Warn(wording.tag, Quoted(path), " ", problem, "; ", wording.meanwhile,
              mayWrite ? " and the file is made again" : "");
    wake.notify_all();
}

std::shared_ptr<const LoopCache::File> LoopCache::Open(uint64_t fingerprint, std::string& problem) const {
    problem.clear();
    // O_NONBLOCK keeps the open from hanging on a named pipe with no writer; the regular-file test
    // below then refuses it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno != ENOENT) problem = std::string("cannot be read (") + std::strerror(errno) + ")";
        return nullptr;
    }
    auto f = std::make_shared<File>();
    // The descriptor has its owner before the checks, so every early return closes it.
    f->fd = fd;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        problem = "is not a regular file";
        return nullptr;
    }
    // Rounded up for a short last block: 2500 samples in blocks of 1024 make (2500 + 1023) / 1024
    // = 3 blocks. The header is then 40 + 24 + 8 = 72 bytes and the whole file 72 + 10000.
    const int64_t blocks = (length + blockSamples - 1) / blockSamples;
    const uint64_t headerBytes = FIXED_HEADER + 8 * uint64_t(blocks) + 8;
    // Sized from the loop that is wanted, not from numbers in the file, so a damaged count cannot
    // ask for memory.
    std::vector<uint8_t> header(headerBytes);
    const ssize_t n = ::pread(fd, header.data(), header.size(), 0);
    if (n < 0 || uint64_t(n) < FIXED_HEADER || std::memcmp(header.data(), MAGIC, sizeof MAGIC) != 0) {
        problem = "is not " + wording.kind + " of this game";
        return nullptr;
    }
    const uint8_t* h = header.data() + sizeof MAGIC;
    if (GetLE(h, 4) != VERSION) {
        problem = "is of another version of the file";
        return nullptr;
    }
    // Compared before the header's checksum: a loop with another number of blocks has that
    // checksum elsewhere, and would be reported as damaged instead of as another loop.
    if (GetLE(h + 4, 4) != uint64_t(blockSamples) || GetLE(h + 8, 4) != uint64_t(blocks) ||
        GetLE(h + 16, 8) != uint64_t(length) || GetLE(h + 24, 8) != fingerprint) {
        problem = wording.other;
        return nullptr;
    }
    if (uint64_t(n) != headerBytes ||
        GetLE(header.data() + headerBytes - 8, 8) != FileChecksum::Of(header.data(), headerBytes - 8)) {
        problem = "has a damaged header";
        return nullptr;
    }
    if (uint64_t(st.st_size) != headerBytes + sizeof(float) * uint64_t(length)) {
        problem = "is cut short or overlong";
        return nullptr;
    }
    f->dataOffset = headerBytes;
    f->sums.resize(size_t(blocks));
    for (int64_t b = 0; b < blocks; ++b) f->sums[size_t(b)] = GetLE(header.data() + FIXED_HEADER + 8 * b, 8);
    return f;
}

bool LoopCache::Make(uint64_t fingerprint, std::string& problem) {
    namespace fs = std::filesystem;
    const fs::path target(path);
    const std::string folder = target.parent_path().string();
    // A file begun by an earlier run that stopped (a crash, a power cut) is of no use: only the
    // copy of the game that holds the folder makes the file, so no other is writing it now.
    std::error_code ec;
    // For a target "loop.bin" this matches "loop.bin.7.tmp" but not "loop.bin" itself, nor
    // "loop.bin.tmp", which has nothing between the two parts.
    const std::string prefix = target.filename().string() + ".";
    for (const auto& entry : fs::directory_iterator(folder.empty() ? fs::path(".") : fs::path(folder), ec)) {
        const std::string name = entry.path().filename().string();
        if (name.size() > prefix.size() + 4 && name.compare(0, prefix.size(), prefix) == 0 &&
            name.compare(name.size() - 4, 4, ".tmp") == 0)
            fs::remove(entry.path(), ec);
    }
    const std::string temporary = DurableFile::TemporaryPath(path);
    // O_EXCL makes the open fail if the name is already taken, rather than write into a file that
    // is there.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        problem = std::string("cannot be written (") + std::strerror(errno) + ")";
        return false;
    }
    // Callers build `why` from errno before the call, so the close and unlink here cannot change
    // the reason given. Use it only while `fd` is open.
    const auto fail = [&](const std::string& why) {
        ::close(fd);
        ::unlink(temporary.c_str());
        problem = why;
        return false;
    };
    const auto writeAll = [fd](const void* data, size_t size) {
        const auto* bytes = static_cast<const char*>(data);
        while (size > 0) {
            const ssize_t n = ::write(fd, bytes, size);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            bytes += n;
            size -= size_t(n);
        }
        return true;
    };
    const int64_t blocks = (length + blockSamples - 1) / blockSamples;
    std::vector<uint8_t> header;
    header.insert(header.end(), MAGIC, MAGIC + sizeof MAGIC);
    PutLE(header, VERSION, 4);
    PutLE(header, uint64_t(blockSamples), 4);
    PutLE(header, uint64_t(blocks), 4);
    PutLE(header, 0, 4);
    PutLE(header, uint64_t(length), 8);
    PutLE(header, fingerprint, 8);
    const size_t sumsAt = header.size();
    header.resize(header.size() + 8 * size_t(blocks) + 8, 0);
    // The header goes first as a placeholder and is written again once every block's sum is known.
    if (!writeAll(header.data(), header.size())) return fail(std::string("cannot be written (") + std::strerror(errno) + ")");
    std::vector<float> block(static_cast<size_t>(blockSamples));
    for (int64_t b = 0; b < blocks; ++b) {
        {
            std::lock_guard lock(mutex);
            // An empty reason marks a stop rather than a failure, and Keep then logs nothing.
            if (stop) return fail("");
        }
        const int64_t start = b * blockSamples;
        const int n = int(std::min<int64_t>(blockSamples, length - start));
        // Runs without the lock, so a player may be calling the generator at the same moment.
        live(block.data(), n, start);
        const uint64_t sum = FileChecksum::Of(block.data(), sizeof(float) * size_t(n));
        // Block 2's sum goes to bytes 56 to 63 (40 + 8 * 2), where Open looks for it.
        for (int i = 0; i < 8; ++i) header[sumsAt + 8 * size_t(b) + size_t(i)] = uint8_t(sum >> (8 * i));
        if (!writeAll(block.data(), sizeof(float) * size_t(n)))
            return fail(std::string("cannot be written (") + std::strerror(errno) + ")");
    }
    // Taken once all the sums are in, over everything but its own 8 bytes, the same range Open
    // checks.
    const uint64_t headerSum = FileChecksum::Of(header.data(), header.size() - 8);
    for (int i = 0; i < 8; ++i) header[header.size() - 8 + size_t(i)] = uint8_t(headerSum >> (8 * i));
    // pwrite goes back to the start while the write position stands at the end. The fsync comes
    // before the rename, so that a power cut cannot leave the final name on a file whose samples
    // never reached the disk.
    if (::pwrite(fd, header.data(), header.size(), 0) != ssize_t(header.size()) || ::fsync(fd) != 0)
        return fail(std::string("cannot be written (") + std::strerror(errno) + ")");
    // close can still report a failed write. `fail` is not used from here on, as it would close
    // the descriptor a second time, and another thread may have been given that number by then.
    if (::close(fd) != 0) {
        ::unlink(temporary.c_str());
        problem = std::string("cannot be written (") + std::strerror(errno) + ")";
        return false;
    }
    // Replaces the old file in one step; a reader that still has the old one open goes on reading
    // it.
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        problem = std::string("cannot be written (") + std::strerror(errno) + ")";
        ::unlink(temporary.c_str());
        return false;
    }
    DurableFile::SyncFolder(folder.empty() ? "." : folder);
    return true;
}

void LoopCache::Keep() {
#if defined(__linux__)
    // Behind everything else the game does: this is work for when the machine has nothing to do.
    setpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)), 19);
    // Linux allows a thread name 15 characters and a closing zero; a longer one would be refused,
    // not shortened.
    pthread_setname_np(pthread_self(), wording.thread.substr(0, 15).c_str());
#endif
    // Worked out before the lock is taken, so the probes do not hold up players.
    const uint64_t fingerprint = givenFingerprint ? *givenFingerprint : Fingerprint(live, length);
    std::unique_lock lock(mutex);
    // The first pass reads the file there is; a pass after a block failed makes it again at once.
    bool first = true;
    while (!stop) {
        lock.unlock();
        std::string problem;
        std::shared_ptr<const File> opened;
        if (first) {
            opened = Open(fingerprint, problem);
            if (!opened && !problem.empty())
                Log::Warn(wording.tag, Quoted(path), " ", problem, "; ", wording.meanwhile,
                          mayWrite ? " and the file is made again" : "");
        }
        lock.lock();
        if (first) {
            // Blocks may come from a good file from now on; until a file is made, none do.
            file = opened;
            // Announced before any making starts, so WaitLooked does not wait for a whole loop to
            // be rendered.
            looked = true;
            wake.notify_all();
        }
        first = false;
        // Two tries a run at most, failed ones included, so a bad disk does not keep the keeper
        // writing for ever.
        if (!opened && mayWrite && makes < 2) {
            // The file is made only once the game's own background work is done.
            while (!stop && mayBegin && !mayBegin()) wake.wait_for(lock, std::chrono::milliseconds(250));
            if (stop) break;
            ++makes;
            lock.unlock();
            if (Make(fingerprint, problem)) {
                made.fetch_add(1, std::memory_order_relaxed);
                // The new file passes the same checks as an old one before any block comes from
                // it.
                opened = Open(fingerprint, problem);
            }
            if (!opened && !problem.empty()) Log::Warn(wording.tag, Quoted(path), " ", problem, "; ", wording.meanwhile);
            lock.lock();
        }
        if (stop) break;
        // Null when there is no good file, and then every block is synthesized.
        file = opened;
        remake = false;
        settled = true;
        wake.notify_all();
        // After Drop sets `remake` the loop runs again with `first` false, so it skips the look at
        // the bad file and goes straight to making a new one.
        wake.wait(lock, [&] { return stop || remake; });
        settled = false;
    }
    // Lets go of anyone still in WaitLooked or WaitSettled when the keeper ends.
    settled = true;
    looked = true;
    wake.notify_all();
}

#else

// Without files Begin starts no thread and `file` stays null, so FromFile returns false before it
// gets to ReadBlock and Render always synthesizes.
bool LoopCache::ReadBlock(const File&, int64_t, float*, int) { return false; }
void LoopCache::Drop(const std::string&) {}
std::shared_ptr<const LoopCache::File> LoopCache::Open(uint64_t, std::string&) const { return nullptr; }
bool LoopCache::Make(uint64_t, std::string&) { return false; }
void LoopCache::Keep() {}

#endif
