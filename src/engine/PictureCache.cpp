#include "engine/PictureCache.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>

#include "engine/DurableFile.h"
#include "engine/FileChecksum.h"
#include "engine/Log.h"
#include "engine/Texture.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* FILE_NAME = "pictures.cache";
constexpr char MAGIC[8] = {'B', 'W', 'P', 'I', 'C', 'S', '0', '2'};
// Bounds a file must keep to be read at all; ours stay far below them.
constexpr uint32_t MAX_PICTURES = 1024;
constexpr uint32_t MAX_NAME = 256;
constexpr uint32_t MAX_SIDE = 4096;
constexpr uint64_t MAX_FILE = 64u << 20;

// A picture in the file read at the start: where its pixels are.
struct Picture {
    uint32_t width = 0, height = 0;
    size_t offset = 0;
};

struct State {
    std::mutex mutex;
    std::string folder, key;
    // The file, open until the first frame is shown: each picture is read from it when taken, into
    // the picture itself (never the whole file in memory beside the pictures made from it).
    std::ifstream file;
    std::map<std::string, Picture> pictures;
    std::set<std::string> served;  // taken from the cache this run
    std::vector<PictureCache::Made> made;  // made by the drawing side for the first frame
    bool shown = false;                    // the first frame is on screen
};

State& TheState() {
    static State state;
    return state;
}


// Writes the file's fields in order, summing them as they go in the checksum's eight-byte steps.
class Writer {
public:
    explicit Writer(std::ofstream& out_) : out(out_) {}
    void Bytes(const void* data, size_t n) {
        const auto* bytes = static_cast<const uint8_t*>(data);
        out.write(reinterpret_cast<const char*>(bytes), std::streamsize(n));
        size_t used = 0;
        if (carried > 0) {
            used = std::min(n, 8 - carried);
            std::memcpy(carry + carried, bytes, used);
            carried += used;
            if (carried < 8) return;
            sum = FileChecksum::Of(carry, 8, sum);
            carried = 0;
        }
        const size_t whole = (n - used) / 8 * 8;
        sum = FileChecksum::Of(bytes + used, whole, sum);
        carried = n - used - whole;
        std::memcpy(carry, bytes + used + whole, carried);
    }
    void U32(uint32_t v) {
        const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
        Bytes(b, 4);
    }
    void Finish() {
        sum = FileChecksum::Of(carry, carried, sum);
        uint8_t b[8];
        for (int i = 0; i < 8; ++i) b[i] = uint8_t(sum >> (8 * i));
        out.write(reinterpret_cast<const char*>(b), 8);
    }

private:
    std::ofstream& out;
    uint64_t sum = FileChecksum::START;
    uint8_t carry[8] = {};
    size_t carried = 0;
};

// Reads the file's fields in order from the file itself, from `from` up to `end`; any read past
// the end (or that the file cannot give) marks the whole file bad. Pixels are only stepped over.
class Reader {
public:
    Reader(std::ifstream& in_, size_t from, size_t end_) : in(in_), at(from), end(end_) {}
    bool Bytes(void* out, size_t n) {
        if (!ok || n > end - at) return ok = false;
        // Fields that follow one another are read on from where the last one ended.
        if (n > 0 && ((at != next && !in.seekg(std::streamoff(at))) || !in.read(static_cast<char*>(out), std::streamsize(n)))) {
            in.clear();
            return ok = false;
        }
        at += n;
        next = at;
        return true;
    }
    bool Skip(size_t n) {
        if (!ok || n > end - at) return ok = false;
        at += n;
        return true;
    }
    uint32_t U32() {
        uint8_t b[4] = {};
        if (!Bytes(b, 4)) return 0;
        return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    }
    bool Ok() const { return ok; }
    size_t At() const { return at; }

private:
    std::ifstream& in;
    size_t at;
    size_t end;
    size_t next = SIZE_MAX;  // where the file stands after the last read
    bool ok = true;
};

// The checksum of the file's first `size` bytes, read a piece at a time (in the checksum's
// eight-byte steps), so that the file is never whole in memory; false when it cannot be read.
bool SumOf(std::ifstream& in, size_t size, uint64_t& sum) {
    std::vector<uint8_t> piece(size_t(64) << 10);
    sum = FileChecksum::START;
    if (!in.seekg(0)) return false;
    for (size_t done = 0; done < size;) {
        const size_t n = std::min(piece.size(), size - done);
        if (!in.read(reinterpret_cast<char*>(piece.data()), std::streamsize(n))) return false;
        sum = FileChecksum::Of(piece.data(), n, sum);
        done += n;
    }
    return true;
}

