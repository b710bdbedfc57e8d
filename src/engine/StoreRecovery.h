#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engine/StoreFormat.h"

// What the store does about damage: it says in one line what of a file it loaded or left out and
// why, merges a file that fails its seal with its good backup, and keeps a copy of a file it could
// not take whole beside the store (prefs.json.bad ...), so no record is lost without a trace.
namespace StoreRecovery {

// Names keys for a message: the first few, then how many more.
std::string NameKeys(const std::vector<std::string>& keys);
// Says what of a loaded file this version left aside; `kept` names the copy of it, if one was made.
void ReportIgnored(const std::filesystem::path& path, const StoreFormat::FileRead& read, const std::string& kept);
// Says that a good file was written under another store key than the current one.
void ReportEarlierKey(const std::filesystem::path& path, const StoreFormat::FileRead& read);
// Says what of a file that fails its seal was loaded and what was left out, key by key.
void ReportUnsealed(const std::string& lead, const std::filesystem::path& path, const StoreFormat::FileRead& read,
                    const std::string& keptLine);
// Merges a file that fails its seal with its good backup; the records to load are left in `backup`.
void TakeWithBackup(StoreFormat::FileRead& main, StoreFormat::FileRead& backup, const std::filesystem::path& file,
                    const std::filesystem::path& backupPath, const std::string& keptLine);
// The store file's name in `folder` with a suffix (".bak", ".bad" ...).
std::filesystem::path SiblingPath(const std::string& folder, const char* suffix);
// Keeps a copy of a file the store could not take whole beside it; the copy's file name, or empty
// with `error` set.
std::string KeepBadCopy(const std::string& folder, const std::string& text, std::string& error);

}  // namespace StoreRecovery
