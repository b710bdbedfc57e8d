/*
 * Keeps a list of achievements in memory and mirrors their progress as one text record per id in
 * PrefStore. Load builds the list from JSON, and UpdateData then lays the stored progress over it,
 * so it has to run after Load. Events enter through Check, which asks two virtual methods for the
 * matching achievements and passes each id to Increasement, where steps are counted and saved.
 * Records and list entries share one set of keys, so the same ParseAchievement reads both.
 */
#include "progress/Achievements.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>

#include "app/CUtils.h"
#include "engine/JsonReader.h"
#include "engine/Log.h"
#include "engine/PrefStore.h"

using Corvale::Achievement;

namespace {

// The cast matters: std::tolower is undefined for negative char values, which bytes outside ASCII
// can be.
std::string Lower(std::string text) {
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string Key(const std::string& id) { return Achievements::RECORD_PREFIX + id; }

}  // namespace

// An absent key, a null and a node that is no object all give an empty text. Strings come back
// without quotes and other values as their JSON text, so 3 and "3" both read as 3.
std::string Achievements::TextOf(const Json& node, const char* key) {
    if (!node.is_object()) return "";
    auto found = node.find(key);
    if (found == node.end() || found->is_null()) return "";
    if (found->is_string()) return found->get<std::string>();
    return found->dump();
}

// Only a missing or empty value and "false" in any letter case are false. Every other text counts
// as true, even "0".
bool Achievements::BoolOf(const Json& node, const char* key) {
    const std::string text = TextOf(node, key);
    if (text.empty()) return false;
    const std::string lower = Lower(text);
    if (lower == "false") return false;
    return true;
}

// The fallback serves only an absent key. A value that is present but not wholly a whole number in
// int's range gives 0: "12" gives 12, while "12a", "3.5", null and an overflowing number give 0.
int Achievements::IntOf(const Json& node, const char* key, int fallback) {
    if (!node.is_object() || !node.contains(key)) return fallback;
    const std::string text = TextOf(node, key);
    int value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || text.empty()) return 0;
    return value;
}

Achievement Achievements::ParseAchievement(const Json& node) {
    Achievement a;
    a.id = TextOf(node, "id");
    a.description = TextOf(node, "description");
    a.icon = TextOf(node, "icon");
    a.isUnlocked = BoolOf(node, "isUnlocked");
    a.type = TextOf(node, "type");
    a.totalStep = IntOf(node, "totalStep", 1);
    a.currentStep = IntOf(node, "currentStep", 0);
    a.reward.type = TextOf(node, "reward_type");
    a.reward.number = IntOf(node, "reward_number", 0);
    a.reward.received = BoolOf(node, "isRewardReceived");
    return a;
}

// Unreadable text is replaced by an empty object, so the result has empty texts, a total of 1 step
// and no progress.
Achievement Achievements::ParseAchievement(const std::string& json) {
    std::string unread;  // the line below says so in its own words
    Json node = JsonReader::Parse(json, unread);
    if (node.is_discarded() || !node.is_object()) {
        Log::Warn("Achievements", "an achievement is not a JSON object; using the defaults");
        node = Json::object();
    }
    return ParseAchievement(node);
}

void Achievements::Load(const std::string& json) {
    achievements.clear();
    std::string unread;  // the line below says so in its own words
    Json list = JsonReader::Parse(json, unread);
    if (list.is_discarded() || !list.is_array()) {
        Log::Warn("Achievements", "the achievement list is not a JSON array; no achievements loaded");
        return;
    }
    // An element that is not an object still takes its place in the list, filled with defaults.
    for (const Json& element : list) achievements.push_back(ParseAchievement(element));
}

void Achievements::LoadFile(const std::string& filePath) {
    std::optional<std::string> text = CUtils::ReadFileContent(filePath);
    if (!text) {
        Log::Warn("Achievements", "no achievement file at '", filePath, "'; no achievements loaded");
        achievements.clear();
        return;
    }
    Load(*text);
}

void Achievements::UpdateData() {
    for (Achievement& a : achievements) {
        if (!PrefStore::HasKey(Key(a.id))) continue;
        std::string unread;
        Json record = JsonReader::Parse(PrefStore::GetString(Key(a.id)), unread);
        if (record.is_discarded() || !record.is_object()) {
            // A damaged record is left alone on disk; the achievement keeps its loaded state.
            Log::Warn("Achievements", "the record of '", a.id, "' is damaged; keeping the loaded state");
            continue;
        }
        // Only the unlock, the steps and the received mark are taken from the record. Texts, type,
        // total and reward stay as the list gives them, so an edited list takes effect despite
        // older records.
        Achievement stored = ParseAchievement(record);
        a.isUnlocked = stored.isUnlocked;
        a.reward.received = stored.reward.received;
        a.currentStep = stored.currentStep;
    }
}

