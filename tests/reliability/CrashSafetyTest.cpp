#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/PrefStore.h"
#include "TestFiles.h"

extern char** environ;

namespace fs = std::filesystem;
using nlohmann::json;

// The whole game killed at random moments: the headless game runs in a child process on one
// store folder, is sent frames, keys and application pauses (each pause saves the store), and
// is killed with SIGKILL in the middle of it all, some of the time just as a save starts. Every
// restart must find the store loadable and every record that was flushed before the kill.
namespace {

constexpr int ROUNDS = 220;
constexpr unsigned SEED = 20261223;
// Records seeded on the first start so that a save writes a file of some size and takes long
// enough to be caught in the middle.
constexpr int BULK_RECORDS = 300;
constexpr std::chrono::seconds ANSWER_TIMEOUT{20};
// How long a kill aimed at a save waits for the save to begin before it kills anyway.
constexpr int SAVE_START_TIMEOUT_MS = 5000;
// The longest wait after the save's temporary file appears: a kill aimed at a save lands at a
// random point of it (a save of the bulk records writes and syncs for a millisecond or more).
constexpr int MAX_KILL_DELAY_US = 400;

const char* const KEYS[] = {"Left", "Right", "Up", "Down", "Space", "F"};

// Watches a folder for new files, so that a kill can be aimed at the moment a save creates its
// temporary file rather than at a guess of when the game comes to it.
class FolderWatch {
public:
    explicit FolderWatch(const fs::path& folder) {
        fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd >= 0 && ::inotify_add_watch(fd, folder.c_str(), IN_CREATE) < 0) {
            ::close(fd);
            fd = -1;
        }
    }
    ~FolderWatch() {
        if (fd >= 0) ::close(fd);
    }
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    bool Watching() const { return fd >= 0; }

    // Waits until a file whose name ends with `suffix` is created; false on time-out.
    bool WaitForCreated(const std::string& suffix, int timeoutMs) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            ssize_t n = ::read(fd, buffer, sizeof buffer);
            for (ssize_t at = 0; n > 0 && at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                std::string name = event->len > 0 ? std::string(event->name) : std::string();
                if (name.ends_with(suffix)) return true;
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd readable{fd, POLLIN, 0};
            if (::poll(&readable, 1, static_cast<int>(left.count())) < 0) return false;
        }
    }

private:
    int fd = -1;
};

// The game's child process with its standard input and output as pipes; stderr goes to a file.
class GameChild {
public:
    GameChild(const std::string& script, const fs::path& errFile) {
        int in[2], out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        for (int fd : {in[0], in[1], out[0], out[1]}) posix_spawn_file_actions_addclose(&actions, fd);
        std::string exe = BRICKWELL_BINARY_DIR "/brickwell";
        std::vector<std::string> args = {exe, "--headless", "--interactive", "--script", script};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        toChild = in[1];
        fromChild = out[0];
        ::fcntl(toChild, F_SETFD, FD_CLOEXEC);
        ::fcntl(fromChild, F_SETFD, FD_CLOEXEC);
    }
    ~GameChild() {
        Kill();
        if (toChild >= 0) ::close(toChild);
        if (fromChild >= 0) ::close(fromChild);
    }
    GameChild(const GameChild&) = delete;
    GameChild& operator=(const GameChild&) = delete;

    bool Started() const { return pid > 0; }

    void Send(const json& request) {
        std::string line = request.dump() + "\n";
        // A child that died early closes its end; the write then fails and the answer never comes.
        if (::write(toChild, line.data(), line.size()) < 0) return;
    }

