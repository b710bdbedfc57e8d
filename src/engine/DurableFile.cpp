/*
 * Reads whole files under a size bound, and replaces files so that the path holds either the old
 * text or the complete new one. Write fills a temporary file, flushes it, renames it over the
 * target and then flushes the folder; this order is what keeps the promise, and a failure before
 * the rename leaves the target as it was. Problems found by Read are worded to follow a file's
 * name, as in "does not exist".
 */
#include "engine/DurableFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace {

// Counts only writes that went through to the end; atomic, so threads may write and ask at once.
std::atomic<uint64_t> writes{0};

std::string ErrnoText(int error) {
    return std::strerror(error);
}

bool WriteAll(int fd, std::string_view text) {
    const char* data = text.data();
    size_t left = text.size();
    while (left > 0) {
        // A write may take only part of the text, so the rest is offered again until nothing is
        // left. On failure errno is left as it is for the caller's message.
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

}  // namespace

// `text` is emptied first and again on a late failure, so it holds something only when the status
// is Ok.
DurableFile::ReadStatus DurableFile::Read(const std::string& path, uintmax_t maxBytes, std::string& text,
                                          std::string& problem) {
    text.clear();
    // Non-blocking, so that opening a FIFO never waits for a writer; the flag is dropped for the
    // reads of a regular file, where it means nothing anyway.
    int fd;
    // A signal may interrupt the opening, which is then tried again. O_NOCTTY keeps a terminal at
    // this path from becoming the process's controlling one.
    do fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        // Kept at once, as later library calls may change errno.
        const int error = errno;
        if (error == ENOENT) {
            problem = "does not exist";
            return ReadStatus::Missing;
        }
        if (error == EISDIR) {
            problem = "is not a regular file (a folder)";
            return ReadStatus::NotRegular;
        }
        problem = "cannot be opened (" + ErrnoText(error) + ")";
        return ReadStatus::Failed;
    }
    struct stat info {};
    // Asked of the open descriptor and not of the path, so the file examined is the one read even
    // if the path is replaced meanwhile.
    if (::fstat(fd, &info) != 0) {
        problem = "cannot be examined (" + ErrnoText(errno) + ")";
        ::close(fd);
        return ReadStatus::Failed;
    }
    if (!S_ISREG(info.st_mode)) {
        problem = S_ISDIR(info.st_mode)    ? "is not a regular file (a folder)"
                  : S_ISFIFO(info.st_mode) ? "is not a regular file (a pipe)"
                  : S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode) ? "is not a regular file (a device)"
                                                                    : "is not a regular file";
        ::close(fd);
        return ReadStatus::NotRegular;
    }
    // Refused by its stated size before memory is set aside for it.
    if (static_cast<uintmax_t>(info.st_size) > maxBytes) {
        problem = "is far too large (" + std::to_string(static_cast<uintmax_t>(info.st_size)) + " bytes, at most " +
                  std::to_string(maxBytes) + " are read)";
        ::close(fd);
        return ReadStatus::TooLarge;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // The size is read again as the file is read: one that grows meanwhile is still cut at the
    // bound, one more byte than allowed telling that it went past it.
    text.resize(static_cast<size_t>(info.st_size));
    size_t have = 0;
    for (;;) {
        if (have == text.size()) {
            // With a bound of 10 and a file of 10 bytes, the full buffer grows to 11 and the next
            // read gives 0: Ok. If another byte has arrived, it fills the buffer to 11, the loop
            // ends here and the file is reported as too large.
            if (text.size() > maxBytes) break;
            text.resize(std::min<uintmax_t>(maxBytes + 1, text.size() + 4096));
        }
        ssize_t n = ::read(fd, text.data() + have, text.size() - have);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            problem = "cannot be read (" + ErrnoText(errno) + ")";
            ::close(fd);
            text.clear();
            return ReadStatus::Failed;
        }
        if (n == 0) break;
        have += static_cast<size_t>(n);
    }
    ::close(fd);
    // Drops the unused tail of the buffer, also when the file shrank while it was read.
    text.resize(have);
    if (have > maxBytes) {
        problem = "is far too large (it grew past " + std::to_string(maxBytes) + " bytes while being read)";
        text.clear();
        return ReadStatus::TooLarge;
    }
    return ReadStatus::Ok;
}

std::string DurableFile::TemporaryPath(const std::string& path) {
    static std::atomic<unsigned> counter{0};
    // The process number tells processes apart and the counter tells calls within one apart: the
    // first call in process 42 for "a.txt" gives "a.txt.42.1.tmp". The file lies in the target's
    // folder because a rename cannot cross file systems.
    return path + "." + std::to_string(::getpid()) + "." + std::to_string(counter.fetch_add(1) + 1) + ".tmp";
}

bool DurableFile::Write(const std::string& path, std::string_view text, std::string& error) {
    const std::string temporary = TemporaryPath(path);
    // O_EXCL: the name is ours alone; a stale file of that name (a process of the same number long
    // gone) is removed first.
    ::unlink(temporary.c_str());
    int fd;
    do fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        error = "cannot create " + temporary + " (" + ErrnoText(errno) + ")";
        return false;
    }
    bool ok = WriteAll(fd, text);
    if (!ok) error = "cannot write " + temporary + " (" + ErrnoText(errno) + ")";
    // Flushed before the rename; otherwise a power loss could leave the final name on a file whose
    // contents never reached the disk.
    if (ok && ::fsync(fd) != 0) {
        error = "cannot flush " + temporary + " to the disk (" + ErrnoText(errno) + ")";
        ok = false;
    }
    // Closed whatever happened before, but its error is reported only when there is no earlier one
    // to hide.
    if (::close(fd) != 0 && ok) {
        error = "cannot finish writing " + temporary + " (" + ErrnoText(errno) + ")";
        ok = false;
    }
    // The rename swaps the file in one step, so another process opening the path does not find it
    // half written.
    if (ok && ::rename(temporary.c_str(), path.c_str()) != 0) {
        error = "cannot rename " + temporary + " to " + path + " (" + ErrnoText(errno) + ")";
        ok = false;
    }
    if (!ok) {
        ::unlink(temporary.c_str());
        return false;
    }
    // The new name is an entry of the folder, which needs a flush of its own. A failure here is
    // not reported, as the new text is already in place.
    SyncFolder(std::filesystem::path(path).parent_path().string());
    writes.fetch_add(1);
    return true;
}

uint64_t DurableFile::WriteCount() { return writes.load(); }

void DurableFile::SyncFolder(const std::string& folder) {
    // A bare file name has an empty parent path, which stands for the current folder.
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}
