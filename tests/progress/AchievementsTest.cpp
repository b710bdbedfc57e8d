/*
 * Drives the achievement tracker from JSON lists and checks both its list in memory and the
 * records it leaves in the preference store. Load fills the list, Increasement and Check advance
 * it, ReceiveReward collects, and UpdateData lays stored progress over what was loaded. Records
 * are kept under "achievement_" plus the id, so a test can plant or read one directly. Behaviour
 * that a game adds, such as granting rewards or matching types, is tried through small subclasses
 * inside the tests.
 */
#include "progress/Achievements.h"

#include <string>
#include <vector>

#include "engine/EngineFixture.h"
#include "engine/PrefStore.h"

using Corvale::Achievement;

namespace {

// A list covering the states that matter: "a" needs three steps, "b" has its reward collected
// already, and the other three run on defaults.
constexpr const char* FIVE = R"([
    {"id": "a", "totalStep": 3},
    {"id": "b", "isRewardReceived": true},
    {"id": "c"}, {"id": "d"}, {"id": "e"}
])";

class AchievementsTest : public EngineFixture {
protected:
    Achievements tracker;
};

std::vector<std::string> Ids(const std::vector<Achievement>& list) {
    std::vector<std::string> out;
    for (const Achievement& a : list) out.push_back(a.id);
    return out;
}

}  // namespace

TEST_F(AchievementsTest, AnElementWithoutValuesTakesTheDefaults) {
    Achievement a = Achievements::ParseAchievement(std::string(R"({"id": "x"})"));
    EXPECT_EQ(a.id, "x");
    EXPECT_EQ(a.totalStep, 1);
    EXPECT_EQ(a.currentStep, 0);
    EXPECT_FALSE(a.isUnlocked);
    EXPECT_EQ(a.reward.number, 0);
    EXPECT_FALSE(a.reward.received);
    EXPECT_EQ(a.description, "");
}

// Strings, numbers and booleans go through one text conversion. "True", "1" and true all unlock,
// while a total that is no whole number ("four", 2.5, true) becomes 0. That differs from a missing
// total, which becomes 1 as in the last case.
TEST_F(AchievementsTest, ValuesAreReadThroughTheirText) {
    struct Case {
        const char* json;
        bool unlocked;
        int total;
    };
    const Case cases[] = {
        {R"({"isUnlocked": "True", "totalStep": "4"})", true, 4},
        {R"({"isUnlocked": "1", "totalStep": 4})", true, 4},
        {R"({"isUnlocked": "", "totalStep": "four"})", false, 0},
        {R"({"isUnlocked": "FALSE", "totalStep": 2.5})", false, 0},
        {R"({"isUnlocked": true, "totalStep": true})", true, 0},
        {R"({"isUnlocked": false})", false, 1},
    };
    for (const Case& c : cases) {
        Achievement a = Achievements::ParseAchievement(std::string(c.json));
        EXPECT_EQ(a.isUnlocked, c.unlocked) << c.json;
        EXPECT_EQ(a.totalStep, c.total) << c.json;
    }
}

// The step is clamped after adding: 0 - 5 gives 0, then 0 + 2 gives 2, then 2 + 10 = 12 is cut to
// the total of 3, which unlocks and calls the completion handler.
TEST_F(AchievementsTest, IncreasementStaysWithinZeroAndTheTotalAndUnlocksAtTheTotal) {
    tracker.Load(FIVE);
    int completions = 0;
    tracker.onAchievementComplete = [&] { ++completions; };

    tracker.Increasement("a", -5);
    EXPECT_EQ(tracker.GetAchievement("a")->currentStep, 0);
    EXPECT_FALSE(tracker.GetAchievement("a")->isUnlocked);
    tracker.Increasement("a", 2);
    EXPECT_EQ(tracker.GetAchievement("a")->currentStep, 2);
    EXPECT_EQ(completions, 0);
    tracker.Increasement("a", 10);
    EXPECT_EQ(tracker.GetAchievement("a")->currentStep, 3);
    EXPECT_TRUE(tracker.GetAchievement("a")->isUnlocked);
    EXPECT_EQ(completions, 1);
    // Complete already: every call that leaves it at the total tells again.
    tracker.Increasement("a", 1);
    EXPECT_EQ(completions, 2);
    tracker.Increasement("missing", 1);  // said on stderr, nothing else

    // No save was asked for here: Increasement itself has written the record that is read back.
    auto stored = tracker.GetAchievementFromPref("a");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->currentStep, 3);
    EXPECT_TRUE(stored->isUnlocked);
}

// The whole stored text is compared, so key order, the quoting of numbers and booleans as strings,
// and the escaped quotes in the description are all part of the format. Changing one of them
// breaks this comparison.
TEST_F(AchievementsTest, TheRecordHoldsTheTenKeysInOrderAsStrings) {
    tracker.Load(R"([{"id": "a", "description": "Clear \"ten\" rows", "totalStep": 10,
                      "reward_type": "coin", "reward_number": 5}])");
    tracker.Increasement("a", 4);
    EXPECT_EQ(PrefStore::GetString("achievement_a"),
              R"({"id":"a","description":"Clear \"ten\" rows","icon":"","isUnlocked":"false","type":"",)"
              R"("currentStep":"4","totalStep":"10","reward_type":"coin","reward_number":"5",)"
              R"("isRewardReceived":"false"})");
    EXPECT_TRUE(PrefStore::Entries().at("achievement_a").isProtected);
}

