#include "engine/StoreFormat.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cstring>
#include <iterator>
#include <limits>
#include <sstream>
#include <system_error>

#include "engine/DurableFile.h"
#include "engine/JsonReader.h"
#include "engine/PrefKinds.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace StoreFormat {

constexpr uint64_t FNV_OFFSET = 0xcbf29ce484222325ull;
constexpr uint64_t FNV_PRIME = 0x100000001b3ull;
constexpr char BASE64_ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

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

// Why entries of an unsealed file are not taken.
constexpr const char* CLEAR_WHERE_PROTECTED = "a clear value where the game keeps a protected one";
constexpr const char* OTHER_KEY = "a protected value, not taken with the others";

std::string KeyMemberText(const std::string& storeKey) {
    return Base64Encode(Obfuscate(KEY_MEMBER_KEY, "key", storeKey));
}

// The keys a file may have been written with: the one it names, the current one, the one the
// game has always shipped with.
std::vector<std::string> CandidateKeys(const json& root, const std::string& currentKey) {
    std::vector<std::string> keys;
    auto add = [&keys](const std::string& key) {
        if (!key.empty() && std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
    };
    if (const json* named = Member(root, "key"); named != nullptr && named->is_string()) {
        if (std::optional<std::string> bytes = Base64Decode(named->get_ref<const std::string&>()))
            add(Obfuscate(KEY_MEMBER_KEY, "key", *bytes));
    }
    add(currentKey);
    add(DEFAULT_OBFUSCATION_KEY);
    return keys;
}

FileRead ReadStoreFile(const fs::path& path, const std::string& currentKey) {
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
        const std::vector<std::string> keys = CandidateKeys(root, currentKey);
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
        read.earlierKey = trust == Trust::Sealed && read.storeKey != currentKey;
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

}  // namespace StoreFormat
