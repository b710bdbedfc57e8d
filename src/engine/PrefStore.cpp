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
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string_view>
#include <system_error>
#include <utility>

#include "engine/DurableFile.h"
#include "engine/Log.h"
#include "engine/PrefKinds.h"
#include "engine/StoreFormat.h"
#include "engine/StoreRecovery.h"

namespace fs = std::filesystem;
using nlohmann::json;
using namespace StoreFormat;
using namespace StoreRecovery;

// The typed store: the records in memory, their kinds, the lock on the data folder, and loading
// and saving through the store file's format (StoreFormat) and its recovery from damage
// (StoreRecovery).
namespace {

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

// Takes what a file read holds as the store's contents.
void Adopt(State& state, FileRead& read) {
    state.entries = std::move(read.entries);
    state.foreign = std::move(read.foreign);
    state.foreignMembers = std::move(read.foreignMembers);
    state.generation = read.generation;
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
    Log::Warn("Preferences", "another copy of the game is using ", folder,
              "; this copy reads the records from there but saves none of them (what it plays is not kept)");
}

}  // namespace

namespace {

// Loads the last good copy in place of the store file that `why` says what happened to, says so,
// and keeps the copy as it is until a launch loads the store file cleanly again.
PrefStore::LoadResult LoadBackup(State& state, const std::string& why, const fs::path& backupPath, FileRead& backup) {
    Log::Warn("Preferences", why, "loaded the last good copy ", backupPath.filename().string(), " (save ",
              backup.generation, "), which stays as it is until the game starts cleanly from ", FILE_NAME, " again");
    ReportIgnored(backupPath, backup, {});
    ReportEarlierKey(backupPath, backup);
    Adopt(state, backup);
    return PrefStore::LoadResult::RecoveredBackup;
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
        Log::Warn("Preferences", "no folder given; running on defaults and nothing will be saved");
        return LoadResult::Missing;
    }
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        Log::Warn("Preferences", "cannot create the folder ", folder, " (", ec.message(), "); running on defaults");
        return LoadResult::Missing;
    }
    TakeLock(state, folder);

    const fs::path file = FilePath();
    const fs::path backupPath = SiblingPath(state.folder, BACKUP_SUFFIX);
    const std::string backupName = backupPath.filename().string();
    FileRead main = ReadStoreFile(file, state.obfuscationKey);
    if (main.status == FileRead::Status::Good) {
        // Entries that cannot be read are not written back; the file as it was stays beside.
        std::string kept, error;
        if (!main.unreadable.empty() || !main.tooLarge.empty()) kept = KeepBadCopy(state.folder, main.text, error);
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
        if (DurableFile::Read(SiblingPath(state.folder, BACKUP_SUFFIX).string(), MAX_FILE_SIZE, backupText, problem) !=
                DurableFile::ReadStatus::Ok ||
            backupText != *state.goodFileText)
            state.dirty = true;
        return LoadResult::Loaded;
    }

    // From here on prefs.json is not a good save: the backup is the last good copy there may be,
    // and no save replaces it until a launch loads prefs.json cleanly again.
    state.backupHeld = true;
    FileRead backup = ReadStoreFile(backupPath, state.obfuscationKey);
    if (main.status == FileRead::Status::Missing) {
        if (backup.status == FileRead::Status::Missing) {
            state.backupHeld = false;
            return LoadResult::Missing;  // a first start
        }
        const std::string what = file.string() + (main.danglingLink ? " is a link to a file that does not exist"
                                                                    : " is missing (deleted, or moved away)");
        if (backup.status == FileRead::Status::Good) return LoadBackup(state, what + "; ", backupPath, backup);
        if (backup.status == FileRead::Status::Unsealed) {
            ReportUnsealed(what + "; its backup ", backupPath, backup, "left it as it is");
            Adopt(state, backup);
            return LoadResult::Edited;
        }
        Log::Warn("Preferences", what, " and its backup ", backupName, " ", backup.problem,
                  "; every record starts from its default, and the backup is left as it is");
        return LoadResult::Corrupt;
    }

    // The file is not taken whole: keep it beside for whoever wants to look at it. What is not a
    // regular file (a pipe, a device) is not read, so there is nothing to copy; the next save
    // puts a file in its place.
    std::string keptLine = "left it as it is";
    if (main.readable) {
        std::string error;
        std::string kept = KeepBadCopy(state.folder, main.text, error);
        keptLine = kept.empty() ? "could not keep a copy of it (" + error + ")" : "kept it as " + kept;
    }

    if (main.status == FileRead::Status::Unsealed) {
        if (backup.status == FileRead::Status::Good) {
            ReportIgnored(backupPath, backup, {});
            TakeWithBackup(main, backup, file, backupPath, keptLine);
            Adopt(state, backup);
            return LoadResult::RecoveredBackup;
        }
        // Without a good backup the file is loaded for what it holds in a form this version reads.
        ReportUnsealed("", file, main, keptLine);
        Adopt(state, main);
        return LoadResult::Edited;
    }

    // The file is damaged: fall back to the last good copy, or to the defaults.
    const std::string line = file.string() + " " + main.problem + "; " + keptLine;
    if (backup.status == FileRead::Status::Good) return LoadBackup(state, line + " and ", backupPath, backup);
    Log::Warn("Preferences", line, "; there is no good backup, so every preference starts from its default");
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
        Log::Warn("Preferences", "cannot save, the folder ", state.folder, " cannot be created (", ec.message(), ")");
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
        Log::Warn("Preferences", "cannot save, the entries cannot be written out (", e.what(), ")");
        return false;
    }
    // A file the next start would refuse to read is never written: the last save stays in place.
    if (text.size() > MAX_FILE_SIZE) {
        std::sort(sizes.rbegin(), sizes.rend());
        std::vector<std::string> largest;
        for (size_t i = 0; i < sizes.size() && i < 3; ++i) largest.push_back(sizes[i].second);
        Log::Warn("Preferences", "cannot save, the records would make a file of ", text.size(),
                  " bytes, more than the ", MAX_FILE_SIZE, " the game reads back; the largest are ", NameKeys(largest),
                  "; the last save stays as it is");
        return false;
    }

    const fs::path file = FilePath();
    std::string error;
    if (!DurableFile::Write(file.string(), text, error)) {
        Log::Warn("Preferences", "cannot save, ", error);
        return false;
    }
    // The backup is a second whole copy of this save, written after it: whatever happens to one
    // of the two files, the other holds every record. After a start that did not load prefs.json
    // cleanly it is left as it is (see backupHeld).
    if (!state.backupHeld && !DurableFile::Write(SiblingPath(state.folder, BACKUP_SUFFIX).string(), text, error))
        Log::Warn("Preferences", "saved, but without refreshing the backup: ", error);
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