// "b" drops out because its reward is collected. The limit counts what is left, so with two
// allowed the result is "a" and "c", and a limit above the list's size simply gives all four.
TEST_F(AchievementsTest, ToShowSkipsCollectedRewardsAndStopsAtMaxShown) {
    tracker.Load(FIVE);
    tracker.maxShown = 2;
    EXPECT_EQ(Ids(tracker.GetAchievementsToShow()), (std::vector<std::string>{"a", "c"}));
    tracker.maxShown = 100;
    EXPECT_EQ(Ids(tracker.GetAchievementsToShow()), (std::vector<std::string>{"a", "c", "d", "e"}));
}

// Unlocked state, current step and reward received come from the record; description, total and
// reward size stay as loaded. A new content file can therefore reword or rebalance an achievement
// without losing the player's progress.
TEST_F(AchievementsTest, UpdateDataTakesOnlyTheThreeStoredFields) {
    PrefStore::SetString("achievement_a",
                         R"({"id":"a","description":"old","isUnlocked":"true","totalStep":"99",)"
                         R"("currentStep":"7","reward_number":"50","isRewardReceived":"true"})");
    PrefStore::SetString("achievement_c", "not json");
    tracker.Load(R"([{"id": "a", "description": "new", "totalStep": 8, "reward_number": 1},
                     {"id": "b", "currentStep": 2, "totalStep": 5}, {"id": "c", "currentStep": 1}])");
    // Load by itself does not look at the records, so the stored progress appears after this call.
    tracker.UpdateData();
    const Achievement& a = *tracker.GetAchievement("a");
    EXPECT_TRUE(a.isUnlocked);
    EXPECT_EQ(a.currentStep, 7);
    EXPECT_TRUE(a.reward.received);
    EXPECT_EQ(a.description, "new");
    EXPECT_EQ(a.totalStep, 8);
    EXPECT_EQ(a.reward.number, 1);
    // Without a record, and with a damaged one, an achievement stays as loaded.
    EXPECT_EQ(tracker.GetAchievement("b")->currentStep, 2);
    EXPECT_EQ(tracker.GetAchievement("c")->currentStep, 1);
    // The unreadable record is left in the store as it was, neither deleted nor overwritten.
    EXPECT_EQ(PrefStore::GetString("achievement_c"), "not json");
}

TEST_F(AchievementsTest, ReceiveRewardGrantsAndTellsButWritesNothingUntilSaved) {
    // Overriding Reward shows that ReceiveReward hands the achievement to the subclass, which does
    // the actual granting.
    struct Granting : Achievements {
        std::vector<std::string> granted;
        void Reward(Achievement& ch) override { granted.push_back(ch.id); }
    } granting;
    granting.Load(FIVE);
    int told = 0;
    granting.onRewardReceived = [&] { ++told; };
    granting.ReceiveReward("c");
    EXPECT_TRUE(granting.GetAchievement("c")->reward.received);
    EXPECT_EQ(granting.granted, std::vector<std::string>{"c"});
    EXPECT_EQ(told, 1);
    // Collecting changes the list in memory; a caller that wants it to outlast the session has to
    // call SaveAchievement afterwards.
    EXPECT_FALSE(PrefStore::HasKey("achievement_c"));
    granting.SaveAchievement("c");
    EXPECT_TRUE(granting.GetAchievementFromPref("c")->reward.received);
}

// Check turns its type and parameter into one key through BuildType, asks GetMatchAchievement for
// the matches and advances those by the amount. Here "clear" and "rows" become "clear:rows", so l1
// gains 4 and l2, typed "clear:time", stays at 0.
TEST_F(AchievementsTest, CheckAdvancesTheMatchesOfASpecialisedTracker) {
    struct Lines : Achievements {
        std::optional<std::string> BuildType(const std::string& type, const std::string& param) override {
            return type + ":" + param;
        }
        // The matches are copies of the list's elements, so the progress checked below must reach
        // the tracker's own list and not just these copies.
        std::optional<std::vector<Achievement>> GetMatchAchievement(const std::optional<std::string>& t) override {
            std::vector<Achievement> out;
            for (const Achievement& a : achievements)
                if (t && a.type == *t) out.push_back(a);
            return out;
        }
    } lines;
    lines.Load(R"([{"id": "l1", "type": "clear:rows", "totalStep": 10}, {"id": "l2", "type": "clear:time"}])");
    lines.Check("clear", 4, "rows");
    EXPECT_EQ(lines.GetAchievement("l1")->currentStep, 4);
    EXPECT_EQ(lines.GetAchievement("l2")->currentStep, 0);
    // The base tracker matches nothing.
    tracker.Load(FIVE);
    tracker.Check("clear", 1, "rows");
    EXPECT_EQ(tracker.GetAchievement("c")->currentStep, 0);
}

TEST_F(AchievementsTest, ABrokenListLoadsNothing) {
    // A good list comes first, so the empty result shows that a failed load also clears what was
    // there before.
    tracker.Load(FIVE);
    tracker.Load(R"({"id": "not a list"})");
    EXPECT_TRUE(tracker.achievements.empty());
}
