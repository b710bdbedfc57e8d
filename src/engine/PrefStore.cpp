#include "engine/PrefStore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string_view>
#include <system_error>
#include <utility>

#include "engine/DurableFile.h"
#include "engine/JsonReader.h"
#include "engine/PrefKinds.h"

namespace fs = std::filesystem;
using nlohmann::json;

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
namespace {

constexpr int FORMAT = 1;
constexpr const char* FILE_NAME = "prefs.json";
constexpr const char* BACKUP_SUFFIX = ".bak";
constexpr const char* BAD_SUFFIX = ".bad";
constexpr const char* LOCK_NAME = "prefs.lock";
// Used only until the game hands over the key from its settings; also the key the game has
// always shipped with, so files written under it are read whatever the settings now say.
constexpr const char* DEFAULT_OBFUSCATION_KEY = "Brickwell/prefs/3c9e51d7a04b";
// Obfuscates the "key" member: fixed in the code, so every version can read it.
constexpr const char* KEY_MEMBER_KEY = "Brickwell/store key/5e0c";
// A store of small records is a few kilobytes; anything this big is not ours. Save() never
// writes a file larger than this, so every file it writes reads back.
constexpr std::uintmax_t MAX_FILE_SIZE = 16u << 20;
// An entry or member of another version that is larger than this is not carried from save to
// save (the file that held it is kept beside): every save would write it out again.
constexpr size_t MAX_FOREIGN_BYTES = 64u << 10;
// How many ignored keys a message names before it only counts them.
constexpr size_t MAX_NAMED_KEYS = 5;
// Copies of files the store could not take that are kept beside it (prefs.json.bad, then
// prefs.json.bad.1 ...): a second damaged file must not replace the only copy of the first,
// and a problem that comes back at every launch must not fill the disk.
constexpr int MAX_BAD_COPIES = 10;
// The members of the file this version reads and writes itself.
constexpr const char* OWN_MEMBERS[] = {"checksum", "entries", "format", "generation", "key"};

constexpr uint64_t FNV_OFFSET = 0xcbf29ce484222325ull;
constexpr uint64_t FNV_PRIME = 0x100000001b3ull;
constexpr char BASE64_ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

struct State {
    std::map<std::string, PrefStore::Entry> entries;
    // Entries of a kind this version does not know, as they stood in the file. They are written
    // back unchanged so that running an older version never destroys a newer one's records;
    // setting or deleting the key drops them.
    std::map<std::string, json> foreign;
    // Members of the file beside the ones this version writes (a newer version's data), written
    // back unchanged for the same reason.
    std::map<std::string, json> foreignMembers;
    std::string folder;
    std::string obfuscationKey = DEFAULT_OBFUSCATION_KEY;
    int saveCount = 0;
    int writeCount = 0;
    // The entries in memory differ from what the file on disk holds: a save has something to
    // write. A save with nothing to write writes nothing, so the pauses and scene changes that
    // flush the store cost no disk work unless a record changed.
    bool dirty = false;
    int64_t generation = 0;
    // The exact text of prefs.json as last read or written when it was good.
    std::optional<std::string> goodFileText;
    // Set when the last Open did not find a good prefs.json: saves then leave prefs.json.bak as
    // it is, so the last good copy stays beside until a launch loads cleanly.
    bool backupHeld = false;
    // The lock on the data folder, held while the store is open there (-1: none). Without it
    // (another copy of the game holds it) the store reads but never saves.
    int lockFd = -1;
    bool readOnly = false;
};

State& Store() {
    static State state;
    return state;
}

uint64_t Fnv1a(uint64_t hash, std::string_view bytes) {
    for (unsigned char c : bytes) {
        hash ^= c;
        hash *= FNV_PRIME;
    }
    return hash;
}

uint64_t Mix(uint64_t z) {
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

// Hash of the obfuscation key followed by a text; the key's length goes in too so that no
// two (key, text) pairs share a byte sequence.
uint64_t KeyedHash(uint64_t seed, const std::string& key, std::string_view text) {
    uint64_t hash = Fnv1a(seed, key);
    hash = Mix(hash ^ key.size());
    return Mix(Fnv1a(hash, text));
}

// The keystream depends on the obfuscation key and on the entry's key, so equal values under
// different keys look unrelated on disk.
std::string Obfuscate(const std::string& storeKey, const std::string& entryKey, std::string_view bytes) {
    uint64_t state = KeyedHash(FNV_OFFSET, storeKey, entryKey);
    std::string out(bytes);
    for (size_t i = 0; i < out.size(); i += 8) {
        state += 0x9e3779b97f4a7c15ull;
        uint64_t block = Mix(state);
        for (size_t j = i; j < out.size() && j < i + 8; ++j) {
            out[j] = static_cast<char>(static_cast<unsigned char>(out[j]) ^ (block & 0xff));
            block >>= 8;
        }
    }
    return out;
}

std::string Hex(uint64_t value) {
    std::ostringstream out;
    out << std::hex;
    out.fill('0');
    out.width(16);
    out << value;
    return out.str();
}

// The file's seal: two independently seeded lanes give 128 bits, so damage goes unnoticed only
// by a fluke.
std::string FileSeal(const std::string& storeKey, const std::string& body) {
    uint64_t first = KeyedHash(FNV_OFFSET ^ 0x5bd1e9955bd1e995ull, storeKey, body);
    uint64_t second = KeyedHash(Mix(FNV_OFFSET) ^ body.size(), storeKey, body);
    return Hex(first) + Hex(second);
}


std::string Base64Encode(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t n = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) n |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) n |= static_cast<unsigned char>(bytes[i + 2]);
        out += BASE64_ALPHABET[(n >> 18) & 63];
        out += BASE64_ALPHABET[(n >> 12) & 63];
        out += i + 1 < bytes.size() ? BASE64_ALPHABET[(n >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? BASE64_ALPHABET[n & 63] : '=';
    }
    return out;
}

std::optional<std::string> Base64Decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        uint32_t n = 0;
        int padding = 0;
        for (size_t j = 0; j < 4; ++j) {
            char c = text[i + j];
            int value;
            if (c == '=' && i + 4 == text.size() && j >= 2) {
                value = 0;
                ++padding;
            } else if (padding > 0) {
                return std::nullopt;  // data after padding
            } else if (const char* at = std::strchr(BASE64_ALPHABET, c); at != nullptr && c != '\0') {
                value = static_cast<int>(at - BASE64_ALPHABET);
            } else {
                return std::nullopt;
            }
            n = (n << 6) | static_cast<uint32_t>(value);
        }
        out += static_cast<char>((n >> 16) & 0xff);
        if (padding < 2) out += static_cast<char>((n >> 8) & 0xff);
        if (padding < 1) out += static_cast<char>(n & 0xff);
    }
    return out;
}

