#include <filesystem>
#include <fstream>
#include <string>

#include "app/CUtils.h"
#include "engine/EngineFixture.h"
#include "engine/PrefKinds.h"
#include "engine/Resources.h"
#include "progress/GameMode.h"
#include "progress/LevelController.h"
#include "progress/Utils.h"
#include "scenes/GameSetup.h"

using Corvale::Utils;

namespace {

class GameSetupTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        originalRoot = Resources::Root();
        folder = std::filesystem::temp_directory_path() /
                 ("brickwell-setup-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder / "content");
    }
    void TearDown() override {
        Resources::SetRoot(originalRoot);
        EngineFixture::TearDown();
        std::filesystem::remove_all(folder);
    }
    void WriteSettings(const std::string& text) {
        std::ofstream(folder / "content" / "settings.json") << text;
        Resources::SetRoot((folder / "content").string());
    }
    // The seal the store would write with this key, to tell which key is in use.
    static std::string SealWith(const std::string& key) {
        PrefStore::SetObfuscationKey(key);
        return PrefStore::Checksum("{}");
    }
    std::string originalRoot;
    std::filesystem::path folder;
};

}  // namespace

TEST_F(GameSetupTest, OnlyTheRecordsKeptAsPlainEntriesArePlain) {
    GameSetup();
    struct Case {
        const char* key;
        bool plain;
    };
    const Case cases[] = {
        {"num_star_world_2level_5", true},
        {"num_star_level_7", true},
        {"moved_level", true},
        {"daily_gift_time", true},
        {"Privacy", true},
        {"reward", true},
        {"current_world", false},
        {"high_score", false},
        {"game_mode", false},
        {"sound_enabled", false},
        {"music_enabled", false},
        {"init_game", false},
        {"numof_enter_scene_Game", false},
        {"is_guide_SwitchBalls_done", false},
        {"achievement_first", false},
        {"time_left", false},
    };
    for (const Case& c : cases) EXPECT_EQ(PrefKinds::IsPlain(c.key), c.plain) << c.key;
}

// The records the game writes are written in the kind the rule gives their keys, so that the store
// reads and lists each of them as what it is.
TEST_F(GameSetupTest, EveryRecordIsWrittenInTheKindThePlainRuleGivesIt) {
    GameSetup();
    LevelController::SetCurrentWorld(2);
    LevelController::SetCurrentLevel(2, 4);
    LevelController::SetUnlockWorld(2);
    LevelController::SetUnlockLevel(2, 5);
    LevelController::SetNumStar(2, 3, 2);
    LevelController::SetNumStar(6, 1);
    LevelController::SetMovedLevel(3);
    Utils::SetDifficulty(2);
    Utils::SetHighScore(40);
    Utils::SetHighLine(9);
    Utils::SetGameMode(GameMode::CHALLENGE_MODE);
    CUtils::SetActionTime("daily_gift");
    ASSERT_EQ(PrefStore::Entries().size(), 12u);
    for (const auto& [key, entry] : PrefStore::Entries()) EXPECT_EQ(entry.isProtected, !PrefKinds::IsPlain(key)) << key;
}

TEST_F(GameSetupTest, TheStoreKeyComesFromTheSettingsAndFallsBackToTheBuiltInOne) {
    const std::string shipped = SealWith("Brickwell/prefs/3c9e51d7a04b");
    const std::string custom = SealWith("a key of our own");

    WriteSettings(R"({"storeKey": "a key of our own"})");
    GameSetup();
    EXPECT_EQ(PrefStore::Checksum("{}"), custom);

    struct Case {
        const char* what;
        const char* text;  // null: no settings file at all
    };
    const Case cases[] = {
        {"missing file", nullptr},
        {"broken json", "{storeKey"},
        {"no key", R"({"other": 1})"},
        {"key not text", R"({"storeKey": 5})"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(folder / "content" / "settings.json");
        if (c.text) WriteSettings(c.text);
        Resources::SetRoot((folder / "content").string());
        ::testing::internal::CaptureStderr();
        GameSetup();
        std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(PrefStore::Checksum("{}"), shipped) << c.what;
        EXPECT_NE(said.find("built-in store key"), std::string::npos) << c.what;
    }
}

TEST_F(GameSetupTest, QuittingSavesWhatWasWrittenSinceTheLastFlush) {
    GameSetup();
    PrefStore::Open((folder / "prefs").string());
    PrefStore::SetInt("high_score", 1234);
    Engine::RunQuitHandler();

    PrefStore::Reset();
    GameSetup();
    PrefStore::Open((folder / "prefs").string());
    EXPECT_EQ(PrefStore::GetInt("high_score"), 1234);
}

// An update of the game's content that changes "storeKey" keeps every record: the store reads the
// records saved under the key before, and from the next save on they are under the new one.
TEST_F(GameSetupTest, ANewStoreKeyInTheSettingsKeepsEveryRecord) {
    WriteSettings(R"({"storeKey": "the key of the last release"})");
    GameSetup();
    PrefStore::Open((folder / "prefs").string());
    PrefStore::SetInt("high_score", 5150);
    PrefStore::SetInt("unlocked_world", 3);
    PrefStore::SetPlainInt("num_star_world_1level_4", 2);
    ASSERT_TRUE(PrefStore::Save());

    for (int launch = 0; launch < 2; ++launch) {
        SCOPED_TRACE(launch);
        PrefStore::Reset();
        WriteSettings(R"({"storeKey": "the key of this release"})");
        GameSetup();
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(PrefStore::Open((folder / "prefs").string()), PrefStore::LoadResult::Loaded);
        ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(PrefStore::GetInt("high_score"), 5150);
        EXPECT_EQ(PrefStore::GetInt("unlocked_world"), 3);
        EXPECT_EQ(PrefStore::GetPlainInt("num_star_world_1level_4"), 2);
        ASSERT_TRUE(PrefStore::Save());
    }
    EXPECT_EQ(PrefStore::Checksum("{}"), SealWith("the key of this release"));
}
