#pragma once

#include <sanitizer/common_interface_defs.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

// Small helpers shared by the fuzz targets.
namespace FuzzSupport {

// A fresh folder of its own under the temporary folder (RAM-backed /dev/shm when there is one,
// as the targets write a file for every input). It is removed when the process ends normally.
inline const std::filesystem::path& ScratchFolder(const char* name) {
    static const std::filesystem::path folder = [name] {
        std::error_code ec;
        std::filesystem::path base =
            std::filesystem::is_directory("/dev/shm", ec) ? "/dev/shm" : std::filesystem::temp_directory_path();
        const std::string prefix = "brickwell_fuzz_" + std::string(name) + "_";
        // Folders of earlier runs that ended without cleaning up (a crash, a kill) go first.
        for (const auto& entry : std::filesystem::directory_iterator(base, ec)) {
            std::string folderName = entry.path().filename().string();
            if (folderName.rfind(prefix, 0) != 0) continue;
            int pid = std::atoi(folderName.c_str() + prefix.size());
            if (pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH) std::filesystem::remove_all(entry.path(), ec);
        }
        std::filesystem::path made = base / (prefix + std::to_string(::getpid()));
        std::filesystem::remove_all(made, ec);
        std::filesystem::create_directories(made);
        std::atexit([] { std::error_code ignored; std::filesystem::remove_all(ScratchFolder(""), ignored); });
        return made;
    }();
    return folder;
}

inline void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Takes what the code under test writes to std::cerr, so a million inputs do not flood the
// fuzzer's log and the target can check that a bad input was reported.
class CaptureCerr {
public:
    CaptureCerr() : old(std::cerr.rdbuf(text.rdbuf())) {}
    ~CaptureCerr() { std::cerr.rdbuf(old); }
    CaptureCerr(const CaptureCerr&) = delete;
    CaptureCerr& operator=(const CaptureCerr&) = delete;
    std::string Text() const { return text.str(); }

private:
    std::ostringstream text;
    std::streambuf* old;
};

// Stops the run with a message, the way a failed check in a target should: libFuzzer keeps the
// input that got here as a crash reproducer. The message goes where the sanitizers report, which
// stays open when the runs silence the game's own stderr (-close_fd_mask=2).
[[noreturn]] inline void Fail(const std::string& what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what.c_str());
    __sanitizer_report_error_summary(("fuzz check failed: " + what).c_str());
    std::abort();
}

}  // namespace FuzzSupport
