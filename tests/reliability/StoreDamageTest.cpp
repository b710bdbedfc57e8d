#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <string>

#include "engine/PrefKinds.h"
#include "engine/PrefStore.h"
#include "engine/Resources.h"
#include "engine/SceneManager.h"
#include "scenes/GameSetup.h"
#include "TestFiles.h"

namespace fs = std::filesystem;
using nlohmann::json;

// A store file the game wrote, damaged one byte at a time with the good backup beside it: every
// position of the file, its lowest bit flipped and the byte replaced by another. No record may be
// lost or changed, not at the next launch, not after the saves of that launch, and not in the
// backup those saves leave.
namespace {

// Runs the game headless on a script and returns its last line, parsed; what it said on stderr
// goes to `errFile` when one is given. A game that does not end within 30 s is stopped.
json RunGame(const fs::path& script, const fs::path& errFile = "/dev/null") {
    const std::string command = "timeout -s KILL 30 " + std::string(BRICKWELL_BINARY_DIR) +
                                "/brickwell --headless --script '" + script.string() + "' 2>'" + errFile.string() + "'";
    std::string out;
    if (std::FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
        pclose(pipe);
    }
    size_t last = out.rfind('\n', out.size() > 1 ? out.size() - 2 : 0);
    return json::parse(out.substr(last == std::string::npos ? 0 : last + 1), nullptr, false);
}

// Every record, decoded: {key: [protected, value]}.
json Records() {
    json out = json::object();
    for (const auto& [key, entry] : PrefStore::Entries())
        out[key] = {entry.isProtected, entry.isInt ? json(entry.intValue) : json(entry.textValue)};
    return out;
}

class StoreDamageTest : public ::testing::Test {
protected:
    void SetUp() override {
        PrefStore::Reset();
        originalRoot = Resources::Root();
        Resources::SetRoot(BRICKWELL_SOURCE_DIR "/content");
        ::testing::internal::CaptureStderr();
        GameSetup();  // the game's store key and its plain records
        ::testing::internal::GetCapturedStderr();
        scratch = fs::temp_directory_path() /
                  ("brickwell_store_damage_" + std::to_string(::getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(scratch);
        store = scratch / "store";
        fs::create_directories(store);
    }
    void TearDown() override {
        PrefStore::Reset();
        SceneManager::Clear();
        PrefKinds::SetPlainRule({});
        Resources::SetRoot(originalRoot);
        if (!HasFailure()) fs::remove_all(scratch);
    }

    // The game makes the store: records seeded as the runner seeds them, then a game of a few
    // hundred frames on the home screen and in a classic game, saving as it goes.
    void GameWritesTheStore() {
        json script = {
            {"seed", 11},
            {"prefsDir", store.string()},
            {"prefs",
             {{"high_score", 48213}, {"high_line", 131}, {"difficulty_index", 6}, {"unlocked_world", 3},
              {"unlocked_level_world_1", 12}, {"unlocked_level_world_2", 7}, {"num_star_world_1level_1", 3},
              {"num_star_world_1level_2", 2}, {"num_star_world_2level_5", 1}, {"current_world", 2},
              {"current_level_world_2", 5}, {"game_mode", 0}}},
            {"scene", 2},
            {"frames", 240},
        };
        WriteFile(scratch / "make.json", script.dump());
        json end = RunGame(scratch / "make.json");
        ASSERT_TRUE(end.is_object()) << "the game did not run";
        ASSERT_TRUE(fs::exists(store / "prefs.json"));
        ASSERT_TRUE(fs::exists(store / "prefs.json.bak"));
    }

    // A launch of the game on the store, as the next start would; returns its records.
    json Launch(PrefStore::LoadResult* result = nullptr) {
        PrefStore::Reset();
        ::testing::internal::CaptureStderr();
        GameSetup();
        PrefStore::LoadResult loaded = PrefStore::Open(store.string());
        lastSaid = ::testing::internal::GetCapturedStderr();
        if (result) *result = loaded;
        return Records();
    }

    void ClearCopies() {
        for (const auto& file : fs::directory_iterator(store)) {
            const std::string name = file.path().filename().string();
            if (name.starts_with("prefs.json.bad")) fs::remove(file.path());
        }
    }

    std::string originalRoot;
    fs::path scratch, store;
    std::string lastSaid;
};

TEST_F(StoreDamageTest, NoOneByteChangeOfTheStoreLosesOrChangesARecord) {
    GameWritesTheStore();
    const std::string good = ReadFile(store / "prefs.json");
    const std::string backup = ReadFile(store / "prefs.json.bak");
    const json expected = Launch();
    ASSERT_GT(expected.size(), 12u);
    PrefStore::Reset();

    std::mt19937 random(20);
    int cases = 0, lost = 0, changed = 0, added = 0, lostLater = 0, backupSpoiled = 0;
    std::map<std::string, int> results;
    int reported = 0;
    auto compare = [&](const json& found, int& missing, int& different, int* extra, const std::string& where) {
        bool bad = false;
        for (const auto& [key, value] : expected.items()) {
            if (!found.contains(key)) {
                ++missing;
                bad = true;
            } else if (found[key] != value) {
                ++different;
                bad = true;
            }
        }
        if (extra)
            for (const auto& [key, value] : found.items())
                if (!expected.contains(key)) {
                    ++*extra;
                    bad = true;
                }
        if (bad && ++reported <= 5) ADD_FAILURE() << where << ": found " << found.dump() << "\n" << lastSaid;
        return !bad;
    };

    for (size_t at = 0; at < good.size(); ++at) {
        for (int how = 0; how < 2; ++how) {
            std::string damaged = good;
            if (how == 0) {
                damaged[at] = char(damaged[at] ^ 1);
            } else {
                char other;
                do other = char(std::uniform_int_distribution<int>(0, 255)(random));
                while (other == good[at]);
                damaged[at] = other;
            }
            ++cases;
            const std::string where = "byte " + std::to_string(at) + (how == 0 ? " flipped" : " replaced");
            ClearCopies();
            WriteFile(store / "prefs.json", damaged);
            WriteFile(store / "prefs.json.bak", backup);

            // The launch after the damage.
            PrefStore::LoadResult result;
            json found = Launch(&result);
            ++results[std::to_string(int(result))];
            compare(found, lost, changed, &added, where);
            // Two saves in that launch, then the next launch: nothing the first one found is lost
            // for good, and the backup the saves leave holds every record too.
            PrefStore::Save();
            PrefStore::Save();
            compare(Launch(), lostLater, lostLater, nullptr, where + ", the launch after");
            PrefStore::Reset();
            fs::remove(store / "prefs.json");
            int spoiled = 0;
            compare(Launch(), spoiled, spoiled, nullptr, where + ", from the backup alone");
            backupSpoiled += spoiled > 0;
        }
    }
    std::printf(
        "store damage: %d one-byte changes of a %zu-byte store with %zu records; %d records lost, %d changed, "
        "%d added at the next launch; %d lost or changed after its saves; %d backups spoiled\n",
        cases, good.size(), expected.size(), lost, changed, added, lostLater, backupSpoiled);
    RecordProperty("cases", cases);
    RecordProperty("lost", lost);
    RecordProperty("changed", changed);
    EXPECT_EQ(lost + changed + added + lostLater + backupSpoiled, 0);
}

// A prefs.json that is gone (deleted, or a link to nothing) or that is no file of records at all
// (a pipe, a link to a device, a folder): the game starts at once from the backup, says so, and
// the saves of that start leave the backup as it is; the next start loads cleanly.
TEST_F(StoreDamageTest, MissingOrOddMainFileStartsFromTheBackup) {
    GameWritesTheStore();
    const std::string good = ReadFile(store / "prefs.json");
    const std::string backup = ReadFile(store / "prefs.json.bak");
    const json expected = Launch();
    PrefStore::Reset();
    struct Case {
        const char* name;
        void (*make)(const fs::path& file);
        const char* said;
        bool replaced = true;  // a save can put a file in its place
    } cases[] = {
        {"deleted", [](const fs::path&) {}, "is missing"},
        {"a link to nothing", [](const fs::path& file) { fs::create_symlink(file.parent_path() / "gone", file); },
         "link to a file that does not exist"},
        {"a pipe", [](const fs::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0); }, "(a pipe)"},
        {"a link to /dev/zero", [](const fs::path& file) { fs::create_symlink("/dev/zero", file); }, "(a device)"},
        {"a folder", [](const fs::path& file) { fs::create_directories(file); }, "(a folder)", false},
    };
    json script = {{"seed", 1}, {"prefsDir", store.string()}, {"scene", 0}, {"frames", 20}};
    WriteFile(scratch / "look.json", script.dump());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearCopies();
        fs::remove_all(store / "prefs.json");
        WriteFile(store / "prefs.json.bak", backup);
        c.make(store / "prefs.json");

        const auto started = std::chrono::steady_clock::now();
        json end = RunGame(scratch / "look.json", scratch / "stderr.txt");
        const std::string said = ReadFile(scratch / "stderr.txt");
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
        ASSERT_TRUE(end.is_object() && end.contains("prefs")) << said;
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        EXPECT_NE(said.find("prefs.json.bak"), std::string::npos) << said;
        for (const char* key : {"high_score", "high_line", "difficulty_index", "unlocked_world",
                                "num_star_world_2level_5", "current_level_world_2"})
            EXPECT_EQ(end["prefs"][key], expected[key][1]) << key;
        EXPECT_EQ(ReadFile(store / "prefs.json.bak"), backup);
        EXPECT_FALSE(fs::exists(store / "prefs.json.bad.tmp"));
        // The start saved a whole file in the odd one's place, which the next start loads cleanly.
        // A folder cannot be replaced: saving says so, and the backup stays the last good copy.
        if (!c.replaced) {
            EXPECT_NE(said.find("cannot save"), std::string::npos) << said;
            continue;
        }
        json again = RunGame(scratch / "look.json", scratch / "stderr.txt");
        EXPECT_EQ(ReadFile(scratch / "stderr.txt").find("Preferences:"), std::string::npos)
            << ReadFile(scratch / "stderr.txt");
        EXPECT_EQ(again["prefs"]["high_score"], expected["high_score"][1]);
        EXPECT_EQ(ReadFile(store / "prefs.json.bak"), ReadFile(store / "prefs.json"));
    }
}

// The same from outside, as a player meets it: a bit flipped in the high score of a store the game
// wrote, and the next start of the game shows the high score as it was.
TEST_F(StoreDamageTest, AFlippedBitInTheHighScoreCostsNothingAtTheNextStart) {
    GameWritesTheStore();
    const std::string good = ReadFile(store / "prefs.json");
    const size_t key = good.find("\"high_score\"");
    ASSERT_NE(key, std::string::npos);
    const size_t value = good.find("\"v\":", key) + 5;
    for (size_t at = value; at < value + 6; ++at) {
        SCOPED_TRACE(at - value);
        std::string damaged = good;
        damaged[at] = char(damaged[at] ^ 1);
        WriteFile(store / "prefs.json", damaged);
        json script = {{"seed", 1}, {"prefsDir", store.string()}, {"scene", 0}, {"frames", 20}};
        WriteFile(scratch / "look.json", script.dump());
        json end = RunGame(scratch / "look.json", scratch / "stderr.txt");
        ASSERT_TRUE(end.is_object() && end.contains("texts")) << ReadFile(scratch / "stderr.txt");
        EXPECT_EQ(end["prefs"]["high_score"], 48213);
        EXPECT_NE(std::find(end["texts"].begin(), end["texts"].end(), "48213"), end["texts"].end()) << end["texts"];
        ClearCopies();
        WriteFile(store / "prefs.json", good);
    }
}

}  // namespace
