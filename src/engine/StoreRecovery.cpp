#include "engine/StoreRecovery.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <system_error>
#include <utility>

#include "engine/DurableFile.h"
#include "engine/Log.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace StoreRecovery {

using namespace StoreFormat;

std::string NameKeys(const std::vector<std::string>& keys) {
    std::string out;
    for (size_t i = 0; i < keys.size() && i < MAX_NAMED_KEYS; ++i) {
        if (i > 0) out += ", ";
        out += "\"" + keys[i] + "\"";
    }
    if (keys.size() > MAX_NAMED_KEYS) out += " and " + std::to_string(keys.size() - MAX_NAMED_KEYS) + " more";
    return out;
}

// Says in one line what of a loaded file this version left aside; `kept` names the copy of the
// file as it was, when one was made.
void ReportIgnored(const fs::path& path, const FileRead& read, const std::string& kept) {
    if (read.foreign.empty() && read.unreadable.empty() && read.foreignMembers.empty() && read.tooLarge.empty() &&
        read.format <= FORMAT)
        return;
    std::string line = "loaded ";
    line += path.string();
    if (read.format > FORMAT)
        line += ", written by a newer version of the game (store format " + std::to_string(read.format) +
                ", this version knows " + std::to_string(FORMAT) + "),";
    if (read.foreign.empty() && read.unreadable.empty() && read.foreignMembers.empty() && read.tooLarge.empty()) {
        Log::Warn("Preferences", line, " and read everything in it this version knows");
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
    Log::Warn("Preferences", line);
}

// Says that a good file was written under another store key than the current one.
void ReportEarlierKey(const fs::path& path, const FileRead& read) {
    if (!read.earlierKey) return;
    Log::Warn("Preferences", path.string(),
              " was written under an earlier store key; its records were read with that key and are saved under the "
              "current one from now on");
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


// How a file that fails its seal came to be, in a player's words.
std::string ChangedOutside(const fs::path& path, const FileRead& read) {
    return path.string() + " " + read.problem +
           ": it was changed after the game saved it (damaged on the disk, edited by hand, or written by another"
           " version of the game or under another store key)";
}

// Says in one line what of a store file that fails its seal was loaded and what was left out,
// key by key, with the reason; `keptLine` says where the file as it was is kept.
void ReportUnsealed(const std::string& lead, const fs::path& path, const FileRead& read, const std::string& keptLine) {
    std::string line = lead + ChangedOutside(path, read) + "; " + keptLine + " and loaded the " +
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
    Log::Warn("Preferences", line, "; the file is written anew, sealed, at the next save");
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
// not have is left out. When the backup is at least as new as the file, it is taken whole. The
// records to load are left in `backup`, and what was done is said in one line.
void TakeWithBackup(FileRead& main, FileRead& backup, const fs::path& file, const fs::path& backupPath,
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

    std::string line = ChangedOutside(file, main) + "; " + keptLine;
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
    Log::Warn("Preferences", line, "; ", backupPath.filename().string(),
              " stays as it is until the game starts cleanly from ", FILE_NAME, " again");

    backup.entries = std::move(entries);
    backup.foreign = std::move(foreign);
    backup.generation = std::max(backup.generation, main.generation);
}

fs::path SiblingPath(const std::string& folder, const char* suffix) {
    fs::path path = fs::path(folder) / FILE_NAME;
    path += suffix;
    return path;
}

// Keeps a copy of `text` (a file the store could not take whole) beside the store as
// prefs.json.bad, or under the next free number when earlier copies are there; a copy of the
// same text is not made twice, and past MAX_BAD_COPIES the oldest copy gives way. Returns the
// file name of the copy, or empty with `error` set.
std::string KeepBadCopy(const std::string& folder, const std::string& text, std::string& error) {
    std::vector<fs::path> copies;
    for (int i = 0; i < MAX_BAD_COPIES; ++i) {
        std::string suffix = BAD_SUFFIX;
        if (i > 0) suffix.append(1, '.').append(std::to_string(i));
        copies.push_back(SiblingPath(folder, suffix.c_str()));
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

}  // namespace StoreRecovery