// Whole-text parse: "12" reads, " 12", "12a", "+12" and "" do not.
template <typename T>
std::optional<T> ParseWhole(std::string_view text) {
    T value{};
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

std::string IntText(int64_t value) {
    std::array<char, 24> buffer{};
    auto [ptr, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return std::string(buffer.data(), ptr);
}

// Shortest text that reads back as exactly the same double, independent of the locale.
std::string DoubleText(double value) {
    std::array<char, 32> buffer{};
    auto [ptr, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return std::string(buffer.data(), ptr);
}

// Texts are meant to be UTF-8; a byte that is not is written as U+FFFD rather than failing
// the whole save.
std::string Dump(const json& value, int indent) {
    return value.dump(indent, ' ', false, json::error_handler_t::replace);
}

// The file text: one member per line and one entry per line, so the file is easy to read and
// to compare by eye. The seal does not depend on the layout (it covers the compact text).
std::string FileText(const json& root) {
    std::string out = "{\n";
    bool firstMember = true;
    for (const auto& [name, value] : root.items()) {
        out += firstMember ? "  " : ",\n  ";
        firstMember = false;
        out += Dump(json(name), -1) + ": ";
        if (name != "entries" || !value.is_object() || value.empty()) {
            out += Dump(value, -1);
            continue;
        }
        out += "{";
        bool firstEntry = true;
        for (const auto& [key, entry] : value.items()) {
            out += firstEntry ? "\n    " : ",\n    ";
            firstEntry = false;
            out += Dump(json(key), -1) + ": " + Dump(entry, -1);
        }
        out += "\n  }";
    }
    return out + "\n}\n";
}

const json* Member(const json& object, const char* name) {
    auto it = object.find(name);
    return it == object.end() ? nullptr : &*it;
}

std::optional<int> IntFromJson(const json& value) {
    if (value.is_number_unsigned()) {
        uint64_t n = value.get<uint64_t>();
        if (n > static_cast<uint64_t>(INT_MAX)) return std::nullopt;
        return static_cast<int>(n);
    }
    if (value.is_number_integer()) {
        int64_t n = value.get<int64_t>();
        if (n < INT_MIN || n > INT_MAX) return std::nullopt;
        return static_cast<int>(n);
    }
    return std::nullopt;
}

// An entry's own seal: the entry's key and its compact text without "s", keyed with the store key.
std::string EntrySeal(const std::string& storeKey, const std::string& key, const json& entry) {
    json unsealed = entry;
    unsealed.erase("s");
    return Hex(KeyedHash(Mix(FNV_OFFSET ^ 0x2545f4914f6cdd1dull), storeKey, key + '\0' + Dump(unsealed, -1)));
}

// True when an entry of a file carries its own seal and it matches.
bool EntryProvesItself(const std::string& storeKey, const std::string& key, const json& entry) {
    if (!entry.is_object()) return false;
    auto seal = entry.find("s");
    return seal != entry.end() && seal->is_string() && seal->get_ref<const std::string&>() == EntrySeal(storeKey, key, entry);
}

json EntryToJson(const std::string& storeKey, const std::string& key, const PrefStore::Entry& entry) {
    json out = json::object();
    out["k"] = entry.isProtected ? "p" : "c";
    out["t"] = entry.isInt ? "i" : "s";
    if (entry.isProtected) {
        std::string clear = entry.isInt ? IntText(entry.intValue) : entry.textValue;
        out["v"] = Base64Encode(Obfuscate(storeKey, key, clear));
    } else if (entry.isInt) {
        out["v"] = entry.intValue;
    } else {
        out["v"] = entry.textValue;
    }
    out["s"] = EntrySeal(storeKey, key, out);
    return out;
}

enum class EntryRead { Ok, UnknownKind, Unreadable };

// How far an entry is trusted: one of a sealed file, or one that proves itself, is as the game
// wrote it; any other (edited, or written by another version) has its protected ints taken only
// in the exact form this game writes them.
enum class Trust { Sealed, Unsealed };

EntryRead EntryFromJson(const std::string& storeKey, const std::string& key, const json& value,
                        PrefStore::Entry& entry, Trust trust) {
    if (!value.is_object()) return EntryRead::Unreadable;
    const json* kind = Member(value, "k");
    const json* type = Member(value, "t");
    const json* stored = Member(value, "v");
    if (kind == nullptr || type == nullptr || stored == nullptr || !kind->is_string() || !type->is_string()) {
        return EntryRead::Unreadable;
    }
    const std::string& k = kind->get_ref<const std::string&>();
    const std::string& t = type->get_ref<const std::string&>();
    if ((k != "p" && k != "c") || (t != "i" && t != "s")) return EntryRead::UnknownKind;

    entry = PrefStore::Entry{};
    entry.isProtected = k == "p";
    entry.isInt = t == "i";
    if (entry.isProtected) {
        if (!stored->is_string()) return EntryRead::Unreadable;
        std::optional<std::string> bytes = Base64Decode(stored->get_ref<const std::string&>());
        if (!bytes) return EntryRead::Unreadable;
        std::string clear = Obfuscate(storeKey, key, *bytes);
        if (entry.isInt) {
            std::optional<int> n = ParseWhole<int>(clear);
            if (!n || (trust == Trust::Unsealed && IntText(*n) != clear)) return EntryRead::Unreadable;
            entry.intValue = *n;
        } else {
            entry.textValue = std::move(clear);
        }
    } else if (entry.isInt) {
        std::optional<int> n = IntFromJson(*stored);
        if (!n) return EntryRead::Unreadable;
        entry.intValue = *n;
    } else {
        if (!stored->is_string()) return EntryRead::Unreadable;
        entry.textValue = stored->get<std::string>();
    }
    return EntryRead::Ok;
}

std::string NameKeys(const std::vector<std::string>& keys) {
    std::string out;
    for (size_t i = 0; i < keys.size() && i < MAX_NAMED_KEYS; ++i) {
        if (i > 0) out += ", ";
        out += "\"" + keys[i] + "\"";
    }
    if (keys.size() > MAX_NAMED_KEYS) out += " and " + std::to_string(keys.size() - MAX_NAMED_KEYS) + " more";
    return out;
}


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
    std::map<std::string, json> foreign;  // entries of a kind this version does not know
    std::vector<std::string> unreadable;  // entries of a known kind whose value does not decode
    // Unsealed files: entries that decode but are not taken, each with the reason.
    std::vector<std::pair<std::string, std::string>> distrusted;
    // Unsealed files: most protected values do not decode with this game's key, so none is taken.
    bool protectedDistrusted = false;
    std::map<std::string, json> foreignMembers;  // members of the file this version does not know
    std::vector<std::string> tooLarge;  // entries and members of another version, too large to carry
    int64_t format = FORMAT;
    std::string storeKey;     // the key the file's seals and protected values are read with
    bool earlierKey = false;  // a sealed file written under another key than the current one
};

// Why entries of an unsealed file are not taken.
constexpr const char* CLEAR_WHERE_PROTECTED = "a clear value where the game keeps a protected one";
constexpr const char* OTHER_KEY = "a protected value, not taken with the others";

std::string KeyMemberText(const std::string& storeKey) {
    return Base64Encode(Obfuscate(KEY_MEMBER_KEY, "key", storeKey));
}

// The keys a file may have been written with: the one it names, the current one, the one the
// game has always shipped with.
std::vector<std::string> CandidateKeys(const json& root) {
    std::vector<std::string> keys;
    auto add = [&keys](const std::string& key) {
        if (!key.empty() && std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
    };
    if (const json* named = Member(root, "key"); named != nullptr && named->is_string()) {
        if (std::optional<std::string> bytes = Base64Decode(named->get_ref<const std::string&>()))
            add(Obfuscate(KEY_MEMBER_KEY, "key", *bytes));
    }
    add(Store().obfuscationKey);
    add(DEFAULT_OBFUSCATION_KEY);
    return keys;
}

FileRead ReadStoreFile(const fs::path& path) {
    FileRead read;
    std::string problem;
    switch (DurableFile::Read(path.string(), MAX_FILE_SIZE, read.text, problem)) {
        case DurableFile::ReadStatus::Ok:
            break;
        case DurableFile::ReadStatus::Missing: {
            std::error_code ec;
            read.danglingLink = fs::is_symlink(fs::symlink_status(path, ec));
            return read;
        }
        case DurableFile::ReadStatus::TooLarge:
            read.status = FileRead::Status::Bad;
            read.problem = problem + " to be a store file";
            return read;
        default:
            read.status = FileRead::Status::Bad;
            read.problem = problem;
            return read;
    }
    read.readable = true;
    read.status = FileRead::Status::Bad;
    if (read.text.empty()) {
        read.problem = "is empty (probably cut short while being written)";
        return read;
    }

    try {
        std::string parseProblem;
        json root = JsonReader::Parse(read.text, parseProblem);
        if (root.is_discarded()) {
            read.problem = parseProblem == "does not parse as JSON"
                               ? "is not valid JSON (probably cut short while being written, or damaged)"
                               : parseProblem;
            return read;
        }
        const json* checksum = root.is_object() ? Member(root, "checksum") : nullptr;
        const json* format = root.is_object() ? Member(root, "format") : nullptr;
        const json* entries = root.is_object() ? Member(root, "entries") : nullptr;
        if ((checksum != nullptr && !checksum->is_string()) || format == nullptr ||
            !format->is_number_integer() || entries == nullptr || !entries->is_object()) {
            read.problem = "is not a preference store file";
            return read;
        }
        // A missing or wrong seal cannot come from a save cut short (see the top of the file): the
        // file is a store file changed outside this game, and what can be read of it is read.
        const std::vector<std::string> keys = CandidateKeys(root);
        Trust trust = Trust::Unsealed;
        const bool hasChecksum = checksum != nullptr;
        const std::string expected = hasChecksum ? checksum->get<std::string>() : std::string();
        root.erase("checksum");
        entries = Member(root, "entries");
        if (hasChecksum) {
            const std::string body = Dump(root, -1);
            for (const std::string& key : keys) {
                if (FileSeal(key, body) == expected) {
                    read.storeKey = key;
                    trust = Trust::Sealed;
                    break;
                }
            }
        }
        if (trust == Trust::Unsealed) {
            read.problem = hasChecksum ? "fails its checksum" : "has no checksum";
            // The key under which most entries still prove themselves is the one it was written with.
            size_t best = 0;
            read.storeKey = keys.front();
            for (const std::string& key : keys) {
                size_t proven = 0;
                for (const auto& [name, value] : entries->items()) proven += EntryProvesItself(key, name, value);
                if (proven > best) {
                    best = proven;
                    read.storeKey = key;
                }
            }
        }
        read.earlierKey = trust == Trust::Sealed && read.storeKey != Store().obfuscationKey;
        if (const json* generation = Member(root, "generation");
            generation != nullptr && generation->is_number_integer()) {
            read.generation = std::clamp<int64_t>(generation->get<int64_t>(), 0, INT64_MAX / 2);
            read.hasGeneration = true;
        }
        read.format = format->is_number_unsigned() && format->get<uint64_t>() > uint64_t(INT64_MAX)
                          ? INT64_MAX
                          : format->get<int64_t>();
        for (const auto& member : root.items()) {
            const std::string& name = member.key();
            if (std::find_if(std::begin(OWN_MEMBERS), std::end(OWN_MEMBERS),
                             [&](const char* own) { return name == own; }) != std::end(OWN_MEMBERS))
                continue;
            if (Dump(member.value(), -1).size() > MAX_FOREIGN_BYTES)
                read.tooLarge.push_back(name);
            else
                read.foreignMembers[name] = member.value();
        }
        int protectedSeen = 0, protectedUnreadable = 0;
        for (const auto& [key, value] : entries->items()) {
            PrefStore::Entry entry;
            const bool proven = trust == Trust::Unsealed && EntryProvesItself(read.storeKey, key, value);
            if (proven) read.proven.insert(key);
            const Trust entryTrust = trust == Trust::Sealed || proven ? Trust::Sealed : Trust::Unsealed;
            const bool markedProtected = value.is_object() && value.value("k", json()) == "p";
            EntryRead result = EntryFromJson(read.storeKey, key, value, entry, entryTrust);
            if (entryTrust == Trust::Unsealed && markedProtected && result != EntryRead::UnknownKind) {
                ++protectedSeen;
                if (result == EntryRead::Unreadable) ++protectedUnreadable;
            }
            switch (result) {
                case EntryRead::Ok:
                    // An edit cannot turn a record the game keeps protected into a clear one.
                    if (entryTrust == Trust::Unsealed && !entry.isProtected && PrefKinds::Known() &&
                        !PrefKinds::IsPlain(key)) {
                        read.distrusted.emplace_back(key, CLEAR_WHERE_PROTECTED);
                        break;
                    }
                    read.entries[key] = std::move(entry);
                    break;
                case EntryRead::UnknownKind:
                    if (Dump(value, -1).size() > MAX_FOREIGN_BYTES)
                        read.tooLarge.push_back(key);
                    else
                        read.foreign[key] = value;
                    break;
                case EntryRead::Unreadable:
                    read.unreadable.push_back(key);
                    break;
            }
        }
        // Protected values written under another key decode to noise, and a short one now and
        // then to a number that looks right: when most of them fail, none is taken. One value
        // broken by an edit among many does not cost the others.
        if (trust == Trust::Unsealed && protectedUnreadable > 0 && protectedUnreadable * 2 >= protectedSeen) {
            read.protectedDistrusted = true;
            for (auto it = read.entries.begin(); it != read.entries.end();) {
                if (!it->second.isProtected || read.proven.count(it->first) != 0) {
                    ++it;
                    continue;
                }
                read.distrusted.emplace_back(it->first, OTHER_KEY);
                it = read.entries.erase(it);
            }
        }
        if (trust == Trust::Unsealed) {
            read.status = FileRead::Status::Unsealed;
            return read;
        }
    } catch (const std::exception& e) {
        read.problem = std::string("cannot be understood (") + e.what() + ")";
        read.entries.clear();
        read.foreign.clear();
        read.foreignMembers.clear();
        return read;
    }
    read.status = FileRead::Status::Good;
    return read;
}

// Says in one line what of a loaded file this version left aside; `kept` names the copy of the
// file as it was, when one was made.
void ReportIgnored(const fs::path& path, const FileRead& read, const std::string& kept) {
    if (read.foreign.empty() && read.unreadable.empty() && read.foreignMembers.empty() && read.tooLarge.empty() &&
        read.format <= FORMAT)
        return;
    std::string line = "Preferences: loaded " + path.string();
    if (read.format > FORMAT)
        line += ", written by a newer version of the game (store format " + std::to_string(read.format) +
                ", this version knows " + std::to_string(FORMAT) + "),";
    if (read.foreign.empty() && read.unreadable.empty() && read.foreignMembers.empty() && read.tooLarge.empty()) {
        std::cerr << line << " and read everything in it this version knows" << std::endl;
        return;
    }
    line += " but ignored ";
    std::vector<std::string> parts;
    if (!read.foreignMembers.empty()) {
        std::vector<std::string> names;
        for (const auto& [name, value] : read.foreignMembers) names.push_back(name);
        parts.push_back("the parts of the file this version does not know, which are kept in it as they are: " +
                        NameKeys(names));
    }
    if (!read.foreign.empty()) {
        std::vector<std::string> keys;
        for (const auto& [key, value] : read.foreign) keys.push_back(key);
        parts.push_back(std::to_string(keys.size()) +
                        " entries of a kind this version does not know (written by a newer version?), which"
                        " are kept in the file as they are: " +
                        NameKeys(keys));
    }
    if (!read.tooLarge.empty())
        parts.push_back(std::to_string(read.tooLarge.size()) +
                        " parts this version does not know that are too large to write back at every save (over " +
                        std::to_string(MAX_FOREIGN_BYTES >> 10) + " KiB), which are left out: " + NameKeys(read.tooLarge));
    if (!read.unreadable.empty())
        parts.push_back(std::to_string(read.unreadable.size()) +
                        " entries whose value cannot be read, which start from their defaults: " +
                        NameKeys(read.unreadable));
    for (size_t i = 0; i < parts.size(); ++i) line += (i > 0 ? "; and " : "") + parts[i];
    if (!kept.empty() && (!read.unreadable.empty() || !read.tooLarge.empty()))
        line += " (the file as it was is kept as " + kept + ")";
    std::cerr << line << std::endl;
}

// Says that a good file was written under another store key than the current one.
void ReportEarlierKey(const fs::path& path, const FileRead& read) {
    if (!read.earlierKey) return;
    std::cerr << "Preferences: " << path.string()
              << " was written under an earlier store key; its records were read with that key and are saved"
                 " under the current one from now on"
              << std::endl;
}

std::string Count(size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Names ignored keys grouped by the reason they were left out: "a", "b" (why); "c" (why).
std::string NameByReason(const std::vector<std::pair<std::string, std::string>>& ignored) {
    std::vector<std::string> reasons;
    std::map<std::string, std::vector<std::string>> keys;
    for (const auto& [key, why] : ignored) {
        if (keys[why].empty()) reasons.push_back(why);
        keys[why].push_back(key);
    }
    std::string out;
    for (const std::string& why : reasons) out += (out.empty() ? "" : "; ") + NameKeys(keys[why]) + " (" + why + ")";
    return out;
}

// Takes what a file read holds as the store's contents.
void Adopt(State& state, FileRead& read) {
    state.entries = std::move(read.entries);
    state.foreign = std::move(read.foreign);
    state.foreignMembers = std::move(read.foreignMembers);
    state.generation = read.generation;
}

// How a file that fails its seal came to be, in a player's words.
std::string ChangedOutside(const fs::path& path, const FileRead& read) {
    return path.string() + " " + read.problem +
           ": it was changed after the game saved it (damaged on the disk, edited by hand, or written by another"
           " version of the game or under another store key)";
}

// Says in one line what of a store file that fails its seal was loaded and what was left out,
// key by key, with the reason; `keptLine` says where the file as it was is kept.
void ReportUnsealed(const std::string& lead, const fs::path& path, const FileRead& read, const std::string& keptLine) {
    std::string line = "Preferences: " + lead + ChangedOutside(path, read) + "; " + keptLine + " and loaded the " +
                       Count(read.entries.size(), "entry", "entries") + " this version can read of it";
    if (read.format > FORMAT)
        line += " (store format " + std::to_string(read.format) + ", this version knows " + std::to_string(FORMAT) + ")";
    std::vector<std::pair<std::string, std::string>> dropped;
    for (const std::string& key : read.unreadable) dropped.emplace_back(key, "its value cannot be read");
    dropped.insert(dropped.end(), read.distrusted.begin(), read.distrusted.end());
    for (const std::string& key : read.tooLarge) dropped.emplace_back(key, "too large to write back at every save");
    if (!dropped.empty())
        line += "; left out " + Count(dropped.size(), "entry, which starts from its default", "entries, which start from their defaults") +
                ": " + NameByReason(dropped);
    if (read.protectedDistrusted)
        line += "; most of its protected values do not decode with this game's key, so none of them was taken";
    std::vector<std::pair<std::string, std::string>> kept;
    for (const auto& [key, value] : read.foreign) kept.emplace_back(key, "entries of a kind this version does not know");
    for (const auto& [name, value] : read.foreignMembers)
        kept.emplace_back(name, "parts of the file this version does not know");
    if (!kept.empty()) line += "; kept as they are but not read: " + NameByReason(kept);
    std::cerr << line << "; the file is written anew, sealed, at the next save" << std::endl;
}

// Every key a file read holds, of any kind, read or not.
std::set<std::string> KeysOf(const FileRead& read) {
    std::set<std::string> keys;
    for (const auto& [key, entry] : read.entries) keys.insert(key);
    for (const auto& [key, value] : read.foreign) keys.insert(key);
    for (const std::string& key : read.unreadable) keys.insert(key);
    for (const auto& [key, why] : read.distrusted) keys.insert(key);
    return keys;
}

// A file that fails its seal, with a good backup beside it: every entry of the file that does not
// prove itself (or that the damage took away) is taken from the backup, and what the backup does
// not have is left out. When the backup is at least as new as the file, it is taken whole.
void TakeWithBackup(State& state, FileRead& main, FileRead& backup, const fs::path& file, const fs::path& backupPath,
                    const std::string& keptLine) {
    const bool backupAsNew = !main.hasGeneration || backup.generation >= main.generation;
    std::set<std::string> fileKeys = KeysOf(main);
    std::vector<std::string> leftOut;
    size_t fromFile = 0, fromBackup = 0;
    std::map<std::string, PrefStore::Entry> entries = std::move(backup.entries);
    std::map<std::string, json> foreign = std::move(backup.foreign);
    if (!backupAsNew) {
        for (auto& [key, entry] : main.entries) {
            if (main.proven.count(key) == 0) continue;
            foreign.erase(key);
            entries[key] = std::move(entry);
        }
        for (auto& [key, value] : main.foreign) {
            if (main.proven.count(key) == 0) continue;
            entries.erase(key);
            foreign[key] = std::move(value);
        }
    }
    for (const std::string& key : fileKeys) {
        if (!backupAsNew && main.proven.count(key) != 0) {
            ++fromFile;
        } else if (entries.count(key) != 0 || foreign.count(key) != 0) {
            ++fromBackup;
        } else {
            leftOut.push_back(key);
        }
    }
    size_t restored = 0;  // records the damage took out of the file, put back from the backup
    for (const auto& [key, entry] : entries) restored += fileKeys.count(key) == 0;
    for (const auto& [key, value] : foreign) restored += fileKeys.count(key) == 0;

    std::string line = "Preferences: " + ChangedOutside(file, main) + "; " + keptLine;
    if (backupAsNew) {
        line += " and loaded the good copy " + backupPath.filename().string() + ", which is at least as new (save " +
                std::to_string(backup.generation) + ", the file's " + std::to_string(main.generation) + ")";
    } else {
        line += " and took from the good copy " + backupPath.filename().string() + " (save " +
                std::to_string(backup.generation) + ") the " +
                Count(fromBackup + restored, "record", "records") + " the file can no longer vouch for; the other " +
                Count(fromFile, "record", "records") + " are as the file holds them";
    }
    if (!leftOut.empty())
        line += "; left out " + Count(leftOut.size(), "entry", "entries") + " of the file that the copy does not have: " +
                NameKeys(leftOut);
    std::cerr << line << "; " << backupPath.filename().string()
              << " stays as it is until the game starts cleanly from " << FILE_NAME << " again" << std::endl;

    state.entries = std::move(entries);
    state.foreign = std::move(foreign);
    state.foreignMembers = std::move(backup.foreignMembers);
    state.generation = std::max(backup.generation, main.generation);
}

fs::path SiblingPath(const char* suffix) {
    fs::path path = fs::path(Store().folder) / FILE_NAME;
    path += suffix;
    return path;
}

// Keeps a copy of `text` (a file the store could not take whole) beside the store as
// prefs.json.bad, or under the next free number when earlier copies are there; a copy of the
// same text is not made twice, and past MAX_BAD_COPIES the oldest copy gives way. Returns the
// file name of the copy, or empty with `error` set.
std::string KeepBadCopy(const std::string& text, std::string& error) {
    std::vector<fs::path> copies;
    for (int i = 0; i < MAX_BAD_COPIES; ++i) {
        std::string suffix = BAD_SUFFIX;
        if (i > 0) suffix.append(1, '.').append(std::to_string(i));
        copies.push_back(SiblingPath(suffix.c_str()));
    }
    std::optional<fs::path> target;
    std::error_code ec;
    for (const fs::path& path : copies) {
        if (!fs::exists(fs::symlink_status(path, ec))) {
            if (!target) target = path;
            continue;
        }
        std::string copy, problem;
        if (DurableFile::Read(path.string(), MAX_FILE_SIZE, copy, problem) == DurableFile::ReadStatus::Ok && copy == text)
            return path.filename().string();
    }
    if (!target) {
        target = copies.front();
        fs::file_time_type oldest = fs::file_time_type::max();
        for (const fs::path& path : copies) {
            fs::file_time_type when = fs::last_write_time(path, ec);
            if (!ec && when < oldest) {
                oldest = when;
                target = path;
            }
        }
    }
    if (!DurableFile::Write(target->string(), text, error)) return {};
    return target->filename().string();
}

void Put(const std::string& key, bool isProtected, bool isInt, int intValue, std::string textValue) {
    State& state = Store();
    if (state.foreign.erase(key) != 0) state.dirty = true;
    PrefStore::Entry wanted;
    wanted.isProtected = isProtected;
    wanted.isInt = isInt;
    wanted.intValue = isInt ? intValue : 0;
    wanted.textValue = isInt ? std::string() : std::move(textValue);
    auto [it, added] = state.entries.try_emplace(key);
    PrefStore::Entry& entry = it->second;
    if (added || entry.isProtected != wanted.isProtected || entry.isInt != wanted.isInt ||
        entry.intValue != wanted.intValue || entry.textValue != wanted.textValue)
        state.dirty = true;
    entry = std::move(wanted);
}

const PrefStore::Entry* Find(const std::string& key, bool isProtected, bool isInt) {
    auto it = Store().entries.find(key);
    if (it == Store().entries.end()) return nullptr;
    if (it->second.isProtected != isProtected || it->second.isInt != isInt) return nullptr;
    return &it->second;
}

void ReleaseLock(State& state) {
    if (state.lockFd >= 0) ::close(state.lockFd);
    state.lockFd = -1;
    state.readOnly = false;
}

// Temporary files of the store's saves that a copy of the game killed while saving left behind.
// Only the holder of the lock calls this, so none of them is being written.
void RemoveStaleTemporaries(const std::string& folder) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.starts_with(FILE_NAME) && name.ends_with(".tmp")) fs::remove(it->path(), ec);
    }
}

// Takes the lock on the data folder. A second copy of the game on the same folder finds it taken:
// it reads the records but saves none, so the two never write over each other's saves.
void TakeLock(State& state, const std::string& folder) {
    ReleaseLock(state);
    const std::string path = (fs::path(folder) / LOCK_NAME).string();
    int fd;
    do fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return;  // a folder that cannot be written: saving says so itself
    int locked;
    do locked = ::flock(fd, LOCK_EX | LOCK_NB);
    while (locked != 0 && errno == EINTR);
    if (locked == 0) {
        state.lockFd = fd;
        RemoveStaleTemporaries(folder);
        return;
    }
    const int error = errno;
    ::close(fd);
    if (error != EWOULDBLOCK) return;  // a file system without locks: go on as before
    state.readOnly = true;
    std::cerr << "Preferences: another copy of the game is using " << folder
              << "; this copy reads the records from there but saves none of them (what it plays is not kept)"
              << std::endl;
}

}  // namespace

