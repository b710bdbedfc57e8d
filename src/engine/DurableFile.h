#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Files the game keeps in its data folder, written so that a crash or a power cut leaves either
// the old or the new contents in place, never a mix, and read only when they are what they claim
// to be: a regular file (a symlink to one is followed) of a bounded size. A FIFO, a device, a
// folder or a file far too large is refused at once, without reading or waiting on it.
class DurableFile {
public:
    enum class ReadStatus { Ok, Missing, NotRegular, TooLarge, Failed };

    // Reads the whole file at `path` into `text`. On anything but Ok, `problem` says why in words
    // that follow the file's name ("is not a regular file", "is far too large ...").
    static ReadStatus Read(const std::string& path, uintmax_t maxBytes, std::string& text, std::string& problem);

    // Writes `text` as the new contents of `path`: into a temporary file of a name no other
    // process uses beside it, forced to the disk, then renamed over `path`, and the folder
    // forced to the disk too. On failure nothing at `path` changed and `error` says why.
    static bool Write(const std::string& path, std::string_view text, std::string& error);
    // How many Write calls have succeeded since the program started: a page that keeps the data
    // folder in browser storage copies out what changed whenever this moves.
    static uint64_t WriteCount();

    // A name beside `path` for a temporary file that no other process or call picks:
    // "path.<pid>.<count>.tmp".
    static std::string TemporaryPath(const std::string& path);

    // Makes the renames in a folder durable. Some file systems refuse to flush a folder; the
    // rename itself is atomic there all the same, so that is not an error.
    static void SyncFolder(const std::string& folder);
};
