#pragma once

#include <climits>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/Json.h"
#include "progress/Achievement.h"

// An achievement tracker: loads a list of achievements from a JSON array, counts steps towards
// each, unlocks an achievement when its steps are done, records collected rewards, and keeps each
// achievement's progress in the store under "achievement_" + id. A game specialises it by mapping
// its events to achievements (BuildType, GetMatchAchievement) and by granting rewards (Reward).
class Achievements {
public:
    static constexpr const char* RECORD_PREFIX = "achievement_";

    std::vector<Corvale::Achievement> achievements;
    int maxShown = INT_MAX;
    std::function<void()> onAchievementComplete;
    std::function<void()> onRewardReceived;
    int lastIndex = 0;

    virtual ~Achievements() = default;

    // Collects the reward of an achievement: marks it received, grants it and tells listeners.
    // The record is written by the next SaveAchievement of it.
    virtual void ReceiveReward(const std::string& achivementID);
    // Grants a reward; this tracker grants nothing.
    virtual void Reward(Corvale::Achievement& ch);
    // Replaces the list by the achievements of a JSON array, in order. Text that is not an array
    // leaves the list empty and says so on stderr.
    virtual void Load(const std::string& json);
    // The event-type text of an event; none in this tracker.
    virtual std::optional<std::string> BuildType(const std::string& type, const std::string& additionalParam);
    // The achievements counting an event type; none in this tracker.
    virtual std::optional<std::vector<Corvale::Achievement>> GetMatchAchievement(const std::optional<std::string>& strType);

    // Load of a text resource.
    void LoadFile(const std::string& filePath);
    // Brings in each achievement's stored unlock, steps and collected reward.
    void UpdateData();
    Corvale::Achievement* GetAchievement(const std::string& id, int& index);
    Corvale::Achievement* GetAchievement(const std::string& id);
    // The achievement as its record holds it; none without a record.
    std::optional<Corvale::Achievement> GetAchievementFromPref(const std::string& id) const;
    static Corvale::Achievement ParseAchievement(const std::string& json);
    static Corvale::Achievement ParseAchievement(const Json& node);
    // Adds steps to an achievement, within 0 and its total; unlocks it at the total and saves it.
    void Increasement(const std::string& id, int step);
    // Reports an event: every achievement that counts it advances by `step`.
    void Check(const std::string& type, int step, const std::string& additionalParam);
    // The achievements whose reward is still to collect, in order, at most maxShown of them.
    std::vector<Corvale::Achievement> GetAchievementsToShow() const;
    void SaveAchievement(const Corvale::Achievement& ach);
    void SaveAchievement(const std::string& id);
    void SaveAllAchievements();

    // The record text of an achievement: the ten keys in their order, every value a string.
    static std::string RecordOf(const Corvale::Achievement& ach);
    // The value forms of the file and the records: every value is read through its text.
    static std::string TextOf(const Json& node, const char* key);
    static bool BoolOf(const Json& node, const char* key);
    static int IntOf(const Json& node, const char* key, int fallback);
};