PrefStore::LoadResult PrefStore::Open(const std::string& folder) {
    State& state = Store();
    state.entries.clear();
    state.foreign.clear();
    state.foreignMembers.clear();
    state.folder = folder;
    state.generation = 0;
    state.goodFileText.reset();
    state.backupHeld = false;
    // Whatever the file held, until it is read whole and good the next save writes it anew.
    state.dirty = true;
    ReleaseLock(state);
    if (folder.empty()) {
        std::cerr << "Preferences: no folder given; running on defaults and nothing will be saved"
                  << std::endl;
        return LoadResult::Missing;
    }
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        std::cerr << "Preferences: cannot create the folder " << folder << " (" << ec.message()
                  << "); running on defaults" << std::endl;
        return LoadResult::Missing;
    }
    TakeLock(state, folder);

    const fs::path file = FilePath();
    const fs::path backupPath = SiblingPath(BACKUP_SUFFIX);
    const std::string backupName = backupPath.filename().string();
    FileRead main = ReadStoreFile(file);
    if (main.status == FileRead::Status::Good) {
        // Entries that cannot be read are not written back; the file as it was stays beside.
        std::string kept, error;
        if (!main.unreadable.empty() || !main.tooLarge.empty()) kept = KeepBadCopy(main.text, error);
        ReportIgnored(file, main, kept);
        ReportEarlierKey(file, main);
        Adopt(state, main);
        state.goodFileText = std::move(main.text);
        // Entries left out are dropped from the file at the next save, which also writes a file
        // of an earlier key under the current one.
        state.dirty = !main.unreadable.empty() || !main.tooLarge.empty() || main.earlierKey;
        // A backup that is not the second copy of this file (damaged since, or of an earlier
        // version, which kept the save before) is made one at the next save.
        std::string backupText, problem;
        if (DurableFile::Read(SiblingPath(BACKUP_SUFFIX).string(), MAX_FILE_SIZE, backupText, problem) !=
                DurableFile::ReadStatus::Ok ||
            backupText != *state.goodFileText)
            state.dirty = true;
        return LoadResult::Loaded;
    }

    // From here on prefs.json is not a good save: the backup is the last good copy there may be,
    // and no save replaces it until a launch loads prefs.json cleanly again.
    state.backupHeld = true;
    FileRead backup = ReadStoreFile(backupPath);
    if (main.status == FileRead::Status::Missing) {
        if (backup.status == FileRead::Status::Missing) {
            state.backupHeld = false;
            return LoadResult::Missing;  // a first start
        }
        const std::string what = file.string() + (main.danglingLink ? " is a link to a file that does not exist"
                                                                    : " is missing (deleted, or moved away)");
        if (backup.status == FileRead::Status::Good) {
            std::cerr << "Preferences: " << what << "; loaded the last good copy " << backupName << " (save "
                      << backup.generation << "), which stays as it is until the game starts cleanly from "
                      << FILE_NAME << " again" << std::endl;
            ReportIgnored(backupPath, backup, {});
            ReportEarlierKey(backupPath, backup);
            Adopt(state, backup);
            return LoadResult::RecoveredBackup;
        }
        if (backup.status == FileRead::Status::Unsealed) {
            ReportUnsealed(what + "; its backup ", backupPath, backup, "left it as it is");
            Adopt(state, backup);
            return LoadResult::Edited;
        }
        std::cerr << "Preferences: " << what << " and its backup " << backupName << " " << backup.problem
                  << "; every record starts from its default, and the backup is left as it is" << std::endl;
        return LoadResult::Corrupt;
    }

    // The file is not taken whole: keep it beside for whoever wants to look at it. What is not a
    // regular file (a pipe, a device) is not read, so there is nothing to copy; the next save
    // puts a file in its place.
    std::string keptLine = "left it as it is";
    if (main.readable) {
        std::string error;
        std::string kept = KeepBadCopy(main.text, error);
        keptLine = kept.empty() ? "could not keep a copy of it (" + error + ")" : "kept it as " + kept;
    }

    if (main.status == FileRead::Status::Unsealed) {
        if (backup.status == FileRead::Status::Good) {
            ReportIgnored(backupPath, backup, {});
            TakeWithBackup(state, main, backup, file, backupPath, keptLine);
            return LoadResult::RecoveredBackup;
        }
        // Without a good backup the file is loaded for what it holds in a form this version reads.
        ReportUnsealed("", file, main, keptLine);
        Adopt(state, main);
        return LoadResult::Edited;
    }

    // The file is damaged: fall back to the last good copy, or to the defaults.
    std::string line = "Preferences: " + file.string() + " " + main.problem + "; " + keptLine;
    if (backup.status == FileRead::Status::Good) {
        std::cerr << line << " and loaded the last good copy " << backupName << " (save " << backup.generation
                  << "), which stays as it is until the game starts cleanly from " << FILE_NAME << " again"
                  << std::endl;
        ReportIgnored(backupPath, backup, {});
        ReportEarlierKey(backupPath, backup);
        Adopt(state, backup);
        return LoadResult::RecoveredBackup;
    }
    std::cerr << line << "; there is no good backup, so every preference starts from its default"
              << std::endl;
    return LoadResult::Corrupt;
}