// Parses a whole cache file of `size` bytes; false with `problem` when it is damaged, true with
// `sameBuild` false when it is sound but from another build. The pixels stay in the file.
bool Parse(std::ifstream& file, size_t size, const std::string& key, std::map<std::string, Picture>& out,
           bool& sameBuild, std::string& problem) {
    sameBuild = false;
    char magic[sizeof(MAGIC)] = {};
    if (size < sizeof(MAGIC) + 8 || !file.seekg(0) || !file.read(magic, sizeof magic) ||
        std::memcmp(magic, MAGIC, sizeof(MAGIC)) != 0) {
        file.clear();
        problem = "it is not a picture cache of this game";
        return false;
    }
    const size_t body = size - 8;
    uint8_t last[8] = {};
    uint64_t stored = 0, sum = 0;
    if (!file.seekg(std::streamoff(body)) || !file.read(reinterpret_cast<char*>(last), 8) || !SumOf(file, body, sum)) {
        file.clear();
        problem = "it cannot be read to its end";
        return false;
    }
    for (int i = 7; i >= 0; --i) stored = stored << 8 | last[i];
    if (stored != sum) {
        problem = "its checksum does not match";
        return false;
    }
    Reader in(file, sizeof(MAGIC), body);
    const uint32_t keyLength = in.U32();
    if (keyLength > MAX_NAME) {
        problem = "its build key is too long";
        return false;
    }
    std::string fileKey(keyLength, '\0');
    in.Bytes(fileKey.data(), keyLength);
    if (!in.Ok()) {
        problem = "it is cut short";
        return false;
    }
    if (fileKey != key) return true;
    const uint32_t count = in.U32();
    if (count > MAX_PICTURES) {
        problem = "it claims too many pictures";
        return false;
    }
    for (uint32_t i = 0; i < count && in.Ok(); ++i) {
        const uint32_t nameLength = in.U32();
        if (nameLength > MAX_NAME) {
            problem = "a picture name is too long";
            return false;
        }
        std::string name(nameLength, '\0');
        in.Bytes(name.data(), nameLength);
        Picture picture;
        picture.width = in.U32();
        picture.height = in.U32();
        if (picture.width == 0 || picture.height == 0 || picture.width > MAX_SIDE || picture.height > MAX_SIDE) {
            problem = "picture \"" + name + "\" has an impossible size";
            return false;
        }
        picture.offset = in.At();
        in.Skip(size_t(picture.width) * picture.height * 4);
        if (in.Ok()) out[name] = picture;
    }
    if (!in.Ok() || in.At() != body) {
        out.clear();
        problem = "it is cut short or has bytes past its pictures";
        return false;
    }
    sameBuild = true;
    return true;
}

}  // namespace

std::string PictureCache::FilePath(const std::string& folder) {
    return (fs::path(folder) / FILE_NAME).string();
}

int PictureCache::Open(const std::string& folder, const std::string& key) {
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    state.folder = folder;
    state.key = key;
    state.pictures.clear();
    state.served.clear();
    state.made.clear();
    state.shown = false;
    state.file = std::ifstream();
    if (folder.empty()) return 0;
    const std::string path = FilePath(folder);
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (ec) return 0;  // none yet: the pictures are painted and kept after the first frame
    if (size > MAX_FILE) {
        Log::Warn("PictureCache", path, " is too big to be ours; the pictures are painted anew");
        return 0;
    }
    std::ifstream& file = state.file;
    file.open(path, std::ios::binary);
    if (!file) {
        Log::Warn("PictureCache", "cannot read ", path, "; the pictures are painted anew");
        file = std::ifstream();
        return 0;
    }
    bool sameBuild = false;
    std::string problem;
    if (!Parse(file, size_t(size), key, state.pictures, sameBuild, problem)) {
        Log::Warn("PictureCache", path, " is damaged (", problem, "); the pictures are painted anew");
        state.pictures.clear();
    }
    if (state.pictures.empty()) file = std::ifstream();
    return int(state.pictures.size());
}

bool PictureCache::Take(const std::string& name, int width, int height, uint8_t* rgba) {
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    auto it = state.pictures.find(name);
    if (it == state.pictures.end()) return false;
    const Picture& picture = it->second;
    const bool fits = int64_t(picture.width) == width && int64_t(picture.height) == height;
    const size_t bytes = size_t(picture.width) * picture.height * 4;
    const bool read = fits && state.file.seekg(std::streamoff(picture.offset)) &&
                      state.file.read(reinterpret_cast<char*>(rgba), std::streamsize(bytes));
    if (fits && !read) {
        // The file went away under us: the picture is painted as it always was.
        state.file.clear();
        std::memset(rgba, 0, bytes);
    }
    if (read) state.served.insert(name);
    state.pictures.erase(it);
    return read;
}

