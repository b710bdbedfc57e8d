/*
 * Serves texts from a sorted index in memory, whose bytes lie either in `made` until the next Save
 * or in an open file read on demand. Open checks and loads the index; Picture and Letters find an
 * entry, and Read fetches its bytes and checks them by their sum. The Keep methods put new bytes
 * in `made`, Adopt merges in another cache's index with its file, and Save writes everything to
 * one new file and points the entries at it. The public methods that touch this state take the
 * mutex, while the private helpers expect it to be held already.
 */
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
// The bounds let the index use narrow fields: a side of 4096 fits 16 bits, the largest picture,
// 4096 * 4096 = 16777216 bytes, fits 32, and a name of 16384 bytes leaves the top bit of
// `nameSize` free for Save to use as a mark.
constexpr uint64_t MAX_HEADER = 4u << 20;
constexpr uint32_t MAX_NAME = 16384;
constexpr uint32_t MAX_SIDE = 4096;

// Lowest byte first whatever the machine's own order: 0x01020304 is written as 04 03 02 01.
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

// A read may return less than was asked, so it goes on until all is there; the end of the file
// counts as failure. pread takes its own offset and leaves the descriptor's position alone.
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

// Leaves `open` and the entries as they are: Save calls this midway and then opens the new file in
// place of the old ones.
void TextCache::Close() {
    if (file >= 0) ::close(file);
    file = -1;
    for (int fd : adopted) ::close(fd);
    adopted.clear();
}

// The binary search needs `entries` in the order of their names. The pointer holds only until an
// entry is next added or erased.
TextCache::Entry* TextCache::Find(std::string_view name) {
    auto at = std::lower_bound(entries.begin(), entries.end(), name,
                               [this](const Entry& e, std::string_view n) { return NameOf(e) < n; });
    return at != entries.end() && NameOf(*at) == name ? &*at : nullptr;
}

// The caller fills in the size, the flags and, for new bytes, `made`. The reference holds only
// until `entries` next changes.
TextCache::Entry& TextCache::Put(std::string_view name) {
    auto at = std::lower_bound(entries.begin(), entries.end(), name,
                               [this](const Entry& e, std::string_view n) { return NameOf(e) < n; });
    if (at != entries.end() && NameOf(*at) == name) {
        // The old bytes must go while `isMade` still tells of them, as the reset below clears the
        // flag.
        if (at->isMade) made.erase(made.find(name));
        const uint32_t kept = at->name;
        *at = Entry{};
        at->name = kept;
        at->nameSize = uint16_t(name.size());
        return *at;
    }
    // Grown a little at a time: a doubling would hold as much again unused.
    if (entries.size() == entries.capacity()) {
        // Reserving moves the entries and makes `at` invalid, so the place is carried over as an
        // index. With 800 entries the room grows to 800 + 100 + 16 = 916.
        const size_t index = size_t(at - entries.begin());
        entries.reserve(entries.size() + entries.size() / 8 + 16);
        at = entries.begin() + long(index);
    }
    if (names.size() + name.size() > names.capacity()) names.reserve(names.size() + names.size() / 8 + name.size() + 256);
    Entry e;
    e.name = uint32_t(names.size());
    e.nameSize = uint16_t(name.size());
    names.append(name);
    return *entries.insert(at, e);
}

// `e` must be an element of `entries`, since its index comes from its address. Its name stays
// behind in `names`, unused, until Save lays the names out anew.
void TextCache::Erase(Entry& e) {
    if (e.isMade) made.erase(made.find(NameOf(e)));
    entries.erase(entries.begin() + (&e - entries.data()));
}

// Swapping with empty ones gives the memory back, where clear() would keep the capacity.
void TextCache::ClearEntries() {
    std::vector<Entry>().swap(entries);
    std::string().swap(names);
    made.clear();
}

std::string TextCache::FilePath(const std::string& folder) {
    return (fs::path(folder) / FILE_NAME).string();
}

bool TextCache::IsOpen() const {
    std::lock_guard lock(mutex);
    return open;
}