void PrefStore::Reset() {
    State& state = Store();
    state.entries.clear();
    state.foreign.clear();
    state.foreignMembers.clear();
    state.folder.clear();
    state.obfuscationKey = DEFAULT_OBFUSCATION_KEY;
    state.saveCount = 0;
    state.writeCount = 0;
    state.dirty = false;
    state.generation = 0;
    state.goodFileText.reset();
    state.backupHeld = false;
    ReleaseLock(state);
}

bool PrefStore::ReadOnly() {
    return Store().readOnly;
}

const std::string& PrefStore::Folder() {
    return Store().folder;
}

std::string PrefStore::FilePath() {
    if (Store().folder.empty()) return std::string();
    return (fs::path(Store().folder) / FILE_NAME).string();
}

void PrefStore::SetObfuscationKey(const std::string& key) {
    // Another key writes other bytes for the same entries.
    if (Store().obfuscationKey != key) Store().dirty = true;
    Store().obfuscationKey = key;
}

void PrefStore::SetInt(const std::string& key, int value) {
    Put(key, true, true, value, {});
}

int PrefStore::GetInt(const std::string& key, int defaultValue) {
    const Entry* entry = Find(key, true, true);
    return entry ? entry->intValue : defaultValue;
}

void PrefStore::SetString(const std::string& key, const std::string& value) {
    Put(key, true, false, 0, value);
}

