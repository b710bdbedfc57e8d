/*
 * Finds the path of the running executable, then joins the version with that file's size in bytes
 * and its modification time in nanoseconds into one text, or returns an empty text when either
 * cannot be read.
 */
#include "runner/BuildKey.h"

#include <chrono>
#include <filesystem>
#include <system_error>

#include "platform/SystemFolders.h"

namespace fs = std::filesystem;

std::string BuildKey::OfThisProgram() {
    // The overloads that take ec report a failure through it instead of throwing, so a failed
    // lookup can lead to the fallback or the empty key.
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) {
        const std::string base = SystemFolders::ProgramFolder();
        if (base.empty()) return "";
        exe = fs::path(base) / "brickwell";
    }
    const auto size = fs::file_size(exe, ec);
    if (ec) return "";
    const auto time = fs::last_write_time(exe, ec);
    if (ec) return "";
    // The clock's tick type is wider than 64 bits on some systems; nanoseconds fit in 64.
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch());
    return std::string("brickwell ") + BRICKWELL_VERSION + " " + std::to_string(static_cast<unsigned long long>(size)) +
           " " + std::to_string(static_cast<long long>(nanoseconds.count()));
}
