#include "engine/PrefStore.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string_view>
#include <system_error>
#include <utility>

#include "engine/PrefKinds.h"

namespace fs = std::filesystem;
using nlohmann::json;

// The store file, as written by Save():
//
//   {"checksum": "...", "entries": {"coins": {"k": "p", "t": "i", "v": "q8Zr"}, ...},
//    "format": 1, "generation": 12}
//
// "k" is the kind of entry ("p" protected, "c" clear), "t" its type ("i" int, "s" text) and
// "v" its value: a JSON number or text for clear entries, the obfuscated bytes in base64 for
// protected ones. "generation" counts the saves of this file. "checksum" seals everything
// else. Saves replace the file by an atomic rename, so a file cut short by a crash is never in
// its place: a file that does not parse is damaged and is not loaded at all, while a store file
// that parses but fails its seal was edited by hand or written by another version of the game,
// and what it holds in a form this version reads is loaded (see ReadStoreFile).
namespace {

constexpr int FORMAT = 1;
constexpr const char* FILE_NAME = "prefs.json";
constexpr const char* TEMP_SUFFIX = ".tmp";
constexpr const char* BACKUP_SUFFIX = ".bak";
constexpr const char* BAD_SUFFIX = ".bad";
// Used only until the game hands over the key from its settings.
constexpr const char* DEFAULT_OBFUSCATION_KEY = "Brickwell/prefs/3c9e51d7a04b";
// A store of small records is a few kilobytes; anything this big is not ours.
constexpr std::uintmax_t MAX_FILE_SIZE = 16u << 20;
// How many ignored keys a message names before it only counts them.
constexpr size_t MAX_NAMED_KEYS = 5;
// Copies of files the store could not take that are kept beside it (prefs.json.bad, then
// prefs.json.bad.1 ...): a second damaged file must not replace the only copy of the first,
// and a problem that comes back at every launch must not fill the disk.
constexpr int MAX_BAD_COPIES = 10;
// The members of the file this version reads and writes itself.
constexpr const char* OWN_MEMBERS[] = {"checksum", "entries", "format", "generation"};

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
    // The exact text of prefs.json as last read or written when it was good. Save() turns the
    // file on disk into the backup only while it still holds this text, so a file that was
    // found damaged, or changed behind our back, never replaces the last good backup.
    std::optional<std::string> goodFileText;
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
std::string Obfuscate(const std::string& entryKey, std::string_view bytes) {
    uint64_t state = KeyedHash(FNV_OFFSET, Store().obfuscationKey, entryKey);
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

json EntryToJson(const std::string& key, const PrefStore::Entry& entry) {
    json out = json::object();
    out["k"] = entry.isProtected ? "p" : "c";
    out["t"] = entry.isInt ? "i" : "s";
    if (entry.isProtected) {
        std::string clear = entry.isInt ? IntText(entry.intValue) : entry.textValue;
        out["v"] = Base64Encode(Obfuscate(key, clear));
    } else if (entry.isInt) {
        out["v"] = entry.intValue;
    } else {
        out["v"] = entry.textValue;
    }
    return out;
}

enum class EntryRead { Ok, UnknownKind, Unreadable };

// How far a file's entries are trusted: a sealed file is as the game wrote it; an unsealed one
// (edited, or written by another version) has its protected ints taken only in the exact form
// this game writes them.
enum class Trust { Sealed, Unsealed };

EntryRead EntryFromJson(const std::string& key, const json& value, PrefStore::Entry& entry, Trust trust) {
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
        std::string clear = Obfuscate(key, *bytes);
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
    std::map<std::string, PrefStore::Entry> entries;
    int64_t generation = 0;
    bool hasGeneration = false;
    std::map<std::string, json> foreign;  // entries of a kind this version does not know
    std::vector<std::string> unreadable;  // entries of a known kind whose value does not decode
    // Unsealed files: entries that decode but are not taken, each with the reason.
    std::vector<std::pair<std::string, std::string>> distrusted;
    // Unsealed files: most protected values do not decode with this game's key, so none is taken.
    bool protectedDistrusted = false;
    std::map<std::string, json> foreignMembers;  // members of the file this version does not know
    int64_t format = FORMAT;
};

// Why entries of an unsealed file are not taken.
constexpr const char* CLEAR_WHERE_PROTECTED = "a clear value where the game keeps a protected one";
constexpr const char* OTHER_KEY = "a protected value, not taken with the others";

FileRead ReadStoreFile(const fs::path& path) {
    FileRead read;
    std::error_code ec;
    fs::file_status status = fs::status(path, ec);
    if (ec || status.type() == fs::file_type::not_found) {
        if (ec && ec != std::errc::no_such_file_or_directory) {
            read.status = FileRead::Status::Bad;
            read.problem = "cannot be examined (" + ec.message() + ")";
        }
        return read;
    }
    read.status = FileRead::Status::Bad;
    if (status.type() != fs::file_type::regular) {
        read.problem = "is not a regular file";
        return read;
    }
    std::uintmax_t size = fs::file_size(path, ec);
    if (ec) {
        read.problem = "cannot be read (" + ec.message() + ")";
        return read;
    }
    if (size > MAX_FILE_SIZE) {
        read.problem = "is far too large to be a store file (" + std::to_string(size) + " bytes)";
        return read;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        read.problem = "cannot be opened (" + std::string(std::strerror(errno)) + ")";
        return read;
    }
    read.text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        read.problem = "cannot be read";
        return read;
    }
    if (read.text.empty()) {
        read.problem = "is empty (probably cut short while being written)";
        return read;
    }

    try {
        json root = json::parse(read.text, nullptr, false);
        if (root.is_discarded()) {
            read.problem = "is not valid JSON (probably cut short while being written, or damaged)";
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
        Trust trust = Trust::Sealed;
        if (checksum == nullptr) {
            trust = Trust::Unsealed;
            read.problem = "has no checksum";
        } else {
            std::string expected = checksum->get<std::string>();
            root.erase("checksum");
            if (PrefStore::Checksum(Dump(root, -1)) != expected) {
                trust = Trust::Unsealed;
                read.problem = "fails its checksum";
            }
        }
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
                             [&](const char* own) { return name == own; }) == std::end(OWN_MEMBERS))
                read.foreignMembers[name] = member.value();
        }
        int protectedSeen = 0, protectedUnreadable = 0;
        for (const auto& [key, value] : entries->items()) {
            PrefStore::Entry entry;
            const bool markedProtected = value.is_object() && value.value("k", json()) == "p";
            EntryRead result = EntryFromJson(key, value, entry, trust);
            if (markedProtected && result != EntryRead::UnknownKind) {
                ++protectedSeen;
                if (result == EntryRead::Unreadable) ++protectedUnreadable;
            }
            switch (result) {
                case EntryRead::Ok:
                    // An edit cannot turn a record the game keeps protected into a clear one.
                    if (trust == Trust::Unsealed && !entry.isProtected && PrefKinds::Known() &&
                        !PrefKinds::IsPlain(key)) {
                        read.distrusted.emplace_back(key, CLEAR_WHERE_PROTECTED);
                        break;
                    }
                    read.entries[key] = std::move(entry);
                    break;
                case EntryRead::UnknownKind:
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
                if (!it->second.isProtected) {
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
    if (read.foreign.empty() && read.unreadable.empty() && read.foreignMembers.empty() && read.format <= FORMAT)
        return;
    std::string line = "Preferences: loaded " + path.string();
    if (read.format > FORMAT)
        line += ", written by a newer version of the game (store format " + std::to_string(read.format) +
                ", this version knows " + std::to_string(FORMAT) + "),";
    if (read.foreign.empty() && read.unreadable.empty() && read.foreignMembers.empty()) {
        std::cerr << line << " and read everything in it this version knows" << std::endl;
        return;
    }
    line += " but ignored ";
    if (!read.foreignMembers.empty()) {
        std::vector<std::string> names;
        for (const auto& [name, value] : read.foreignMembers) names.push_back(name);
        line += "the parts of the file this version does not know, which are kept in it as they are: " +
                NameKeys(names);
        if (!read.foreign.empty() || !read.unreadable.empty()) line += "; and ";
    }
    if (!read.foreign.empty()) {
        std::vector<std::string> keys;
        for (const auto& [key, value] : read.foreign) keys.push_back(key);
        line += std::to_string(keys.size()) +
                " entries of a kind this version does not know (written by a newer version?), which"
                " are kept in the file as they are: " +
                NameKeys(keys);
    }
    if (!read.unreadable.empty()) {
        if (!read.foreign.empty()) line += "; and ";
        line += std::to_string(read.unreadable.size()) +
                " entries whose value cannot be read, which start from their defaults: " +
                NameKeys(read.unreadable);
        if (!kept.empty()) line += " (the file as it was is kept as " + kept + ")";
    }
    std::cerr << line << std::endl;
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

// Says in one line what of a store file that fails its seal was loaded and what was left out,
// key by key, with the reason; `keptLine` says where the file as it was is kept.
// Takes what a file read holds as the store's contents.
void Adopt(State& state, FileRead& read) {
    state.entries = std::move(read.entries);
    state.foreign = std::move(read.foreign);
    state.foreignMembers = std::move(read.foreignMembers);
    state.generation = read.generation;
}

void ReportUnsealed(const fs::path& path, const FileRead& read, const std::string& keptLine) {
    std::string line = "Preferences: " + path.string() + " " + read.problem +
                       ", so it was edited by hand or written by another version of the game (or with another"
                       " store key); " + keptLine + " and loaded the " + Count(read.entries.size(), "entry", "entries") +
                       " this version can read of it";
    if (read.format > FORMAT)
        line += " (store format " + std::to_string(read.format) + ", this version knows " + std::to_string(FORMAT) + ")";
    std::vector<std::pair<std::string, std::string>> dropped;
    for (const std::string& key : read.unreadable) dropped.emplace_back(key, "its value cannot be read");
    dropped.insert(dropped.end(), read.distrusted.begin(), read.distrusted.end());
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

std::string ErrnoText() {
    return std::strerror(errno);
}

bool WriteAll(int fd, const std::string& text) {
    const char* data = text.data();
    size_t left = text.size();
    while (left > 0) {
        ssize_t n = ::write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

// Writes `text` to `path` and forces it to the disk before returning.
bool WriteDurably(const fs::path& path, const std::string& text, std::string& error) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot create " + path.string() + " (" + ErrnoText() + ")";
        return false;
    }
    bool ok = WriteAll(fd, text);
    if (!ok) error = "cannot write " + path.string() + " (" + ErrnoText() + ")";
    if (ok && ::fsync(fd) != 0) {
        error = "cannot flush " + path.string() + " to the disk (" + ErrnoText() + ")";
        ok = false;
    }
    if (::close(fd) != 0 && ok) {
        error = "cannot finish writing " + path.string() + " (" + ErrnoText() + ")";
        ok = false;
    }
    return ok;
}

// Copies `from` to `to` and forces the copy to the disk. Written out here rather than taken from
// std::filesystem::copy_file, which gives up when a signal interrupts it (EINTR): a copy of a
// damaged store file must not be lost to a timer going off.
bool CopyDurably(const fs::path& from, const fs::path& to, std::string& error) {
    int in;
    do in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    while (in < 0 && errno == EINTR);
    if (in < 0) {
        error = "cannot open " + from.string() + " (" + ErrnoText() + ")";
        return false;
    }
    int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0) {
        error = "cannot create " + to.string() + " (" + ErrnoText() + ")";
        ::close(in);
        return false;
    }
    bool ok = true;
    std::string buffer(1 << 16, '\0');
    for (;;) {
        ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = "cannot read " + from.string() + " (" + ErrnoText() + ")";
            ok = false;
            break;
        }
        if (n == 0) break;
        if (!WriteAll(out, buffer.substr(0, static_cast<size_t>(n)))) {
            error = "cannot write " + to.string() + " (" + ErrnoText() + ")";
            ok = false;
            break;
        }
    }
    if (ok && ::fsync(out) != 0) {
        error = "cannot flush " + to.string() + " to the disk (" + ErrnoText() + ")";
        ok = false;
    }
    ::close(in);
    if (::close(out) != 0 && ok) {
        error = "cannot finish writing " + to.string() + " (" + ErrnoText() + ")";
        ok = false;
    }
    return ok;
}

// Makes the renames in the folder durable too. Some file systems refuse fsync on a folder;
// the rename itself is still atomic there, so that is not an error.
void SyncFolder(const fs::path& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

std::optional<std::string> ReadWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return text;
}

// Keeps the current store file as the backup. The file is never changed in place (every save
// renames a new file over it), so a hard link to it is a complete, stable copy; where links
// are not available the file is copied. The backup is swapped in by a rename, so it too is
// always whole.
bool KeepBackup(const fs::path& file, const fs::path& backup, std::string& error) {
    fs::path staging = backup;
    staging += TEMP_SUFFIX;
    ::unlink(staging.c_str());
    if (::link(file.c_str(), staging.c_str()) != 0) {
        std::optional<std::string> text = ReadWhole(file);
        if (!text) {
            error = "cannot read " + file.string() + " to back it up";
            return false;
        }
        if (!WriteDurably(staging, *text, error)) return false;
    }
    if (::rename(staging.c_str(), backup.c_str()) != 0) {
        error = "cannot rename " + staging.string() + " to " + backup.string() + " (" + ErrnoText() + ")";
        ::unlink(staging.c_str());
        return false;
    }
    return true;
}

fs::path SiblingPath(const char* suffix) {
    fs::path path = fs::path(Store().folder) / FILE_NAME;
    path += suffix;
    return path;
}

// True when the two files hold the same bytes.
bool SameFile(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    std::uintmax_t size = fs::file_size(a, ec);
    if (ec || size != fs::file_size(b, ec) || ec || size > MAX_FILE_SIZE) return false;
    std::optional<std::string> first = ReadWhole(a), second = ReadWhole(b);
    return first && second && *first == *second;
}

// Keeps a copy of `file` (a file the store could not take whole) beside the store as
// prefs.json.bad, or under the next free number when earlier copies are there; a copy of the
// same text is not made twice, and past MAX_BAD_COPIES the oldest copy gives way. Returns the
// file name of the copy, or empty with `error` set.
std::string KeepBadCopy(const fs::path& file, std::string& error) {
    std::vector<fs::path> copies;
    for (int i = 0; i < MAX_BAD_COPIES; ++i) {
        fs::path path = SiblingPath(BAD_SUFFIX);
        if (i > 0) path += "." + std::to_string(i);
        copies.push_back(path);
    }
    std::optional<fs::path> target;
    std::error_code ec;
    for (const fs::path& path : copies) {
        if (!fs::exists(path, ec)) {
            if (!target) target = path;
            continue;
        }
        if (SameFile(path, file)) return path.filename().string();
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
    fs::path staging = *target;
    staging += TEMP_SUFFIX;
    if (!CopyDurably(file, staging, error)) {
        ::unlink(staging.c_str());
        return {};
    }
    if (::rename(staging.c_str(), target->c_str()) != 0) {
        error = "cannot rename " + staging.string() + " (" + ErrnoText() + ")";
        ::unlink(staging.c_str());
        return {};
    }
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

}  // namespace

PrefStore::LoadResult PrefStore::Open(const std::string& folder) {
    State& state = Store();
    state.entries.clear();
    state.foreign.clear();
    state.foreignMembers.clear();
    state.folder = folder;
    state.generation = 0;
    state.goodFileText.reset();
    // Whatever the file held, until it is read whole and good the next save writes it anew.
    state.dirty = true;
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

    fs::path file = FilePath();
    FileRead main = ReadStoreFile(file);
    if (main.status == FileRead::Status::Missing) return LoadResult::Missing;
    if (main.status == FileRead::Status::Good) {
        // Entries that cannot be read are not written back; the file as it was stays beside.
        std::string kept, error;
        if (!main.unreadable.empty()) kept = KeepBadCopy(file, error);
        ReportIgnored(file, main, kept);
        Adopt(state, main);
        state.goodFileText = std::move(main.text);
        // Entries left out are dropped from the file at the next save.
        state.dirty = !main.unreadable.empty();
        return LoadResult::Loaded;
    }

    // The file is not taken whole: keep it beside for whoever wants to look at it.
    std::string error;
    std::string kept = KeepBadCopy(file, error);
    std::string keptLine = kept.empty() ? "could not keep a copy of it (" + error + ")" : "kept it as " + kept;
    fs::path backupPath = SiblingPath(BACKUP_SUFFIX);
    FileRead backup = ReadStoreFile(backupPath);

    if (main.status == FileRead::Status::Unsealed) {
        // An edited file or another version's is loaded for what it holds, unless the good
        // backup is at least as new (the file in place is then an older one put back), or the
        // file's protected values were written under another key while the backup's read.
        const bool backupGood = backup.status == FileRead::Status::Good;
        const bool backupAsNew = backupGood && main.hasGeneration && backup.generation >= main.generation;
        if (backupGood && (backupAsNew || main.protectedDistrusted)) {
            std::cerr << "Preferences: " << file.string() << " " << main.problem
                      << ", so it was edited by hand or written by another version of the game (or with another"
                         " store key); "
                      << keptLine << " and loaded the good copy " << backupPath.filename().string()
                      << (backupAsNew ? ", which is at least as new (save " + std::to_string(backup.generation) +
                                            ", the file's " + std::to_string(main.generation) + ")"
                                      : ", whose protected values this game can read")
                      << std::endl;
            ReportIgnored(backupPath, backup, {});
            Adopt(state, backup);
            return LoadResult::RecoveredBackup;
        }
        // The file is not the game's own, so it never becomes the backup (goodFileText stays
        // empty): the next save writes it anew and the backup stays as it is until then.
        ReportUnsealed(file, main, keptLine);
        Adopt(state, main);
        return LoadResult::Edited;
    }

    // The file is damaged: fall back to the last good copy, or to the defaults.
    std::string line = "Preferences: " + file.string() + " " + main.problem + "; " + keptLine;
    if (backup.status == FileRead::Status::Good) {
        std::cerr << line << " and loaded the previous good copy " << backupPath.filename().string()
                  << std::endl;
        ReportIgnored(backupPath, backup, {});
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
    try {
        json entries = json::object();
        for (const auto& [key, entry] : state.entries) entries[key] = EntryToJson(key, entry);
        for (const auto& [key, value] : state.foreign) entries[key] = value;
        json root = json::object();
        for (const auto& [name, value] : state.foreignMembers) root[name] = value;
        root["format"] = FORMAT;
        root["generation"] = state.generation + 1;
        root["entries"] = std::move(entries);
        std::string checksum = Checksum(Dump(root, -1));
        root["checksum"] = checksum;
        text = FileText(root);
    } catch (const std::exception& e) {
        std::cerr << "Preferences: cannot save, the entries cannot be written out (" << e.what() << ")"
                  << std::endl;
        return false;
    }

    fs::path file = FilePath();
    fs::path temp = SiblingPath(TEMP_SUFFIX);
    std::string error;
    if (!WriteDurably(temp, text, error)) {
        std::cerr << "Preferences: cannot save, " << error << std::endl;
        ::unlink(temp.c_str());
        return false;
    }
    // Only a file we know to be good may become the backup (see goodFileText).
    if (state.goodFileText) {
        std::optional<std::string> onDisk = ReadWhole(file);
        if (onDisk && *onDisk == *state.goodFileText &&
            !KeepBackup(file, SiblingPath(BACKUP_SUFFIX), error)) {
            std::cerr << "Preferences: saving without refreshing the backup, " << error << std::endl;
        }
    }
    if (::rename(temp.c_str(), file.c_str()) != 0) {
        std::cerr << "Preferences: cannot save, cannot rename " << temp.string() << " to " << file.string()
                  << " (" << ErrnoText() << ")" << std::endl;
        ::unlink(temp.c_str());
        return false;
    }
    SyncFolder(state.folder);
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
    // Two independently seeded lanes give 128 bits, so damage goes unnoticed only by a fluke.
    const std::string& key = Store().obfuscationKey;
    uint64_t first = KeyedHash(FNV_OFFSET ^ 0x5bd1e9955bd1e995ull, key, body);
    uint64_t second = KeyedHash(Mix(FNV_OFFSET) ^ body.size(), key, body);
    std::ostringstream out;
    out << std::hex;
    out.fill('0');
    out.width(16);
    out << first;
    out.width(16);
    out << second;
    return out.str();
}
