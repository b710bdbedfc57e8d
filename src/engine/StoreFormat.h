#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/PrefStore.h"

// The store file, as written by Save():
//
//   {"checksum": "...", "entries": {"coins": {"k": "p", "s": "...", "t": "i", "v": "q8Zr"}, ...},
//    "format": 1, "generation": 12, "key": "..."}
//
// "k" is the kind of entry ("p" protected, "c" clear), "t" its type ("i" int, "s" text) and
// "v" its value: a JSON number or text for clear entries, the obfuscated bytes in base64 for
// protected ones. "s" seals the entry on its own, so that in a file damaged in one place every
// entry the damage did not touch still proves itself. "generation" counts the saves of this
// file; "key" names the store key the file was written with (itself obfuscated), so that a file
// written before the key changed still reads. "checksum" seals everything else. Files of earlier
// versions have no "s" and no "key" and read all the same.
//
// Saves replace the file by an atomic rename, so a file cut short by a crash is never in its
// place: a file that does not parse is damaged and is not loaded at all, while a store file that
// parses but fails its seal was changed after the game wrote it (damaged on the disk, edited by
// hand, or written by another version). Every save writes the same text to prefs.json.bak too,
// so the backup is a whole second copy of the latest save: the entries of a file that fails its
// seal that do not prove themselves are taken from it (see Open).
//
// StoreFormat holds that format: the names and limits of the store's files, the obfuscation of
// protected values, the seals, the text of a file, and the reading of one file into what it holds.
namespace StoreFormat {

inline constexpr int FORMAT = 1;
inline constexpr const char* FILE_NAME = "prefs.json";
inline constexpr const char* BACKUP_SUFFIX = ".bak";
inline constexpr const char* BAD_SUFFIX = ".bad";
inline constexpr const char* LOCK_NAME = "prefs.lock";
// Used only until the game hands over the key from its settings; also the key the game has
// always shipped with, so files written under it are read whatever the settings now say.
inline constexpr const char* DEFAULT_OBFUSCATION_KEY = PrefStore::DEFAULT_OBFUSCATION_KEY;
// Obfuscates the "key" member: fixed in the code, so every version can read it.
inline constexpr const char* KEY_MEMBER_KEY = "Brickwell/store key/5e0c";
// A store of small records is a few kilobytes; anything this big is not ours. Save() never
// writes a file larger than this, so every file it writes reads back.
inline constexpr std::uintmax_t MAX_FILE_SIZE = 16u << 20;
// An entry or member of another version that is larger than this is not carried from save to
// save (the file that held it is kept beside): every save would write it out again.
inline constexpr size_t MAX_FOREIGN_BYTES = 64u << 10;
// How many ignored keys a message names before it only counts them.
inline constexpr size_t MAX_NAMED_KEYS = 5;
// Copies of files the store could not take that are kept beside it (prefs.json.bad, then
// prefs.json.bad.1 ...): a second damaged file must not replace the only copy of the first,
// and a problem that comes back at every launch must not fill the disk.
inline constexpr int MAX_BAD_COPIES = 10;
// The members of the file this version reads and writes itself.
inline constexpr const char* OWN_MEMBERS[] = {"checksum", "entries", "format", "generation", "key"};

// What reading one store file found.
struct FileRead {
    // Good: a sealed store file, read. Unsealed: a store file whose seal is missing or does not
    // match; its entries of a form this version reads were read, the others are in `unreadable`
    // and `distrusted`. Bad: nothing of it can be taken.
    enum class Status { Good, Unsealed, Missing, Bad } status = Status::Missing;
    std::string problem;  // why a Bad file is bad, or how an Unsealed one fails its seal
    std::string text;     // the file as read
    bool readable = false;      // `text` holds the whole file (a regular file within the limit)
    bool danglingLink = false;  // Missing: the name is a link to a file that is not there
    std::map<std::string, PrefStore::Entry> entries;
    // Unsealed files: the entries (of `entries` and `foreign`) whose own seal matches.
    std::set<std::string> proven;
    int64_t generation = 0;
    bool hasGeneration = false;
    std::map<std::string, nlohmann::json> foreign;  // entries of a kind this version does not know
    std::vector<std::string> unreadable;  // entries of a known kind whose value does not decode
    // Unsealed files: entries that decode but are not taken, each with the reason.
    std::vector<std::pair<std::string, std::string>> distrusted;
    // Unsealed files: most protected values do not decode with this game's key, so none is taken.
    bool protectedDistrusted = false;
    std::map<std::string, nlohmann::json> foreignMembers;  // members of the file this version does not know
    std::vector<std::string> tooLarge;  // entries and members of another version, too large to carry
    int64_t format = FORMAT;
    std::string storeKey;     // the key the file's seals and protected values are read with
    bool earlierKey = false;  // a sealed file written under another key than the current one
};

// The value forms of texts: whole-text parse ("12" reads, " 12", "12a", "+12" and "" do not),
// and the texts of ints and of doubles (the shortest that reads back exactly, whatever the locale).
template <typename T>
std::optional<T> ParseWhole(std::string_view text) {
    T value{};
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}
std::string IntText(int64_t value);
std::string DoubleText(double value);

// The obfuscation of a value: the same call turns the obfuscated bytes back.
std::string Obfuscate(const std::string& storeKey, const std::string& entryKey, std::string_view bytes);
// The seal of a file's compact text under a store key.
std::string FileSeal(const std::string& storeKey, const std::string& body);
// The compact text of a file's JSON (texts that are not UTF-8 written as U+FFFD).
std::string Dump(const nlohmann::json& value, int indent);
// The text a file is written as: one member and one entry per line.
std::string FileText(const nlohmann::json& root);
// An entry as the file holds it, sealed on its own.
nlohmann::json EntryToJson(const std::string& storeKey, const std::string& key, const PrefStore::Entry& entry);
// The "key" member: the store key the file is written with, itself obfuscated.
std::string KeyMemberText(const std::string& storeKey);
// Reads one store file; `currentKey` is the key the game runs with now.
FileRead ReadStoreFile(const std::filesystem::path& path, const std::string& currentKey);

}  // namespace StoreFormat
