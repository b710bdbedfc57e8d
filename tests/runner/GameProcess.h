#pragma once

// The real program started as a player starts it, for tests that watch it from outside: its
// stdout thrown away, its stderr kept in a file, SDL's drivers set for it.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "TestFiles.h"

extern char** environ;

// Runs `argv` (the program first) with `vars` ("NAME=value", each in place of the same variable
// around) until `done` holds for its process or `limit` passes, then quits it as Ctrl+C does and
// waits for it; returns what it said on stderr (written to `err` as it ran).
inline std::string RunGameUntil(std::vector<std::string> argv, const std::vector<std::string>& vars,
                                const std::filesystem::path& err, const std::function<bool(pid_t)>& done,
                                std::chrono::seconds limit) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    std::vector<std::string> all = vars;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string around(*e);
        const bool replaced = std::any_of(vars.begin(), vars.end(), [&](const std::string& v) {
            return around.compare(0, v.find('=') + 1, v, 0, v.find('=') + 1) == 0;
        });
        if (!replaced) all.push_back(around);
    }
    std::vector<char*> envp;
    for (auto& v : all) envp.push_back(v.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return "cannot start the game";
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!done(pid) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ::kill(pid, SIGINT);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return ReadFile(err);
}