std::string PrefStore::GetString(const std::string& key, const std::string& defaultValue) {
    const Entry* entry = Find(key, true, false);
    return entry ? entry->textValue : defaultValue;
}

void PrefStore::SetPlainInt(const std::string& key, int value) {
    Put(key, false, true, value, {});
}

int PrefStore::GetPlainInt(const std::string& key, int defaultValue) {
    const Entry* entry = Find(key, false, true);
    return entry ? entry->intValue : defaultValue;
}

void PrefStore::SetPlainString(const std::string& key, const std::string& value) {
    Put(key, false, false, 0, value);
}

std::string PrefStore::GetPlainString(const std::string& key, const std::string& defaultValue) {
    const Entry* entry = Find(key, false, false);
    return entry ? entry->textValue : defaultValue;
}

void PrefStore::SetBool(const std::string& key, bool value) {
    SetInt(key, value ? 1 : 0);
}

bool PrefStore::GetBool(const std::string& key, bool defaultValue) {
    if (!HasKey(key)) return defaultValue;
    // Any stored value other than the int 1 (2, a text, a plain entry) reads as false.
    return GetInt(key, 0) == 1;
}

void PrefStore::SetLong(const std::string& key, int64_t value) {
    SetString(key, IntText(value));
}

int64_t PrefStore::GetLong(const std::string& key, int64_t defaultValue) {
    const Entry* entry = Find(key, true, false);
    if (entry == nullptr) return defaultValue;
    // A stored text that is not a decimal 64-bit integer reads as the default rather than
    // failing the caller.
    return ParseWhole<int64_t>(entry->textValue).value_or(defaultValue);
}