// The cache counts as open even when no usable file is found: it then starts empty, `file` stays
// -1, and new texts can still be kept and saved.
int TextCache::Open(const std::string& folder_, const std::string& key_, bool writable_) {
    std::lock_guard lock(mutex);
    Close();
    ClearEntries();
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
        // The least size is 16 bytes of mark and size at the front and 8 of checksum at the end;
        // without this bound the subtractions below would wrap round. The upper bounds keep a
        // damaged size from asking for a huge buffer.
        if (headerSize < 16 + 8 || headerSize > MAX_HEADER || headerSize > uint64_t(info.st_size)) {
            problem = "its index has an impossible size";
        } else {
            header.resize(size_t(headerSize));
            if (!ReadAt(fd, header.data(), headerSize, 0)) problem = "it is cut short";
        }
    }
    if (problem.empty()) {
        uint64_t stored = 0;
        // The last 8 bytes hold the checksum of all before them, lowest byte first, so they are
        // gathered from the highest down.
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
        if (problem.empty()) entries.reserve(count);
        for (uint32_t i = 0; problem.empty() && i < count && in.Ok(); ++i) {
            std::string name = in.Text(MAX_NAME);
            Entry e;
            e.letters = in.U32() == 1;
            const uint32_t width = in.U32(), height = in.U32();
            e.offset = in.U64();
            const uint64_t size = in.U64();
            e.sum = in.U64();
            if (!in.Ok()) break;
            // A picture takes one byte a pixel, so 200 by 40 must have a size of 8000; a letter
            // set must have no width or height.
            const bool sized = e.letters ? width == 0 && height == 0
                                         : width > 0 && height > 0 && width <= MAX_SIDE && height <= MAX_SIDE &&
                                               size == uint64_t(width) * height;
            // The size is compared first so that the subtraction can't wrap. In a file of 10000
            // bytes, a text of 3000 may start at 7000 at the latest, and none may start inside the
            // index.
            if (!sized || size > UINT32_MAX || e.offset < headerSize || size > uint64_t(info.st_size) ||
                e.offset > uint64_t(info.st_size) - size) {
                problem = "text \"" + name + "\" has an impossible size or place";
                break;
            }
            e.width = uint16_t(width);
            e.height = uint16_t(height);
            e.size = uint32_t(size);
            e.name = uint32_t(names.size());
            e.nameSize = uint16_t(name.size());
            names += name;
            entries.push_back(e);
        }
        // By name, for finding; of two of one name the later counts.
        std::stable_sort(entries.begin(), entries.end(),
                         [this](const Entry& a, const Entry& b) { return NameOf(a) < NameOf(b); });
        // Going from the end, the earlier of two neighbours is erased. The stable sort left equal
        // names in the file's order, so the last one written stays.
        for (size_t i = entries.size(); i-- > 1;)
            if (NameOf(entries[i - 1]) == NameOf(entries[i])) entries.erase(entries.begin() + long(i - 1));
        for (Entry& e : entries) e.used = 0;
        const uint32_t measureCount = problem.empty() ? in.U32() : 0;
        if (measureCount > MAX_ENTRIES * 4) problem = "it claims too many measures";
        for (uint32_t i = 0; problem.empty() && i < measureCount && in.Ok(); ++i) {
            std::string name = in.Text(MAX_NAME);
            const int width = int(in.U32());
            if (in.Ok()) measures[std::move(name)] = width;
        }
        // The index must be used up exactly; bytes left over count as damage just as missing ones
        // do.
        if (problem.empty() && (!in.Ok() || in.At() != size_t(headerSize) - 16 - 8)) problem = "its index is cut short";
    }
    if (!problem.empty()) {
        Log::Warn("TextCache", path, " is damaged (", problem, "); its texts are drawn anew");
        // Some entries may have been read before the problem showed, and they must not outlive the
        // file they point into. Setting `changed` makes the next Save replace that file.
        ClearEntries();
        measures.clear();
        fonts.clear();
        library.clear();
        changed = true;
        ::close(fd);
        return 0;
    }
    // The descriptor stays open for later reads, so the offsets remain good even if another file
    // is renamed over this path.
    file = fd;
    return int(entries.size());
}

