#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include "engine/PrefStore.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr int KILLS = 250;
constexpr int MAX_DELAY_US = 15000;
// prefstore_crash_child writes this many entries plus "generation" every round.
constexpr size_t CRASH_ENTRIES = 200;
constexpr const char* CRASH_KEY = "crash test key";

struct ChildRun {
    bool killed = false;   // died from our SIGKILL rather than ending on its own
    int lastReported = 0;  // the last round the child said it had saved, 0 for none
};

// When the kill clock starts: as soon as the child is started (so some kills land while it
// starts up and loads), or once it has reported its first save (so kills land among saves
// however slowly the child starts, as under the sanitizers).
enum class KillClock { FromStart, FromFirstSave };

// Waits until the child has written its first line, ended, or five seconds have passed.
void AwaitFirstLine(int fd, std::string& out) {
    while (out.find('\n') == std::string::npos) {
        pollfd readable{fd, POLLIN, 0};
        if (::poll(&readable, 1, 5000) <= 0) return;
        char buffer[256];
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) return;
        out.append(buffer, static_cast<size_t>(n));
    }
}

// Starts the child on `folder`, kills it `delay` after the kill clock starts, and collects
// what it reported.
ChildRun RunAndKill(const std::string& child, const std::string& folder, KillClock clock,
                    std::chrono::microseconds delay) {
    ChildRun run;
    int fds[2];
    if (::pipe(fds) != 0) return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    std::string key = CRASH_KEY;
    char* args[] = {const_cast<char*>(child.c_str()), const_cast<char*>(folder.c_str()), key.data(), nullptr};
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, child.c_str(), &actions, nullptr, args, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (spawned != 0) {
        ::close(fds[0]);
        return run;
    }
    std::string out;
    if (clock == KillClock::FromFirstSave) AwaitFirstLine(fds[0], out);
    std::this_thread::sleep_for(delay);
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    run.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;

    char buffer[4096];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        out.append(buffer, static_cast<size_t>(n));
    ::close(fds[0]);
    std::istringstream lines(out);
    for (int round; lines >> round;) run.lastReported = round;
    return run;
}

// The value of an entry as the round number the child wrote into it.
int RoundOf(const PrefStore::Entry& entry) {
    return entry.isInt ? entry.intValue : std::atoi(entry.textValue.c_str());
}

TEST(PrefStoreCrashTest, KilledWhileSavingTheStoreAlwaysReadsOneWholeSavedRound) {
    const std::string child = std::string(BRICKWELL_BINARY_DIR) + "/prefstore_crash_child";
    ASSERT_TRUE(fs::exists(child)) << child << " is missing; it is built with the tests";
    const fs::path folder =
        fs::temp_directory_path() / ("brickwell_prefstore_crash_" + std::to_string(::getpid()));
    fs::remove_all(folder);

    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> delay(0, MAX_DELAY_US);
    int lastReported = 0;
    int killedMidRun = 0;
    for (int kill = 0; kill < KILLS && !::testing::Test::HasFailure(); ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        KillClock clock = kill % 4 == 0 ? KillClock::FromStart : KillClock::FromFirstSave;
        PrefStore::Reset();  // lets go of the folder, as a game that quit would
        ChildRun run = RunAndKill(child, folder.string(), clock, std::chrono::microseconds(delay(random)));
        ASSERT_TRUE(run.killed) << "the child ended on its own or did not start";
        lastReported = std::max(lastReported, run.lastReported);
        if (run.lastReported > 0) ++killedMidRun;

        PrefStore::Reset();
        PrefStore::SetObfuscationKey(CRASH_KEY);
        PrefStore::LoadResult result = PrefStore::Open(folder.string());
        if (lastReported == 0 && result == PrefStore::LoadResult::Missing) continue;
        ASSERT_TRUE(result == PrefStore::LoadResult::Loaded ||
                    result == PrefStore::LoadResult::RecoveredBackup)
            << "load result " << static_cast<int>(result) << " after round " << lastReported << " was saved";
        const int round = PrefStore::GetInt("generation", -1);
        EXPECT_GE(round, lastReported);
        ASSERT_EQ(PrefStore::Entries().size(), CRASH_ENTRIES + 1);
        for (const auto& [key, entry] : PrefStore::Entries()) {
            ASSERT_EQ(RoundOf(entry), round) << key << " is from another round than \"generation\"";
        }
    }
    ::testing::Test::RecordProperty("saved_rounds", lastReported);
    ::testing::Test::RecordProperty("kills_after_a_save", killedMidRun);
    // The kills must have fallen among saves, not only before the first one.
    EXPECT_GE(killedMidRun, KILLS / 2);
    PrefStore::Reset();
    fs::remove_all(folder);
}

}  // namespace
