#include <gtest/gtest.h>
#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/PrefStore.h"
#include "TestFiles.h"

namespace fs = std::filesystem;
using nlohmann::json;

// Store files written by other versions of the game, and files damaged again and again: what
// can be read is read, what is left aside is named on stderr, and nothing saved is destroyed.
namespace {

std::string Sealed(json body) {
    body["checksum"] = PrefStore::Checksum(body.dump());
    return body.dump();
}

class StoreVersionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        PrefStore::Reset();
        folder = fs::temp_directory_path() /
                 ("brickwell_store_versions_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override {
        PrefStore::Reset();
        fs::remove_all(folder);
    }
    fs::path File(const std::string& suffix = "") const { return folder / ("prefs.json" + suffix); }

    // A new launch on the folder; returns what it said on stderr.
    std::string Relaunch(PrefStore::LoadResult expected) {
        PrefStore::Reset();
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(PrefStore::Open(folder.string()), expected);
        return ::testing::internal::GetCapturedStderr();
    }

    fs::path folder;
};

TEST_F(StoreVersionsTest, NewerVersionsFileLoadsWhatThisVersionKnowsAndKeepsTheRest) {
    json entries = {
        {"high_score", {{"k", "c"}, {"t", "i"}, {"v", 4200}}},
        {"skins", {{"k", "c"}, {"t", "list"}, {"v", {"red", "blue"}}}},
        {"lives", {{"k", "c"}, {"t", "i"}, {"v", "three"}}},
    };
    json cloud = {{"account", "ada"}, {"synced", 17}};
    const std::string original = Sealed({{"format", 3}, {"generation", 40}, {"entries", entries}, {"cloud", cloud}});
    WriteFile(File(), original);

    std::string err = Relaunch(PrefStore::LoadResult::Loaded);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    for (const char* named : {"newer version", "format 3", "\"cloud\"", "\"skins\"", "\"lives\"", "prefs.json.bad"})
        EXPECT_NE(err.find(named), std::string::npos) << named << " in " << err;
    EXPECT_EQ(PrefStore::GetPlainInt("high_score"), 4200);
    EXPECT_FALSE(PrefStore::HasKey("lives"));

    // The next save writes back what this version does not know; the unreadable entry is not
    // written back, but the file as it was is kept beside.
    PrefStore::SetPlainInt("high_score", 5000);
    ASSERT_TRUE(PrefStore::Save());
    json saved = json::parse(ReadFile(File()));
    EXPECT_EQ(saved["cloud"], cloud);
    EXPECT_EQ(saved["entries"]["skins"], entries["skins"]);
    EXPECT_EQ(saved["entries"]["high_score"]["v"], 5000);
    EXPECT_EQ(ReadFile(File(".bad")), original);

    // And it reads back on the launch after, saying again what it leaves aside.
    err = Relaunch(PrefStore::LoadResult::Loaded);
    EXPECT_NE(err.find("\"cloud\""), std::string::npos) << err;
    EXPECT_EQ(PrefStore::GetPlainInt("high_score"), 5000);
}

TEST_F(StoreVersionsTest, FilesThisVersionReadsWholeLoadQuietly) {
    // An older file without a generation, and one of this version's own.
    for (const json& body : {json{{"format", 0}, {"entries", {{"coins", {{"k", "c"}, {"t", "i"}, {"v", 3}}}}}},
                             json{{"format", 1}, {"generation", 2}, {"entries", {{"coins", {{"k", "c"}, {"t", "i"}, {"v", 3}}}}}}}) {
        SCOPED_TRACE(body.dump());
        WriteFile(File(), Sealed(body));
        EXPECT_EQ(Relaunch(PrefStore::LoadResult::Loaded), "");
        EXPECT_EQ(PrefStore::GetPlainInt("coins"), 3);
        ASSERT_TRUE(PrefStore::Save());
        EXPECT_EQ(Relaunch(PrefStore::LoadResult::Loaded), "");
        EXPECT_EQ(PrefStore::GetPlainInt("coins"), 3);
        EXPECT_FALSE(fs::exists(File(".bad")));
    }
}

TEST_F(StoreVersionsTest, EveryDamagedFileIsKeptOnceAndTheCopiesStayFew) {
    // The same damage found at two launches is kept once; a different one does not replace it.
    WriteFile(File(), "{ first damage");
    EXPECT_NE(Relaunch(PrefStore::LoadResult::Corrupt).find("prefs.json.bad"), std::string::npos);
    EXPECT_NE(Relaunch(PrefStore::LoadResult::Corrupt).find("prefs.json.bad"), std::string::npos);
    EXPECT_FALSE(fs::exists(File(".bad.1")));
    WriteFile(File(), "{ second damage");
    EXPECT_NE(Relaunch(PrefStore::LoadResult::Corrupt).find("prefs.json.bad.1"), std::string::npos);
    EXPECT_EQ(ReadFile(File(".bad")), "{ first damage");
    EXPECT_EQ(ReadFile(File(".bad.1")), "{ second damage");

    // A file damaged at every launch leaves at most ten copies, the newest among them.
    for (int i = 0; i < 15; ++i) {
        WriteFile(File(), "{ damage " + std::to_string(i));
        Relaunch(PrefStore::LoadResult::Corrupt);
    }
    int copies = 0;
    bool newestKept = false;
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::string name = entry.path().filename().string();
        if (name.starts_with("prefs.json.bad")) ++copies;
        if (ReadFile(entry.path()) == "{ damage 14") newestKept = true;
        EXPECT_FALSE(name.ends_with(".tmp")) << name;
    }
    EXPECT_EQ(copies, 10);
    EXPECT_TRUE(newestKept);
}

// A signal arriving while the damaged file is copied aside (a timer of the game or of a tool
// running it) must not cost the copy.
TEST_F(StoreVersionsTest, DamagedFileIsKeptEvenWhenSignalsInterruptTheCopy) {
    struct sigaction action {}, previous{};
    action.sa_handler = [](int) {};
    action.sa_flags = 0;  // no SA_RESTART: system calls see EINTR
    sigaction(SIGALRM, &action, &previous);
    itimerval every{{0, 50}, {0, 50}}, off{};
    const std::string damaged = "{ damaged " + std::string(4 << 20, 'x');
    int kept = 0;
    for (int i = 0; i < 20; ++i) {
        fs::remove_all(folder);
        fs::create_directories(folder);
        WriteFile(File(), damaged);
        setitimer(ITIMER_REAL, &every, nullptr);
        Relaunch(PrefStore::LoadResult::Corrupt);
        setitimer(ITIMER_REAL, &off, nullptr);
        kept += ReadFile(File(".bad")) == damaged ? 1 : 0;
    }
    sigaction(SIGALRM, &previous, nullptr);
    EXPECT_EQ(kept, 20);
}

}  // namespace