    // The next answer line, or nothing when the child ended or took too long.
    std::optional<json> Answer() {
        auto deadline = std::chrono::steady_clock::now() + ANSWER_TIMEOUT;
        for (;;) {
            size_t end = pending.find('\n');
            if (end != std::string::npos) {
                std::string line = pending.substr(0, end);
                pending.erase(0, end + 1);
                json answer = json::parse(line, nullptr, false);
                if (answer.is_discarded()) return std::nullopt;
                return answer;
            }
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return std::nullopt;
            pollfd readable{fromChild, POLLIN, 0};
            if (::poll(&readable, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
            char buffer[65536];
            ssize_t n = ::read(fromChild, buffer, sizeof buffer);
            if (n <= 0) return std::nullopt;
            pending.append(buffer, static_cast<size_t>(n));
        }
    }

    // Kills the child with SIGKILL and waits for it; true when it was still running.
    bool Kill() {
        if (pid <= 0) return false;
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        pid = -1;
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }

private:
    pid_t pid = -1;
    int toChild = -1;
    int fromChild = -1;
    std::string pending;
};

class CrashSafetyTest : public ::testing::Test {
protected:
    void SetUp() override {
        PrefStore::Reset();
        scratch = fs::temp_directory_path() / ("brickwell_crash_safety_" + std::to_string(::getpid()));
        fs::remove_all(scratch);
        fs::create_directories(scratch);
        store = scratch / "store";
        json settings = json::parse(ReadFile(BRICKWELL_SOURCE_DIR "/content/settings.json"), nullptr, false);
        if (settings.is_object() && settings.contains("storeKey") && settings["storeKey"].is_string())
            storeKey = settings["storeKey"].get<std::string>();
    }
    void TearDown() override {
        PrefStore::Reset();
        if (!HasFailure()) fs::remove_all(scratch);
    }

    // Opens the store as the next launch would and checks that it loads and holds every record
    // in `flushed`. Records of the test must hold their exact values; the game's own may have
    // moved on after the last flush we saw (a later save can complete before the kill), but
    // never be lost, and its entry counters never go back.
    void CheckStore(const json& flushed, int round) {
        PrefStore::Reset();
        if (!storeKey.empty()) PrefStore::SetObfuscationKey(storeKey);
        testing::internal::CaptureStderr();
        PrefStore::LoadResult result = PrefStore::Open(store.string());
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(result, PrefStore::LoadResult::Loaded) << "round " << round << ": " << err;
        json loaded = json::object();
        for (const auto& [key, entry] : PrefStore::Entries())
            loaded[key] = entry.isInt ? json(entry.intValue) : json(entry.textValue);
        CheckRecords(flushed, loaded, "store after kill in round " + std::to_string(round));
        PrefStore::Reset();
    }

    void CheckRecords(const json& flushed, const json& found, const std::string& where) {
        for (const auto& [key, value] : flushed.items()) {
            ++recordsChecked;
            bool ours = key.starts_with("crash_") || key.starts_with("bulk_");
            bool lost = !found.contains(key) || (ours && found[key] != value) ||
                        (key.starts_with("numof_enter_scene") && found[key].is_number() && value.is_number() &&
                         found[key].get<int>() < value.get<int>());
            if (lost) {
                ++recordsLost;
                ADD_FAILURE() << where << ": record \"" << key << "\" was " << value << ", now "
                              << (found.contains(key) ? found[key].dump() : "missing");
            }
        }
    }

    fs::path scratch;
    fs::path store;
    std::string storeKey;
    int recordsChecked = 0;
    int recordsLost = 0;
};

TEST_F(CrashSafetyTest, KilledAtRandomTheGameNeverLosesAFlushedRecord) {
    ASSERT_TRUE(fs::exists(BRICKWELL_BINARY_DIR "/brickwell")) << "the game is not built";
    std::mt19937 random(SEED);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };

    json flushed = json::object();  // every record known to be on disk before the current kill
    int kills = 0, killsInSave = 0, killsAimedAtSave = 0, savesSeen = 0;
    const fs::path errFile = scratch / "stderr.txt";

    for (int round = 0; round < ROUNDS && !HasFatalFailure(); ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        json prefs = {{"crash_round_" + std::to_string(round), round},
                      {"crash_text_" + std::to_string(round), "round " + std::to_string(round) + " \u00e9\u00e8"},
                      {"game_mode", 0},
                      {"difficulty_index", pick(1, 12)}};
        if (round == 0)
            for (int i = 0; i < BULK_RECORDS; ++i)
                prefs["bulk_" + std::to_string(i)] = std::string(120, static_cast<char>('a' + i % 26));
        json script = {{"seed", round}, {"prefsDir", store.string()}, {"scene", round % 3 == 0 ? 0 : 2}, {"prefs", prefs}};
        fs::path scriptFile = scratch / "script.json";
        std::ofstream(scriptFile) << script.dump();
        fs::remove(errFile);

        GameChild child(scriptFile.string(), errFile);
        ASSERT_TRUE(child.Started());

        // The runner saves the seeded records before it answers anything, and the game must have
        // found every record flushed before the last kill.
        child.Send({{"snapshot", true}});
        std::optional<json> first = child.Answer();
        ASSERT_TRUE(first && first->contains("prefs")) << ReadFile(errFile);
        CheckRecords(flushed, (*first)["prefs"], "restart of round " + std::to_string(round));
        for (const auto& [key, value] : prefs.items())
            if (key.starts_with("crash_") || key.starts_with("bulk_")) flushed[key] = value;

        // Half the kills are aimed at a save. A save with nothing new writes nothing, so they aim
        // at the first frame's: the scene's controller saves the scene-entry count it has just
        // raised. The kill waits for the save's temporary file to appear, then a random moment
        // more, so that it lands in the write, the sync or the rename, or just after.
        const int kind = pick(0, 3);
        if (kind <= 1) {
            ++killsAimedAtSave;
            FolderWatch watch(store);
            ASSERT_TRUE(watch.Watching()) << "cannot watch " << store;
            child.Send({{"step", 1}});
            if (watch.WaitForCreated(".tmp", SAVE_START_TIMEOUT_MS)) {
                ++savesSeen;
                std::this_thread::sleep_for(std::chrono::microseconds(pick(0, MAX_KILL_DELAY_US)));
            }
        } else {
            child.Send({{"step", 1}});
            ASSERT_TRUE(child.Answer()) << ReadFile(errFile);
        }

        // Some play, with saves on pause and resume, before the kill.
        int actions = kind <= 1 ? 0 : pick(0, 6);
        for (int a = 0; a < actions; ++a) {
            if (pick(0, 2) == 0) {
                child.Send({{"appPause", pick(0, 1) == 1}});
                child.Send({{"snapshot", true}});
                std::optional<json> ok = child.Answer();
                std::optional<json> snapshot = child.Answer();
                ASSERT_TRUE(ok && snapshot && snapshot->contains("prefs")) << ReadFile(errFile);
                // The pause step saved the store before the answer came: all of it is flushed.
                for (const auto& [key, value] : (*snapshot)["prefs"].items()) flushed[key] = value;
            } else {
                child.Send({{"key", KEYS[pick(0, 5)]}, {"down", pick(0, 1) == 1}});
                child.Send({{"step", pick(1, 120)}});
                ASSERT_TRUE(child.Answer() && child.Answer()) << ReadFile(errFile);
            }
        }

        // The kill: just after a save was asked for (within the time a save takes), in the
        // middle of a run of frames, or while the game waits for input.
        switch (kind) {
            case 0:
            case 1:
                break;  // aimed above
            case 2:
                child.Send({{"step", pick(30, 900)}});
                std::this_thread::sleep_for(std::chrono::microseconds(pick(0, 30000)));
                break;
            default:
                break;
        }
        // The game never ends by itself here (its input stays open): one that did crashed or
        // stopped on a sanitizer report, which its stderr tells.
        if (child.Kill())
            ++kills;
        else
            ADD_FAILURE() << "the game ended before it was killed:\n" << ReadFile(errFile);
        // A save's temporary file left behind means the kill came between its creation and the
        // rename that completes the save.
        if (fs::is_directory(store)) {
            for (const auto& file : fs::directory_iterator(store)) {
                if (file.path().extension() == ".tmp") {
                    ++killsInSave;
                    break;
                }
            }
        }

        CheckStore(flushed, round);
        std::string err = ReadFile(errFile);
        EXPECT_EQ(err.find("Preferences:"), std::string::npos) << err;
    }

    std::printf("crash safety: %d rounds, %d kills, %d aimed at a save (%d saw it begin), %d inside a save, "
                "%d records checked, %d lost\n",
                ROUNDS, kills, killsAimedAtSave, savesSeen, killsInSave, recordsChecked, recordsLost);
    RecordProperty("kills", kills);
    RecordProperty("killsInSave", killsInSave);
    RecordProperty("recordsChecked", recordsChecked);
    RecordProperty("recordsLost", recordsLost);
    EXPECT_GE(kills, 200);
    EXPECT_GT(killsInSave, 0) << "no kill landed inside a save; the test no longer reaches its point";
    EXPECT_EQ(recordsLost, 0);
}

}  // namespace