// On failure `bytes` is left empty and the entry stays in the index; the caller must erase it, or
// the same bad bytes would be read again at each request.
bool TextCache::Read(std::string_view name, Entry& entry, std::vector<uint8_t>& bytes) {
    if (entry.isMade) {
        bytes = made.find(name)->second;
        return true;
    }
    bytes.resize(size_t(entry.size));
    const int from = FileOf(entry);
    if (from >= 0 && ReadAt(from, bytes.data(), entry.size, entry.offset) &&
        FileChecksum::Of(bytes.data(), bytes.size()) == entry.sum)
        return true;
    // Only the last line of the name is shown. Without a line break rfind gives npos, and npos + 1
    // is 0, so the whole name is.
    Log::Warn("TextCache", FilePath(folder), " is damaged (\"", name.substr(name.rfind('\n') + 1),
              "\" fails its sum); it is drawn anew");
    bytes.clear();
    changed = true;
    return false;
}

bool TextCache::Picture(const std::string& name, int& width, int& height, std::vector<uint8_t>& coverage) {
    std::lock_guard lock(mutex);
    Entry* e = Find(name);
    if (!e || e->letters) return false;
    if (!Read(name, *e, coverage)) {
        Erase(*e);
        return false;
    }
    width = int(e->width);
    height = int(e->height);
    // The clock goes up with each use, so a higher `used` means more recent; Save ranks the
    // entries by it.
    e->used = ++clock;
    return true;
}

