#include "platform/TextsAhead.h"

#include <vector>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <climits>
#define BRICKWELL_TEXTS_AHEAD 1
#endif

TextsAhead::~TextsAhead() {
    Stop();
}

#ifdef BRICKWELL_TEXTS_AHEAD

namespace {

// The program this process runs.
std::string ThisProgram() {
    char path[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return "";
    path[n] = '\0';
    return path;
}

}  // namespace

bool TextsAhead::Start(const std::string& folder, int width, int height) {
    Stop();
    const std::string program = ThisProgram();
    if (program.empty() || width <= 0 || height <= 0) return false;
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    std::vector<std::string> args = {program, "--headless", "--make-texts", "--window", size, "--data-dir", folder};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t parent = ::getpid();
    // Between fork and exec the child only makes system calls: the game's other threads hold locks.
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) ::_exit(1);
        ::setpriority(PRIO_PROCESS, 0, 19);
        const int none = ::open("/dev/null", O_RDWR);
        if (none >= 0) {
            ::dup2(none, 0);
            ::dup2(none, 1);
            ::dup2(none, 2);
        }
        // Nothing of the game's (the display's connection, its files) goes with it.
#ifdef SYS_close_range
        ::syscall(SYS_close_range, 3u, ~0u, 0u);
#else
        for (int fd = 3; fd < 1024; ++fd) ::close(fd);
#endif
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    pid = child;
    return true;
}

bool TextsAhead::Ended() {
    if (pid <= 0) return false;
    int status = 0;
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == 0) return false;
    pid = -1;
    // Ended by itself, whatever it said: what it kept before is in its folder.
    return done < 0 || WIFEXITED(status);
}

void TextsAhead::Stop() {
    if (pid <= 0) return;
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    pid = -1;
}

#else

bool TextsAhead::Start(const std::string&, int, int) {
    return false;
}

bool TextsAhead::Ended() {
    return false;
}

void TextsAhead::Stop() {
    pid = -1;
}

#endif
