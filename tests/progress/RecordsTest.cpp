/*
 * Checks how LevelController and Utils keep a player's progress in PrefStore: the defaults, which
 * setters keep the larger value, and the key and kind of each entry. The store is shared by the
 * whole process, so the fixture empties it before and after each test. Most checks write through a
 * setter and read back through its getter; some look at the raw entries or plant one of the wrong
 * kind. The star total also depends on level files, which a ContentFolder provides.
 */
#include <gtest/gtest.h>

#include <string>

#include "ContentFolder.h"
#include "engine/PrefStore.h"
#include "progress/Const.h"
#include "progress/GameMode.h"
#include "progress/LevelController.h"
#include "progress/Utils.h"

using Corvale::Utils;

namespace {

class RecordsTest : public ::testing::Test {
protected:
    void SetUp() override { PrefStore::Reset(); }
    void TearDown() override { PrefStore::Reset(); }

    // True when the key holds an entry of the given kind.
    static bool Stored(const std::string& key, bool isProtected) {
        auto it = PrefStore::Entries().find(key);
        // False for an absent key, for the other kind of protection and for a value that is not an
        // int, so one expectation covers all three.
        return it != PrefStore::Entries().end() && it->second.isProtected == isProtected && it->second.isInt;
    }
};

TEST_F(RecordsTest, FreshStoreGivesTheDefaults) {
    ContentFolder content;
    content.Levels(1, 12);
    EXPECT_EQ(LevelController::GetCurrentWorld(), 1);
    EXPECT_EQ(LevelController::GetCurrentLevel(3), 1);
    EXPECT_EQ(LevelController::GetUnlockWorld(), 1);
    EXPECT_EQ(LevelController::GetUnlockLevel(2), 1);
    EXPECT_EQ(LevelController::GetNumStar(1, 1), 0);
    EXPECT_EQ(LevelController::GetNumStar(4), 0);
    EXPECT_EQ(LevelController::GetMovedLevel(), 1);
    EXPECT_EQ(Utils::GetDifficulty(), 1);
    EXPECT_EQ(Utils::GetHighScore(), 0);
    EXPECT_EQ(Utils::GetHighLine(), 0);
    EXPECT_EQ(Utils::GetGameMode(), GameMode::CLASSIC_MODE);
    EXPECT_EQ(Utils::CalculateTotalStar(), 0);
    // Reading a default must not write it: after all these getters the store is still empty.
    EXPECT_TRUE(PrefStore::Entries().empty());
}

// Unlocked levels and stars never go down; everything else stores what it is given.
TEST_F(RecordsTest, KeepsTheLargerOnlyWhereItShould) {
    LevelController::SetUnlockLevel(2, 5);
    LevelController::SetUnlockLevel(2, 3);
    EXPECT_EQ(LevelController::GetUnlockLevel(2), 5);
    LevelController::SetNumStar(2, 4, 3);
    LevelController::SetNumStar(2, 4, 1);
    EXPECT_EQ(LevelController::GetNumStar(2, 4), 3);
    // The form with two arguments keeps stars by level alone, under a key without a world, and
    // follows the same rule of keeping the larger.
    LevelController::SetNumStar(6, 2);
    LevelController::SetNumStar(6, 0);
    EXPECT_EQ(LevelController::GetNumStar(6), 2);

    // The lower value replaces the higher one here, and likewise for the high score and the lines
    // below. A caller that wants a record to only rise has to compare first.
    LevelController::SetUnlockWorld(Const::NUM_WORLD + 1);
    LevelController::SetUnlockWorld(2);
    EXPECT_EQ(LevelController::GetUnlockWorld(), 2);
    Utils::SetHighScore(500);
    Utils::SetHighScore(20);
    EXPECT_EQ(Utils::GetHighScore(), 20);
    Utils::SetHighLine(40);
    Utils::SetHighLine(4);
    EXPECT_EQ(Utils::GetHighLine(), 4);
    LevelController::SetCurrentLevel(1, 9);
    LevelController::SetCurrentLevel(1, 2);
    EXPECT_EQ(LevelController::GetCurrentLevel(1), 2);
}

// Each record lands under its own key and in its own kind of entry.
TEST_F(RecordsTest, KeysAndKinds) {
    LevelController::SetCurrentWorld(3);
    LevelController::SetCurrentLevel(3, 7);
    LevelController::SetUnlockWorld(2);
    LevelController::SetUnlockLevel(4, 6);
    // World 1 level 12 and world 11 level 2 have the same digits in a row, 112. The word "level_"
    // between the numbers keeps their keys apart, and both are read back at the end.
    LevelController::SetNumStar(1, 12, 2);
    LevelController::SetNumStar(11, 2, 3);
    LevelController::SetNumStar(5, 1);
    LevelController::SetMovedLevel(8);
    Utils::SetDifficulty(4);
    Utils::SetHighScore(120);
    Utils::SetHighLine(33);
    Utils::SetGameMode(GameMode::CHALLENGE_MODE);

    struct Record {
        const char* key;
        bool isProtected;
        int value;
    } records[] = {
        {"current_world", true, 3},      {"current_level_world_3", true, 7},
        {"unlocked_world", true, 2},     {"unlocked_level_world_4", true, 6},
        {"num_star_world_1level_12", false, 2}, {"num_star_world_11level_2", false, 3},
        {"num_star_level_5", false, 1},  {"moved_level", false, 8},
        {"difficulty_index", true, 4},   {"high_score", true, 120},
        {"high_line", true, 33},         {"game_mode", true, 1},
    };
    for (const Record& r : records) {
        SCOPED_TRACE(r.key);
        EXPECT_TRUE(Stored(r.key, r.isProtected));
        EXPECT_EQ(PrefStore::Entries().at(r.key).intValue, r.value);
    }
    // No setter left a further entry besides the one listed for it.
    EXPECT_EQ(PrefStore::Entries().size(), std::size(records));
    EXPECT_EQ(LevelController::GetNumStar(1, 12), 2);
    EXPECT_EQ(LevelController::GetNumStar(11, 2), 3);
}

// A record of the wrong kind (a tampered or foreign store) reads as absent, never as a value.
TEST_F(RecordsTest, WrongKindReadsAsDefault) {
    // Each entry is planted with the other kind of protection than its setter uses. The values 9
    // and 3 differ from the defaults 1 and 0, so a getter that accepted them would show.
    PrefStore::SetPlainInt("unlocked_level_world_1", 9);
    PrefStore::SetInt("num_star_world_1level_1", 3);
    EXPECT_EQ(LevelController::GetUnlockLevel(1), 1);
    EXPECT_EQ(LevelController::GetNumStar(1, 1), 0);
}

// Only open worlds count, and in each only the levels up to its highest open level that exist.
TEST_F(RecordsTest, StarTotalCountsOpenLevelsOnly) {
    ContentFolder content;
    // Each world has three level files, but stars are stored for levels 1 to 4, so the star of
    // level 4 belongs to no file and must stay out of every total.
    for (int w = 1; w <= 4; ++w) content.Levels(w, 3);
    for (int w = 1; w <= 4; ++w)
        for (int l = 1; l <= 4; ++l) LevelController::SetNumStar(w, l, 1);
    LevelController::SetNumStar(1, 1, 3);

    EXPECT_EQ(Utils::CalculateTotalStar(), 3);  // world 1, level 1 only
    LevelController::SetUnlockLevel(1, 2);
    // Level 2 is open now and adds its one star: 3 + 1.
    EXPECT_EQ(Utils::CalculateTotalStar(), 4);
    LevelController::SetUnlockLevel(1, 99);  // capped by the three files
    // Levels 1 to 3 give 3 + 1 + 1, although the unlocked level is 99 and level 4 has a star.
    EXPECT_EQ(Utils::CalculateTotalStar(), 5);
    LevelController::SetUnlockWorld(2);
    // A newly opened world starts with its level 1 open, which adds one star.
    EXPECT_EQ(Utils::CalculateTotalStar(), 6);
    for (int w = 2; w <= 4; ++w) LevelController::SetUnlockLevel(w, 3);
    LevelController::SetUnlockWorld(Const::NUM_WORLD + 1);  // past the last world
    // World 1 keeps its 5, and worlds 2 to 4 add three levels of one star each, 14 in all; the
    // world number past the last adds nothing.
    EXPECT_EQ(Utils::CalculateTotalStar(), 5 + 3 * 3);
}

}  // namespace