// `coverage` must hold width * height bytes, which are copied. A picture out of bounds is passed
// over silently, and one already kept by this name is replaced.
void TextCache::KeepPicture(const std::string& name, int width, int height, const uint8_t* coverage) {
    std::lock_guard lock(mutex);
    if (!open || width <= 0 || height <= 0 || width > int(MAX_SIDE) || height > int(MAX_SIDE) || name.size() > MAX_NAME)
        return;
    Entry& e = Put(name);
    e.width = uint16_t(width);
    e.height = uint16_t(height);
    e.size = uint32_t(size_t(width) * size_t(height));
    e.isMade = true;
    e.used = ++clock;
    made[name].assign(coverage, coverage + e.size);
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

// The new set has the highest clock, so it is never the one let go. One set is added at a time, so
// erasing one is enough to come back to the bound.
void TextCache::Hold(const std::string& name, std::shared_ptr<const LetterSet> set) {
    sets[name] = {std::move(set), ++clock};
    if (sets.size() <= HELD_SETS) return;
    auto oldest = sets.begin();
    for (auto s = sets.begin(); s != sets.end(); ++s)
        if (s->second.used < oldest->second.used) oldest = s;
    sets.erase(oldest);
}

std::shared_ptr<const LetterSet> TextCache::Letters(const std::string& name) {
    std::lock_guard lock(mutex);
    // A set in memory is shared with the callers, who may go on using it after it is let go here.
    if (auto s = sets.find(name); s != sets.end()) {
        s->second.used = ++clock;
        return s->second.set;
    }
    Entry* e = Find(name);
    if (!e || !e->letters) return nullptr;
    std::vector<uint8_t> bytes;
    auto set = std::make_shared<LetterSet>();
    if (!Read(name, *e, bytes) || !LetterSet::FromBytes(bytes.data(), bytes.size(), *set)) {
        // When Read fails it has already warned and emptied `bytes`; this warning is for bytes
        // that pass their sum but don't make a letter set.
        if (!bytes.empty())
            Log::Warn("TextCache", FilePath(folder), " is damaged (letters \"", name, "\" are unreadable); they are drawn anew");
        Erase(*e);
        changed = true;
        return nullptr;
    }
    e->used = ++clock;
    Hold(name, set);
    return set;
}

void TextCache::KeepLetters(const std::string& name, LetterSet set) {
    std::lock_guard lock(mutex);
    if (!open || name.size() > MAX_NAME) return;
    // The bytes must be taken before the set is moved into memory below.
    const std::string bytes = set.Bytes();
    Entry& e = Put(name);
    e.letters = true;
    e.size = uint32_t(bytes.size());
    e.isMade = true;
    e.used = ++clock;
    made[name].assign(bytes.begin(), bytes.end());
    Hold(name, std::make_shared<const LetterSet>(std::move(set)));
    changed = true;
}

// The library's name goes too, as it belonged to the texts just dropped; SetLibrary then takes the
// next one without clearing anything.
void TextCache::SetFonts(const std::string& now) {
    std::lock_guard lock(mutex);
    if (fonts == now) return;
    ClearEntries();
    measures.clear();
    sets.clear();
    library.clear();
    fonts = now;
    changed = true;
}

void TextCache::SetLibrary(const std::string& now) {
    std::lock_guard lock(mutex);
    if (library == now) return;
    // With no library named yet there is nothing to disagree with, so what is held stays.
    if (!library.empty()) {
        ClearEntries();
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
    ClearEntries();
    measures.clear();
    sets.clear();
    fonts.clear();
    library.clear();
    changed = true;
}

// Our names are copied under the lock and the other file is opened without it, so other threads
// aren't held up by the reading. An index without any texts gives 0 at once, and its measures
// aren't taken.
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
    if (theirs.adopted.size() + adopted.size() >= size_t(INT16_MAX)) return 0;
    // Both indexes are in the order of their names: they are merged in one pass.
    const int16_t from = int16_t(adopted.size());
    std::vector<Entry> merged;
    merged.reserve(entries.size() + theirs.entries.size());
    std::string mergedNames;
    mergedNames.reserve(names.size() + theirs.names.size());
    // Offsets into the old `names` mean nothing in the new one, so each copy gets its name's new
    // place.
    auto take = [&](const Entry& e, std::string_view name) {
        Entry copy = e;
        copy.name = uint32_t(mergedNames.size());
        mergedNames.append(name);
        merged.push_back(copy);
    };
    int taken = 0;
    size_t i = 0, j = 0;
    while (i < entries.size() || j < theirs.entries.size()) {
        const std::string_view ours = i < entries.size() ? NameOf(entries[i]) : std::string_view();
        const std::string_view their = j < theirs.entries.size() ? theirs.NameOf(theirs.entries[j]) : std::string_view();
        // With ours a, c and theirs b, c, the pass takes our a, then their b, and then compares
        // the two c. The result stays sorted, as Find needs.
        if (j >= theirs.entries.size() || (i < entries.size() && ours < their)) {
            take(entries[i++], ours);
            continue;
        }
        Entry copy = theirs.entries[j++];
        // This is the index their file will have once it is added to `adopted` at the end.
        copy.from = from;
        copy.used = ++clock;
        if (i < entries.size() && ours == their) {
            // A number's letters kept both here and there are taken from whichever set holds more.
            Entry& mine = entries[i++];
            // Of two equal names ours stays, unless both are letter sets and theirs has more
            // bytes.
            if (!copy.letters || !mine.letters || copy.size <= mine.size) {
                take(mine, ours);
                continue;
            }
            // Our smaller set must go from `made` and from memory too, or Letters would go on
            // handing it out instead of the one taken.
            if (mine.isMade) made.erase(made.find(ours));
            sets.erase(std::string(ours));
        }
        take(copy, their);
        ++taken;
    }
    entries.swap(merged);
    names.swap(mergedNames);
    const size_t measuresBefore = measures.size();
    // insert leaves names already present alone, so our own measures win.
    measures.insert(theirs.measures.begin(), theirs.measures.end());
    // Nothing was gained, so the old index is put back, and their file closes with `theirs`.
    if (taken == 0 && measures.size() == measuresBefore) {
        entries.swap(merged);
        names.swap(mergedNames);
        return 0;
    }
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

// Having nothing to write counts as success. On a failure before or at the rename, the old file,
// the entries and `changed` stay as they were, so a later call can try again.
bool TextCache::Save(std::string& problem) {
    std::lock_guard lock(mutex);
    if (!open || !changed || !writable) return true;
    // What was used last goes first; what does not fit the bounds is left out.
    std::vector<Entry*> kept;
    kept.reserve(entries.size());
    for (Entry& e : entries) kept.push_back(&e);
    std::stable_sort(kept.begin(), kept.end(), [](const Entry* a, const Entry* b) { return a->used > b->used; });
    uint64_t bytes = 0;
    size_t fit = 0;
    // The cut comes at the first text that doesn't fit, so everything used longer ago is left out
    // too, even if it is small enough.
    for (; fit < kept.size() && fit < MAX_ENTRIES; ++fit) {
        if (bytes + kept[fit]->size > MAX_BYTES) break;
        bytes += kept[fit]->size;
    }
    kept.resize(fit);
    // The index, with each text's place in the file after it.
    std::string index(MAGIC, sizeof MAGIC);
    // A placeholder for the index's size, filled in once the index is complete.
    PutU64(index, 0);
    PutText(index, key);
    PutText(index, fonts);
    PutText(index, library);
    PutU32(index, uint32_t(kept.size()));
    // The offsets written below start where the index ends, so its full length is worked out
    // first: here 4 bytes for the number of measures and 8 for the checksum. An entry takes 4 +
    // its name + 3 numbers of 4 bytes + 3 of 8, so a name of 20 bytes makes 60.
    size_t indexSize = index.size() + 4 + 8;
    for (const Entry* e : kept) indexSize += 4 + e->nameSize + 4 * 3 + 8 * 3;
    for (auto& [name, width] : measures) indexSize += 4 + name.size() + 4;
    uint64_t at = indexSize;
    std::vector<uint64_t> sums(kept.size());
    for (size_t i = 0; i < kept.size(); ++i) {
        const Entry& e = *kept[i];
        const std::string_view name = NameOf(e);
        sums[i] = e.isMade ? FileChecksum::Of(made.find(name)->second.data(), e.size) : e.sum;
        PutText(index, std::string(name));
        PutU32(index, e.letters ? 1 : 0);
        PutU32(index, e.width);
        PutU32(index, e.height);
        PutU64(index, at);
        PutU64(index, e.size);
        PutU64(index, sums[i]);
        at += e.size;
    }
    PutU32(index, uint32_t(measures.size()));
    for (auto& [name, width] : measures) {
        PutText(index, name);
        PutU32(index, uint32_t(width));
    }
    // The size must be in place before the checksum is taken, since the checksum covers it.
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
        const Entry& e = *kept[i];
        if (e.isMade) {
            ok = WriteAll(out, made.find(NameOf(e))->second.data(), e.size);
            continue;
        }
        // These bytes are copied without checking their sum. The old sum goes along with them, so
        // damaged ones still fail at their next Read.
        old.resize(size_t(e.size));
        const int from = FileOf(e);
        ok = from >= 0 && ReadAt(from, old.data(), e.size, e.offset) && WriteAll(out, old.data(), old.size());
    }
    // The data must reach the disk before the rename, or a power cut could leave the final name on
    // an incomplete file. The file is closed even when a write has failed.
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
    at = indexSize;
    for (size_t i = 0; i < kept.size(); ++i) {
        Entry& e = *kept[i];
        e.offset = at;
        e.sum = sums[i];
        e.from = -1;
        e.isMade = false;
        e.nameSize |= 0x8000u;  // marked kept (names are at most MAX_NAME long)
        at += e.size;
    }
    // What was left out goes, and the names are laid out anew.
    std::vector<Entry> now;
    now.reserve(kept.size());
    std::string nowNames;
    for (Entry& e : entries) {
        if (!(e.nameSize & 0x8000u)) continue;
        // The mark must come off before NameOf is called, as it would otherwise count as part of
        // the name's length. `names` is still the old one here, and both are swapped in together.
        e.nameSize &= 0x7FFFu;
        Entry copy = e;
        copy.name = uint32_t(nowNames.size());
        nowNames.append(NameOf(e));
        now.push_back(copy);
    }
    entries.swap(now);
    names.swap(nowNames);
    made.clear();
    // Sets whose entries were left out go from memory too; Find works here because the new index
    // is already in place.
    for (auto s = sets.begin(); s != sets.end();) s = Find(s->first) ? std::next(s) : sets.erase(s);
    changed = false;
    return true;
}