// With duplicate ids the first entry wins. The pointer leads into the vector, so it is no longer
// valid once Load has replaced the list.
Achievement* Achievements::GetAchievement(const std::string& id, int& index) {
    for (size_t i = 0; i < achievements.size(); ++i) {
        if (achievements[i].id == id) {
            index = int(i);
            return &achievements[i];
        }
    }
    index = -1;
    return nullptr;
}

Achievement* Achievements::GetAchievement(const std::string& id) {
    int index = -1;
    return GetAchievement(id, index);
}

std::optional<Achievement> Achievements::GetAchievementFromPref(const std::string& id) const {
    if (!PrefStore::HasKey(Key(id))) return std::nullopt;
    const std::string text = PrefStore::GetString(Key(id));
    if (text.empty()) return std::nullopt;
    // Unlike UpdateData, a damaged record that is not empty is not skipped here: it comes back as
    // an achievement with default values and an empty id.
    return ParseAchievement(text);
}

void Achievements::Increasement(const std::string& id, int step) {
    int index = -1;
    Achievement* found = GetAchievement(id, index);
    if (!found) {
        Log::Warn("Achievements", "no achievement '", id, "' to count a step for");
        return;
    }
    Achievement a = *found;
    // Widened, so a huge step cannot wrap around.
    long long next = (long long)a.currentStep + step;
    // With 8 of 10 steps done, a step of 5 makes 13 and is cut to 10, which unlocks; a step of -20
    // makes -12 and is raised to 0. Stepping back never clears an unlock.
    next = std::min<long long>(next, a.totalStep);
    next = std::max<long long>(next, 0);
    a.currentStep = int(next);
    if (a.currentStep == a.totalStep) {
        a.isUnlocked = true;
        if (onAchievementComplete) onAchievementComplete();
    }
    achievements[size_t(index)] = a;
    SaveAchievement(a);
}

std::optional<std::string> Achievements::BuildType(const std::string&, const std::string&) { return std::nullopt; }

std::optional<std::vector<Achievement>> Achievements::GetMatchAchievement(const std::optional<std::string>&) {
    return std::nullopt;
}

void Achievements::Check(const std::string& type, int step, const std::string& additionalParam) {
    auto matches = GetMatchAchievement(BuildType(type, additionalParam));
    // No value means that events are not mapped at all, as in this base class; an empty list
    // simply advances nothing.
    if (!matches) return;
    // The matches are copies, so each id is looked up again and the step lands on the entry in the
    // list.
    for (const Achievement& a : *matches) Increasement(a.id, step);
}

std::vector<Achievement> Achievements::GetAchievementsToShow() const {
    std::vector<Achievement> out;
    for (const Achievement& a : achievements) {
        // Tested before adding, so a maxShown of 0 shows nothing. Locked achievements are listed
        // too, since only the received mark excludes one.
        if (int(out.size()) >= maxShown) break;
        if (!a.reward.received) out.push_back(a);
    }
    return out;
}

void Achievements::ReceiveReward(const std::string& achivementID) {
    Achievement* a = GetAchievement(achivementID);
    if (!a) {
        Log::Warn("Achievements", "no achievement '", achivementID, "' to collect a reward of");
        return;
    }
    a->reward.received = true;
    // Gets the list's own entry, already marked received, so changes an override makes to it stay.
    Reward(*a);
    if (onRewardReceived) onRewardReceived();
}

void Achievements::Reward(Achievement&) {}

// Numbers and booleans are written as quoted texts, such as "3" and "true", which IntOf and BoolOf
// read back. Invalid UTF-8 is replaced on writing, because the JSON library's default is to throw
// on it.
std::string Achievements::RecordOf(const Achievement& a) {
    // Written by hand so the keys keep this order.
    auto quoted = [](const std::string& s) { return Json(s).dump(-1, ' ', false, Json::error_handler_t::replace); };
    auto boolText = [](bool b) { return std::string(b ? "true" : "false"); };
    std::string out = "{";
    auto add = [&](const char* key, const std::string& value, bool last = false) {
        out += quoted(key) + ":" + quoted(value) + (last ? "" : ",");
    };
    add("id", a.id);
    add("description", a.description);
    add("icon", a.icon);
    add("isUnlocked", boolText(a.isUnlocked));
    add("type", a.type);
    add("currentStep", std::to_string(a.currentStep));
    add("totalStep", std::to_string(a.totalStep));
    add("reward_type", a.reward.type);
    add("reward_number", std::to_string(a.reward.number));
    add("isRewardReceived", boolText(a.reward.received), true);
    return out + "}";
}

// Writes the whole record, replacing the earlier one under that id. Save runs for each record, so
// SaveAllAchievements calls it once per achievement.
void Achievements::SaveAchievement(const Achievement& ach) {
    PrefStore::SetString(Key(ach.id), RecordOf(ach));
    PrefStore::Save();
}

void Achievements::SaveAchievement(const std::string& id) {
    if (const Achievement* a = GetAchievement(id)) SaveAchievement(*a);
    else Log::Warn("Achievements", "no achievement '", id, "' to save");
}

void Achievements::SaveAllAchievements() {
    for (const Achievement& a : achievements) SaveAchievement(a);
}