void PrefStore::SetDouble(const std::string& key, double value) {
    SetPlainString(key, DoubleText(value));
}

double PrefStore::GetDouble(const std::string& key, double defaultValue) {
    const Entry* entry = Find(key, false, false);
    if (entry == nullptr) return defaultValue;
    if (entry->textValue.empty()) return 0.0;
    // Always read with '.' as the decimal point whatever the device's language, so a value
    // written under one number format reads back under any other; a text that does not parse
    // reads as the default.
    return ParseWhole<double>(entry->textValue).value_or(defaultValue);
}

bool PrefStore::HasKey(const std::string& key) {
    return Store().entries.count(key) != 0;
}

void PrefStore::DeleteKey(const std::string& key) {
    if (Store().entries.erase(key) + Store().foreign.erase(key) != 0) Store().dirty = true;
}

void PrefStore::DeleteAll() {
    if (!Store().entries.empty() || !Store().foreign.empty()) Store().dirty = true;
    Store().entries.clear();
    Store().foreign.clear();
}

bool PrefStore::Save() {
    State& state = Store();
    if (state.folder.empty()) return false;  // never opened: the store lives in memory only
    if (state.readOnly) return false;        // another copy of the game saves here (said at Open)
    // Nothing changed since the file was read or written: it already holds the store. A file
    // removed behind our back is written again.
    std::error_code ec;
    if (!state.dirty && fs::exists(FilePath(), ec)) {
        state.saveCount += 1;
        return true;
    }

    fs::create_directories(state.folder, ec);
    if (ec) {
        std::cerr << "Preferences: cannot save, the folder " << state.folder << " cannot be created ("
                  << ec.message() << ")" << std::endl;
        return false;
    }

    std::string text;
    std::vector<std::pair<size_t, std::string>> sizes;
    try {
        json entries = json::object();
        for (const auto& [key, entry] : state.entries) {
            entries[key] = EntryToJson(state.obfuscationKey, key, entry);
            sizes.emplace_back(key.size() + entry.textValue.size(), key);
        }
        for (const auto& [key, value] : state.foreign) entries[key] = value;
        json root = json::object();
        for (const auto& [name, value] : state.foreignMembers) root[name] = value;
        root["format"] = FORMAT;
        root["generation"] = state.generation + 1;
        root["key"] = KeyMemberText(state.obfuscationKey);
        root["entries"] = std::move(entries);
        std::string checksum = FileSeal(state.obfuscationKey, Dump(root, -1));
        root["checksum"] = checksum;
        text = FileText(root);
    } catch (const std::exception& e) {
        std::cerr << "Preferences: cannot save, the entries cannot be written out (" << e.what() << ")"
                  << std::endl;
        return false;
    }
    // A file the next start would refuse to read is never written: the last save stays in place.
    if (text.size() > MAX_FILE_SIZE) {
        std::sort(sizes.rbegin(), sizes.rend());
        std::vector<std::string> largest;
        for (size_t i = 0; i < sizes.size() && i < 3; ++i) largest.push_back(sizes[i].second);
        std::cerr << "Preferences: cannot save, the records would make a file of " << text.size()
                  << " bytes, more than the " << MAX_FILE_SIZE << " the game reads back; the largest are "
                  << NameKeys(largest) << "; the last save stays as it is" << std::endl;
        return false;
    }

    const fs::path file = FilePath();
    std::string error;
    if (!DurableFile::Write(file.string(), text, error)) {
        std::cerr << "Preferences: cannot save, " << error << std::endl;
        return false;
    }
    // The backup is a second whole copy of this save, written after it: whatever happens to one
    // of the two files, the other holds every record. After a start that did not load prefs.json
    // cleanly it is left as it is (see backupHeld).
    if (!state.backupHeld && !DurableFile::Write(SiblingPath(BACKUP_SUFFIX).string(), text, error))
        std::cerr << "Preferences: saved, but without refreshing the backup: " << error << std::endl;
    state.generation += 1;
    state.saveCount += 1;
    state.writeCount += 1;
    state.dirty = false;
    state.goodFileText = std::move(text);
    return true;
}

int PrefStore::SaveCount() {
    return Store().saveCount;
}

int PrefStore::WriteCount() {
    return Store().writeCount;
}

const std::map<std::string, PrefStore::Entry>& PrefStore::Entries() {
    return Store().entries;
}

std::string PrefStore::Checksum(const std::string& body) {
    return FileSeal(Store().obfuscationKey, body);
}