bool PictureCache::TakeMade(const std::string& name, int& width, int& height, std::vector<uint8_t>& pixels) {
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    auto it = state.pictures.find(name);
    if (it == state.pictures.end()) return false;
    const Picture& picture = it->second;
    width = int(picture.width);
    height = int(picture.height);
    pixels.resize(size_t(picture.width) * picture.height * 4);
    const bool read = state.file.seekg(std::streamoff(picture.offset)) &&
                      state.file.read(reinterpret_cast<char*>(pixels.data()), std::streamsize(pixels.size()));
    state.pictures.erase(it);
    if (!read) {
        state.file.clear();
        pixels.clear();
        return false;
    }
    state.served.insert(name);
    return true;
}

bool PictureCache::Collecting() {
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    return !state.folder.empty() && !state.shown;
}

void PictureCache::KeepMade(const std::string& name, int width, int height, const uint8_t* pixels) {
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    if (state.folder.empty() || state.shown || width <= 0 || height <= 0 || width > int(MAX_SIDE) ||
        height > int(MAX_SIDE) || name.size() > MAX_NAME || state.made.size() >= MAX_PICTURES)
        return;
    for (const Made& m : state.made)
        if (m.name == name) return;
    state.made.push_back({name, width, height, std::vector<uint8_t>(pixels, pixels + size_t(width) * size_t(height) * 4)});
}

void PictureCache::FirstFrameShown(const std::vector<std::shared_ptr<const Texture>>& shown) {
    State& state = TheState();
    std::string folder, key;
    std::vector<Made> made;
    {
        std::lock_guard lock(state.mutex);
        state.shown = true;
        made.swap(state.made);
        bool same = state.pictures.empty() && state.served.size() == shown.size() + made.size();
        for (const auto& texture : shown)
            if (same && !state.served.count(texture->Name())) same = false;
        for (const Made& m : made)
            if (same && !state.served.count(m.name)) same = false;
        // What nobody asked for by now is not kept in memory.
        state.pictures.clear();
        state.file = std::ifstream();
        if (same || state.folder.empty()) return;
        folder = state.folder;
        key = state.key;
    }
    // Written here, on the game thread, from the pictures themselves: half a megabyte into the
    // page cache, a fraction of a millisecond once the frame is on screen.
    std::string problem;
    if (!Write(folder, key, shown, problem, made))
        Log::Warn("PictureCache", "the pictures are not kept for the next start: ", problem);
}

bool PictureCache::Write(const std::string& folder, const std::string& key,
                         const std::vector<std::shared_ptr<const Texture>>& pictures, std::string& problem,
                         const std::vector<Made>& made) {
    const std::string path = FilePath(folder);
    // A name of its own, so that two copies of the game writing at once never write into one file.
    const std::string staging = DurableFile::TemporaryPath(path);
    {
        std::ofstream out(staging, std::ios::binary | std::ios::trunc);
        Writer file(out);
        file.Bytes(MAGIC, sizeof(MAGIC));
        file.U32(uint32_t(key.size()));
        file.Bytes(key.data(), key.size());
        file.U32(uint32_t(pictures.size() + made.size()));
        for (const auto& picture : pictures) {
            file.U32(uint32_t(picture->Name().size()));
            file.Bytes(picture->Name().data(), picture->Name().size());
            file.U32(uint32_t(picture->Width()));
            file.U32(uint32_t(picture->Height()));
            std::vector<uint8_t> spread;
            const uint8_t* rgba = picture->Rgba(spread);
            const size_t bytes = size_t(picture->Width()) * size_t(picture->Height()) * 4;
            if (rgba) {
                file.Bytes(rgba, bytes);
            } else {
                spread.assign(bytes, 0);
                file.Bytes(spread.data(), bytes);
            }
        }
        for (const Made& m : made) {
            file.U32(uint32_t(m.name.size()));
            file.Bytes(m.name.data(), m.name.size());
            file.U32(uint32_t(m.width));
            file.U32(uint32_t(m.height));
            file.Bytes(m.pixels.data(), m.pixels.size());
        }
        file.Finish();
        if (!out || !out.flush()) {
            problem = "cannot write " + staging;
            out.close();
            std::error_code ec;
            fs::remove(staging, ec);
            return false;
        }
    }
    std::error_code ec;
    fs::rename(staging, path, ec);
    if (ec) {
        problem = "cannot rename " + staging + " (" + ec.message() + ")";
        fs::remove(staging, ec);
        return false;
    }
    return true;
}

void PictureCache::Reset() {
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    state.folder.clear();
    state.key.clear();
    state.pictures.clear();
    state.served.clear();
    state.made.clear();
    state.shown = false;
    state.file = std::ifstream();
}
