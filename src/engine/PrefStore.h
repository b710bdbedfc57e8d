#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

// The persistent key-value store that holds every record the game keeps between launches.
// One key space, two kinds of entry: protected entries have their value obfuscated on disk,
// plain entries are written as they are. Values are ints or texts. Everything lives in memory;
// Save() writes the whole store atomically (temporary file, flush, rename) so that a crash
// at any moment leaves either the previous or the new generation on disk, never a mix, and
// keeps a second copy of it as the backup.
class PrefStore {
public:
    // What Open() found on disk. Edited: a store file that fails its seal (edited by hand, or
    // written by another version of the game) was loaded for the entries it holds in a form
    // this version reads.
    enum class LoadResult { Loaded, Missing, RecoveredBackup, Corrupt, Edited };

    // Kind and type of one entry, as the headless runner reports it.
    struct Entry {
        bool isProtected = false;
        bool isInt = false;
        int intValue = 0;
        std::string textValue;
    };

    // Points the store at a folder and loads "prefs.json" from it (creating the folder), taking a
    // lock on the folder: a second copy of the game on the same folder says so on stderr, reads
    // the records and saves none (see ReadOnly). A first start begins empty. A damaged file is kept
    // beside as "prefs.json.bad" (or the next free "prefs.json.bad.N" when earlier ones are there)
    // and the store starts from the backup "prefs.json.bak" (a second copy of the latest save) or
    // empty, saying so in one line on stderr. A missing file with a backup beside starts from the
    // backup. A store file that fails its seal is kept beside the same way; with a good backup,
    // every entry that does not prove itself by its own seal is taken from the backup, otherwise
    // its entries of a form this version reads are loaded, with the keys it ignored and why on
    // stderr. After any of these the backup is left as it is until a launch loads cleanly. A file
    // written under an earlier store key is read with that key. What a good file holds that this
    // version cannot read is named on stderr too; what it does not know is kept and written back.
    // Only regular files are read (never a pipe or a device), within a size limit.
    static LoadResult Open(const std::string& folder);
    // Drops every entry in memory and forgets the folder (tests).
    static void Reset();
    // Folder the store lives in; empty before Open().
    static const std::string& Folder();
    // Full path of the store file.
    static std::string FilePath();
    // The key protected records are obfuscated with until the game hands over the one of its
    // settings, and the one it has always shipped with: files written under it read whatever the
    // settings now say, and the game falls back on it when its settings give none.
    static constexpr const char* DEFAULT_OBFUSCATION_KEY = "Brickwell/prefs/3c9e51d7a04b";
    // Key used to obfuscate protected values; comes from a setting, not the code.
    static void SetObfuscationKey(const std::string& key);

    // Protected int and text entries.
    static void SetInt(const std::string& key, int value);
    static int GetInt(const std::string& key, int defaultValue = 0);
    static void SetString(const std::string& key, const std::string& value);
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");

    // Plain int and text entries.
    static void SetPlainInt(const std::string& key, int value);
    static int GetPlainInt(const std::string& key, int defaultValue = 0);
    static void SetPlainString(const std::string& key, const std::string& value);
    static std::string GetPlainString(const std::string& key, const std::string& defaultValue = "");

    // The game's value forms: bool as protected int 1/0, 64-bit integer as protected decimal
    // text, double as plain text that reads back as exactly the same value. A stored value that
    // does not parse reads as the default.
    static void SetBool(const std::string& key, bool value);
    static bool GetBool(const std::string& key, bool defaultValue);
    static void SetLong(const std::string& key, int64_t value);
    static int64_t GetLong(const std::string& key, int64_t defaultValue = 0);
    static void SetDouble(const std::string& key, double value);
    static double GetDouble(const std::string& key, double defaultValue = 0.0);

    // True when the key holds an entry of either kind.
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();

    // Writes the whole store to disk atomically, then the same text to the backup. Returns false
    // (and says why on stderr) when the folder cannot be written or the file would be larger than
    // the store reads back; the entries stay in memory. Saves nothing, quietly, when ReadOnly().
    // When nothing changed since the file was last read or written, the file already holds the
    // store: nothing is written.
    static bool Save();
    // True when another copy of the game held the data folder's lock at Open: nothing is saved.
    static bool ReadOnly();
    // Number of successful saves since start, including those with nothing to write (tests).
    static int SaveCount();
    // Number of times the store file was written since start (tests).
    static int WriteCount();

    // Every entry, decoded, in key order.
    static const std::map<std::string, Entry>& Entries();

    // The seal written under "checksum" for a file body (the compact JSON text of the file
    // without its "checksum" member), keyed with the current obfuscation key. Tests and tools
    // use it to build store files by hand.
    static std::string Checksum(const std::string& body);
};