// Two copies of the game on one data folder, both playing and pausing (each pause asks for a
// save), killed at random moments in random order. The first holds the folder: the second says so
// and saves nothing, so the two never write over each other's saves, and whatever the kills hit,
// the next start finds every record the first one flushed, in a store that loads cleanly.
TEST_F(CrashSafetyTest, TwoCopiesOnOneFolderNeverSpoilTheStore) {
    ASSERT_TRUE(fs::exists(BRICKWELL_BINARY_DIR "/brickwell")) << "the game is not built";
    std::mt19937 random(SEED + 2);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    json flushed = json::object();
    int saidSo = 0;
    constexpr int COPY_ROUNDS = 30;
    for (int round = 0; round < COPY_ROUNDS && !HasFatalFailure(); ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::vector<std::unique_ptr<GameChild>> copies;
        std::vector<fs::path> errors;
        for (int copy = 0; copy < 2; ++copy) {
            const std::string name = std::string(copy == 0 ? "first" : "second") + "_" + std::to_string(round);
            json script = {{"seed", round * 2 + copy},
                           {"prefsDir", store.string()},
                           {"scene", copy == 0 ? 2 : 0},
                           {"prefs", {{"crash_" + name, round}, {"game_mode", 0}}}};
            const fs::path scriptFile = scratch / ("script" + std::to_string(copy) + ".json");
            std::ofstream(scriptFile) << script.dump();
            errors.push_back(scratch / ("stderr" + std::to_string(copy) + ".txt"));
            fs::remove(errors.back());
            copies.push_back(std::make_unique<GameChild>(scriptFile.string(), errors.back()));
            ASSERT_TRUE(copies.back()->Started());
            copies.back()->Send({{"snapshot", true}});
            std::optional<json> first = copies.back()->Answer();
            ASSERT_TRUE(first && first->contains("prefs")) << ReadFile(errors.back());
            if (copy == 0) {
                CheckRecords(flushed, (*first)["prefs"], "restart of round " + std::to_string(round));
                flushed["crash_" + name] = round;
            }
        }
        const std::string second = ReadFile(errors[1]);
        saidSo += second.find("another copy of the game is using") != std::string::npos;
        EXPECT_NE(second.find("saves none of them"), std::string::npos) << second;

        // Both play and pause; only the first one's pauses save.
        for (int a = pick(1, 6); a > 0; --a) {
            GameChild& copy = *copies[size_t(pick(0, 1))];
            const bool first = &copy == copies[0].get();
            if (pick(0, 1) == 0) {
                copy.Send({{"appPause", pick(0, 1) == 1}});
                copy.Send({{"snapshot", true}});
                std::optional<json> ok = copy.Answer(), snapshot = copy.Answer();
                ASSERT_TRUE(ok && snapshot && snapshot->contains("prefs"));
                if (first)
                    for (const auto& [key, value] : (*snapshot)["prefs"].items()) flushed[key] = value;
            } else {
                copy.Send({{"key", KEYS[pick(0, 5)]}, {"down", pick(0, 1) == 1}});
                copy.Send({{"step", pick(1, 60)}});
                ASSERT_TRUE(copy.Answer() && copy.Answer());
            }
        }
        // The kills: both just after a save was asked for, in random order.
        for (auto& copy : copies) copy->Send({{"appPause", true}});
        std::this_thread::sleep_for(std::chrono::microseconds(pick(0, 8000)));
        const int firstKilled = pick(0, 1);
        EXPECT_TRUE(copies[size_t(firstKilled)]->Kill());
        std::this_thread::sleep_for(std::chrono::microseconds(pick(0, 4000)));
        EXPECT_TRUE(copies[size_t(1 - firstKilled)]->Kill());

        EXPECT_GT(fs::file_size(store / "prefs.json"), 0u);
        EXPECT_EQ(ReadFile(store / "prefs.json").find("crash_second_"), std::string::npos) << "the second copy saved";
        CheckStore(flushed, round);
    }
    std::printf("two copies: %d rounds, the second copy said so in %d, %d records checked, %d lost\n", COPY_ROUNDS,
                saidSo, recordsChecked, recordsLost);
    EXPECT_EQ(saidSo, COPY_ROUNDS);
}
