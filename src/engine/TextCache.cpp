#include "engine/TextCache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

#include "engine/ByteReader.h"
#include "engine/DurableFile.h"
#include "engine/FileChecksum.h"
#include "engine/Log.h"

namespace fs = std::filesystem;

namespace {

constexpr char MAGIC[8] = {'B', 'W', 'T', 'E', 'X', 'T', '0', '1'};
constexpr uint64_t MAX_HEADER = 4u << 20;
constexpr uint32_t MAX_NAME = 16384;
constexpr uint32_t MAX_SIDE = 4096;

void PutU32(std::string& out, uint32_t v) {
    const char b[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    out.append(b, 4);
}
void PutU64(std::string& out, uint64_t v) {
    PutU32(out, uint32_t(v));
    PutU32(out, uint32_t(v >> 32));
}
void PutText(std::string& out, const std::string& s) {
    PutU32(out, uint32_t(s.size()));
    out += s;
}

bool ReadAt(int fd, void* into, uint64_t size, uint64_t offset) {
    auto* bytes = static_cast<uint8_t*>(into);
    while (size > 0) {
        const ssize_t got = ::pread(fd, bytes, size_t(size), off_t(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        bytes += got;
        size -= uint64_t(got);
        offset += uint64_t(got);
    }
    return true;
}

bool WriteAll(int fd, const void* from, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(from);
    while (size > 0) {
        const ssize_t put = ::write(fd, bytes, size);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        bytes += put;
        size -= size_t(put);
    }
    return true;
}

}  // namespace

TextCache::~TextCache() {
    Close();
}

void TextCache::Close() {
    if (file >= 0) ::close(file);
    file = -1;
    for (int fd : adopted) ::close(fd);
    adopted.clear();
}

std::string TextCache::FilePath(const std::string& folder) {
    return (fs::path(folder) / FILE_NAME).string();
}

bool TextCache::IsOpen() const {
    std::lock_guard lock(mutex);
    return open;
}

int TextCache::Open(const std::string& folder_, const std::string& key_, bool writable_) {
    std::lock_guard lock(mutex);
    Close();
    entries.clear();
    measures.clear();
    sets.clear();
    fonts.clear();
    library.clear();
    changed = false;
    folder = folder_;
    key = key_;
    writable = writable_;
    open = !folder.empty();
    if (!open) return 0;
    const std::string path = FilePath(folder);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;  // none yet: texts are drawn and kept as they come
    std::string problem;
    struct stat info {};
    uint8_t start[16] = {};
    uint64_t headerSize = 0;
    std::vector<uint8_t> header;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        problem = "it is not a regular file";
    } else if (!ReadAt(fd, start, sizeof start, 0) || std::memcmp(start, MAGIC, sizeof MAGIC) != 0) {
        problem = "it is not a text cache of this game";
    } else {
        ByteReader size(start + 8, 8);
        headerSize = size.U64();
        if (headerSize < 16 + 8 || headerSize > MAX_HEADER || headerSize > uint64_t(info.st_size)) {
            problem = "its index has an impossible size";
        } else {
            header.resize(size_t(headerSize));
            if (!ReadAt(fd, header.data(), headerSize, 0)) problem = "it is cut short";
        }
    }
    if (problem.empty()) {
        uint64_t stored = 0;
        for (int i = 7; i >= 0; --i) stored = stored << 8 | header[size_t(headerSize) - 8 + size_t(i)];
        if (stored != FileChecksum::Of(header.data(), size_t(headerSize) - 8)) problem = "its index's checksum does not match";
    }
    if (problem.empty()) {
        ByteReader in(header.data() + 16, size_t(headerSize) - 16 - 8);
        const std::string fileKey = in.Text(MAX_NAME);
        if (!in.Ok()) {
            problem = "its build key is unreadable";
        } else if (fileKey != key) {
            ::close(fd);
            return 0;  // another build's: made anew
        }
        fonts = in.Text(MAX_NAME);
        library = in.Text(MAX_NAME);
        const uint32_t count = problem.empty() ? in.U32() : 0;
        if (count > MAX_ENTRIES) problem = "it claims too many texts";
        for (uint32_t i = 0; problem.empty() && i < count && in.Ok(); ++i) {
            std::string name = in.Text(MAX_NAME);
            Entry e;
            e.letters = in.U32() == 1;
            e.width = in.U32();
            e.height = in.U32();
            e.offset = in.U64();
            e.size = in.U64();
            e.sum = in.U64();
            if (!in.Ok()) break;
            const bool sized = e.letters ? e.width == 0 && e.height == 0
                                         : e.width > 0 && e.height > 0 && e.width <= MAX_SIDE && e.height <= MAX_SIDE &&
                                               e.size == uint64_t(e.width) * e.height;
            if (!sized || e.offset < headerSize || e.size > uint64_t(info.st_size) ||
                e.offset > uint64_t(info.st_size) - e.size)
                problem = "text \"" + name + "\" has an impossible size or place";
            else
                entries[std::move(name)] = std::move(e);
        }
        const uint32_t measureCount = problem.empty() ? in.U32() : 0;
        if (measureCount > MAX_ENTRIES * 4) problem = "it claims too many measures";
        for (uint32_t i = 0; problem.empty() && i < measureCount && in.Ok(); ++i) {
            std::string name = in.Text(MAX_NAME);
            const int width = int(in.U32());
            if (in.Ok()) measures[std::move(name)] = width;
        }
        if (problem.empty() && (!in.Ok() || in.At() != size_t(headerSize) - 16 - 8)) problem = "its index is cut short";
    }
    if (!problem.empty()) {
        Log::Warn("TextCache", path, " is damaged (", problem, "); its texts are drawn anew");
        entries.clear();
        measures.clear();
        fonts.clear();
        library.clear();
        changed = true;
        ::close(fd);
        return 0;
    }
    file = fd;
    return int(entries.size());
}

bool TextCache::Read(const std::string& name, Entry& entry, std::vector<uint8_t>& bytes) {
    if (!entry.made.empty()) {
        bytes = entry.made;
        return true;
    }
    bytes.resize(size_t(entry.size));
    const int from = FileOf(entry);
    if (from >= 0 && ReadAt(from, bytes.data(), entry.size, entry.offset) &&
        FileChecksum::Of(bytes.data(), bytes.size()) == entry.sum)
        return true;
    Log::Warn("TextCache", FilePath(folder), " is damaged (\"", name.substr(name.rfind('\n') + 1),
              "\" fails its sum); it is drawn anew");
    bytes.clear();
    changed = true;
    return false;
}

bool TextCache::Picture(const std::string& name, int& width, int& height, std::vector<uint8_t>& coverage) {
    std::lock_guard lock(mutex);
    auto it = entries.find(name);
    if (it == entries.end() || it->second.letters) return false;
    if (!Read(name, it->second, coverage)) {
        entries.erase(it);
        return false;
    }
    width = int(it->second.width);
    height = int(it->second.height);
    it->second.used = ++clock;
    return true;
}

void TextCache::KeepPicture(const std::string& name, int width, int height, const uint8_t* coverage) {
    std::lock_guard lock(mutex);
    if (!open || width <= 0 || height <= 0 || width > int(MAX_SIDE) || height > int(MAX_SIDE) || name.size() > MAX_NAME)
        return;
    Entry e;
    e.width = uint32_t(width);
    e.height = uint32_t(height);
    e.made.assign(coverage, coverage + size_t(width) * size_t(height));
    e.used = ++clock;
    entries[name] = std::move(e);
    changed = true;
}

bool TextCache::Measure(const std::string& name, int& width) {
    std::lock_guard lock(mutex);
    auto it = measures.find(name);
    if (it == measures.end()) return false;
    width = it->second;
    return true;
}

void TextCache::KeepMeasure(const std::string& name, int width) {
    std::lock_guard lock(mutex);
    if (!open || name.size() > MAX_NAME) return;
    measures[name] = width;
    changed = true;
}

const LetterSet* TextCache::Letters(const std::string& name) {
    std::lock_guard lock(mutex);
    if (auto s = sets.find(name); s != sets.end()) return s->second.get();
    auto it = entries.find(name);
    if (it == entries.end() || !it->second.letters) return nullptr;
    std::vector<uint8_t> bytes;
    auto set = std::make_unique<LetterSet>();
    if (!Read(name, it->second, bytes) || !LetterSet::FromBytes(bytes.data(), bytes.size(), *set)) {
        if (!bytes.empty())
            Log::Warn("TextCache", FilePath(folder), " is damaged (letters \"", name, "\" are unreadable); they are drawn anew");
        entries.erase(it);
        changed = true;
        return nullptr;
    }
    it->second.used = ++clock;
    return (sets[name] = std::move(set)).get();
}

void TextCache::KeepLetters(const std::string& name, LetterSet set) {
    std::lock_guard lock(mutex);
    if (!open || name.size() > MAX_NAME) return;
    const std::string bytes = set.Bytes();
    Entry e;
    e.letters = true;
    e.made.assign(bytes.begin(), bytes.end());
    e.used = ++clock;
    entries[name] = std::move(e);
    sets[name] = std::make_unique<LetterSet>(std::move(set));
    changed = true;
}

void TextCache::SetFonts(const std::string& now) {
    std::lock_guard lock(mutex);
    if (fonts == now) return;
    entries.clear();
    measures.clear();
    sets.clear();
    library.clear();
    fonts = now;
    changed = true;
}

void TextCache::SetLibrary(const std::string& now) {
    std::lock_guard lock(mutex);
    if (library == now) return;
    if (!library.empty()) {
        entries.clear();
        measures.clear();
        sets.clear();
    }
    library = now;
    changed = true;
}

std::string TextCache::Library() const {
    std::lock_guard lock(mutex);
    return library;
}

void TextCache::Forget() {
    std::lock_guard lock(mutex);
    entries.clear();
    measures.clear();
    sets.clear();
    fonts.clear();
    library.clear();
    changed = true;
}

int TextCache::Adopt(const std::string& other) {
    std::string ourKey, ourFonts, ourLibrary;
    {
        std::lock_guard lock(mutex);
        if (!open) return 0;
        ourKey = key;
        ourFonts = fonts;
        ourLibrary = library;
    }
    TextCache theirs;
    if (theirs.Open(other, ourKey, false) == 0 || theirs.file < 0) return 0;
    if (theirs.fonts != ourFonts || (!ourLibrary.empty() && theirs.library != ourLibrary)) return 0;
    std::lock_guard lock(mutex);
    int taken = 0;
    for (auto& [name, e] : theirs.entries) {
        // A number's letters kept both here and there are taken from whichever set holds more.
        if (auto ours = entries.find(name); ours != entries.end()) {
            const uint64_t size = ours->second.made.empty() ? ours->second.size : ours->second.made.size();
            if (!e.letters || !ours->second.letters || e.size <= size) continue;
            entries.erase(ours);
            sets.erase(name);
        }
        Entry copy = e;
        copy.from = theirs.file;
        copy.used = ++clock;
        entries.emplace(name, std::move(copy));
        ++taken;
    }
    const size_t measuresBefore = measures.size();
    measures.insert(theirs.measures.begin(), theirs.measures.end());
    if (taken == 0 && measures.size() == measuresBefore) return 0;
    // Their file stays open here until the next Save has copied what was taken from it.
    adopted.push_back(std::exchange(theirs.file, -1));
    if (library.empty()) library = theirs.library;
    changed = true;
    return taken;
}

std::string TextCache::Folder() const {
    std::lock_guard lock(mutex);
    return folder;
}

bool TextCache::Writable() const {
    std::lock_guard lock(mutex);
    return open && writable;
}

bool TextCache::Changed() const {
    std::lock_guard lock(mutex);
    return changed;
}

bool TextCache::Save(std::string& problem) {
    std::lock_guard lock(mutex);
    if (!open || !changed || !writable) return true;
    // What was used last goes first; what does not fit the bounds is left out.
    std::vector<std::pair<const std::string*, Entry*>> kept;
    for (auto& [name, e] : entries) kept.push_back({&name, &e});
    std::sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.second->used > b.second->used; });
    uint64_t bytes = 0;
    size_t fit = 0;
    for (; fit < kept.size() && fit < MAX_ENTRIES; ++fit) {
        Entry& e = *kept[fit].second;
        const uint64_t size = e.made.empty() ? e.size : e.made.size();
        if (bytes + size > MAX_BYTES) break;
        bytes += size;
    }
    kept.resize(fit);
    // The index, with each text's place in the file after it.
    std::string index(MAGIC, sizeof MAGIC);
    PutU64(index, 0);
    PutText(index, key);
    PutText(index, fonts);
    PutText(index, library);
    PutU32(index, uint32_t(kept.size()));
    size_t indexSize = index.size() + 4 + 8;
    for (auto& [name, e] : kept) indexSize += 4 + name->size() + 4 * 3 + 8 * 3;
    for (auto& [name, width] : measures) indexSize += 4 + name.size() + 4;
    uint64_t at = indexSize;
    std::vector<uint64_t> sums(kept.size());
    for (size_t i = 0; i < kept.size(); ++i) {
        Entry& e = *kept[i].second;
        const uint64_t size = e.made.empty() ? e.size : e.made.size();
        sums[i] = e.made.empty() ? e.sum : FileChecksum::Of(e.made.data(), e.made.size());
        PutText(index, *kept[i].first);
        PutU32(index, e.letters ? 1 : 0);
        PutU32(index, e.width);
        PutU32(index, e.height);
        PutU64(index, at);
        PutU64(index, size);
        PutU64(index, sums[i]);
        at += size;
    }
    PutU32(index, uint32_t(measures.size()));
    for (auto& [name, width] : measures) {
        PutText(index, name);
        PutU32(index, uint32_t(width));
    }
    for (int i = 0; i < 8; ++i) index[8 + size_t(i)] = char(uint64_t(indexSize) >> (8 * i));
    const uint64_t sum = FileChecksum::Of(index.data(), index.size());
    PutU64(index, sum);
    if (index.size() != indexSize || indexSize > MAX_HEADER) {
        problem = "the index is too large";
        return false;
    }
    const std::string path = FilePath(folder);
    const std::string staging = DurableFile::TemporaryPath(path);
    const int out = ::open(staging.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0) {
        problem = "cannot write " + staging + " (" + std::strerror(errno) + ")";
        return false;
    }
    bool ok = WriteAll(out, index.data(), index.size());
    std::vector<uint8_t> old;
    for (size_t i = 0; ok && i < kept.size(); ++i) {
        Entry& e = *kept[i].second;
        if (!e.made.empty()) {
            ok = WriteAll(out, e.made.data(), e.made.size());
            continue;
        }
        old.resize(size_t(e.size));
        const int from = FileOf(e);
        ok = from >= 0 && ReadAt(from, old.data(), e.size, e.offset) && WriteAll(out, old.data(), old.size());
    }
    ok = ok && ::fsync(out) == 0;
    ok = ::close(out) == 0 && ok;
    std::error_code ec;
    if (ok) fs::rename(staging, path, ec);
    if (!ok || ec) {
        problem = "cannot write " + path + (ec ? " (" + ec.message() + ")" : "");
        fs::remove(staging, ec);
        return false;
    }
    DurableFile::SyncFolder(folder);
    // From now on read from the new file; what was left out is forgotten.
    Close();
    file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    std::map<std::string, Entry> now;
    at = indexSize;
    for (size_t i = 0; i < kept.size(); ++i) {
        Entry e = std::move(*kept[i].second);
        e.size = e.made.empty() ? e.size : e.made.size();
        e.offset = at;
        e.sum = sums[i];
        e.from = -1;
        at += e.size;
        std::vector<uint8_t>().swap(e.made);
        now[*kept[i].first] = std::move(e);
    }
    // (names are copied before the old map goes)
    entries.swap(now);
    for (auto s = sets.begin(); s != sets.end();) s = entries.count(s->first) ? std::next(s) : sets.erase(s);
    changed = false;
    return true;
}
