#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/LetterSet.h"

// The pictures of texts the game has drawn, their measures and the letter sets of its numbers,
// kept in "texts.cache" in the data folder, so that a later start draws them without opening the
// font library at all. Texts are white, so a picture is kept as its coverage, a byte a pixel. Each
// is found by a name that says all else it depends on (size, weight, wrap width, alignment, outline
// and the text) besides the font files and library, which the file names once. Only the file's index is read at the start; a picture is read
// from the file when it is asked for, and checked by its own sum. A file that is missing, of
// another build, damaged or cut short is not used (a damaged one is said on stderr) and is made
// anew; a picture that fails its sum is drawn again. Saving writes a temporary file renamed over
// the old one, and keeps the file within bounds by leaving out what was used longest ago.
class TextCache {
public:
    static constexpr const char* FILE_NAME = "texts.cache";
    // The most the file keeps, pictures and letter sets together (a 1080x2520 window's screens,
    // with every step of their cards, dialogs and sheets popping in and away, take 61 MB; its
    // index stays small in memory, about 80 bytes a text).
    static constexpr uint64_t MAX_BYTES = 96u << 20;
    static constexpr uint32_t MAX_ENTRIES = 4096;

    TextCache() = default;
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    // Reads the index of the file in `folder` for the build `key`; with an empty folder nothing is
    // kept. A cache that is not `writable` (a second copy of the game on the folder) is read and
    // added to in memory, and never written. Returns the number of pictures it holds.
    int Open(const std::string& folder, const std::string& key, bool writable = true);
    bool IsOpen() const;

    // The picture kept by `name`: its size and coverage; false when none (or it fails its sum).
    bool Picture(const std::string& name, int& width, int& height, std::vector<uint8_t>& coverage);
    void KeepPicture(const std::string& name, int width, int height, const uint8_t* coverage);
    bool Measure(const std::string& name, int& width);
    void KeepMeasure(const std::string& name, int width);
    // The letter set kept by `name`, null when none. The sets read last stay in memory (at most
    // HELD_SETS: a game's pops pass through a dozen sizes, each a set), the others are read again
    // when asked for.
    static constexpr size_t HELD_SETS = 6;
    std::shared_ptr<const LetterSet> Letters(const std::string& name);
    void KeepLetters(const std::string& name, LetterSet set);

    // Names the font files and the font library the texts were drawn with (their paths, sizes and
    // times): texts kept with other ones are let go of when they are set.
    void SetFonts(const std::string& fonts);
    void SetLibrary(const std::string& library);
    std::string Library() const;
    // Lets go of everything kept (the file is written anew at the next Save).
    void Forget();

    // Takes in what the text cache in `other` (a folder's, of this build) keeps and this one does
    // not: its pictures, letter sets (a set of more letters in place of one of fewer) and measures,
    // read from that file when asked for or saved (the file may go once this cache has been
    // saved). Nothing is taken from a file of other fonts or another font library. Returns the
    // number of pictures and letter sets taken.
    int Adopt(const std::string& other);
    // Whether this cache writes its file (it is open on a folder, and not a second copy's).
    bool Writable() const;
    // Whether anything was kept since the file was read or saved.
    bool Changed() const;
    // Writes the file anew when something changed; false, with `problem`, when it cannot.
    bool Save(std::string& problem);
    static std::string FilePath(const std::string& folder);
    // The folder the cache is kept in (empty when none).
    std::string Folder() const;

private:
    // An entry of the index, kept small (a window's tour keeps a few thousand): its name lies in
    // `names`, and the bytes of one made this run in `made`.
    struct Entry {
        uint64_t offset = 0, sum = 0;  // where its bytes are in the file, and their sum
        uint32_t size = 0;             // how many
        uint32_t used = 0;             // when last asked for or kept
        uint32_t name = 0;             // where its name starts in `names`
        uint16_t nameSize = 0;
        uint16_t width = 0, height = 0;  // a picture's size (0 for a letter set)
        int16_t from = -1;  // the file its bytes are in, when not this cache's own (taken by Adopt)
        bool letters = false;
        bool isMade = false;  // made this run and not yet written (its bytes in `made`)
    };
    std::string_view NameOf(const Entry& e) const { return {names.data() + e.name, e.nameSize}; }
    // The entry named `name`, or null.
    Entry* Find(std::string_view name);
    // The entry named `name`, made anew (its name kept) or emptied of what it held.
    Entry& Put(std::string_view name);
    void Erase(Entry& e);
    void ClearEntries();
    // The file an entry's bytes are read from.
    int FileOf(const Entry& entry) const { return entry.from >= 0 ? adopted[size_t(entry.from)] : file; }
    bool Read(std::string_view name, Entry& entry, std::vector<uint8_t>& bytes);
    void Close();

    mutable std::mutex mutex;
    std::string folder, key, fonts, library;
    int file = -1;
    // Other caches' files that entries taken by Adopt are read from, until the next Save.
    std::vector<int> adopted;
    // The index by name, and the names themselves one after another.
    std::vector<Entry> entries;
    std::string names;
    std::map<std::string, std::vector<uint8_t>, std::less<>> made;
    std::map<std::string, int> measures;
    struct Held {
        std::shared_ptr<const LetterSet> set;
        uint32_t used = 0;
    };
    std::map<std::string, Held> sets;
    // Keeps `set` in memory as `name`, letting go of the one used longest ago past HELD_SETS.
    void Hold(const std::string& name, std::shared_ptr<const LetterSet> set);
    uint32_t clock = 0;
    bool changed = false;
    bool open = false;
    bool writable = false;
};
