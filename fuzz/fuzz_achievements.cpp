// The achievement tracker's reader: the achievement list (Achievements::Load, ParseAchievement)
// and the stored records it merges in (UpdateData), then counting, collecting and saving.
// Input: the list text, then optionally a NUL byte and the text of a stored record that is put
// under the first achievement's key, as a damaged or hand-edited store would hold it.
// Whatever the bytes, nothing crashes, steps stay within their bounds, and what is saved reads
// back as it was.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "FuzzSupport.h"
#include "engine/PrefStore.h"
#include "progress/Achievements.h"

using Corvale::Achievement;

namespace {

bool Same(const Achievement& a, const Achievement& b) {
    return a.id == b.id && a.description == b.description && a.icon == b.icon && a.isUnlocked == b.isUnlocked &&
           a.type == b.type && a.totalStep == b.totalStep && a.currentStep == b.currentStep &&
           a.reward.type == b.reward.type && a.reward.number == b.reward.number &&
           a.reward.received == b.reward.received;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t cut = input.find('\0');
    const std::string list = input.substr(0, cut);
    const bool hasRecord = cut != std::string::npos;
    const std::string record = hasRecord ? input.substr(cut + 1) : std::string();

    PrefStore::Reset();  // in memory only: saves write nothing
    Achievements tracker;
    tracker.Load(list);
    if (hasRecord) {
        (void)Achievements::ParseAchievement(record);
        if (!tracker.achievements.empty())
            PrefStore::SetString(Achievements::RECORD_PREFIX + tracker.achievements[0].id, record);
    }
    tracker.UpdateData();

    // Every record form reads back as the achievement it was written from.
    for (const Achievement& a : tracker.achievements)
        if (!Same(Achievements::ParseAchievement(Achievements::RecordOf(a)), a))
            FuzzSupport::Fail("the record of \"" + a.id + "\" does not read back as it was");

    // Count steps (a small, a huge and a negative one), collect every reward.
    const int steps[] = {1, hasRecord ? static_cast<int>(record.size()) : 0, 2147483647, -2147483647 - 1};
    for (size_t i = 0; i < tracker.achievements.size() && i < 64; ++i) {
        const std::string id = tracker.achievements[i].id;
        for (int step : steps) {
            tracker.Increasement(id, step);
            const Achievement* a = tracker.GetAchievement(id);
            if (a == nullptr) FuzzSupport::Fail("an achievement went missing");
            if (a->currentStep < 0 && a->totalStep >= 0) FuzzSupport::Fail("steps below zero");
            if (a->totalStep >= 0 && a->currentStep > a->totalStep) FuzzSupport::Fail("steps past the total");
        }
        tracker.ReceiveReward(id);
    }
    tracker.maxShown = static_cast<int>(size % 4);
    if (static_cast<int>(tracker.GetAchievementsToShow().size()) > tracker.maxShown)
        FuzzSupport::Fail("more achievements shown than asked for");

    // What was saved reads back on a new tracker over the same list.
    tracker.SaveAllAchievements();
    std::map<std::string, int> seen;
    for (const Achievement& a : tracker.achievements) ++seen[a.id];
    Achievements again;
    again.Load(list);
    again.UpdateData();
    if (again.achievements.size() != tracker.achievements.size()) FuzzSupport::Fail("the list loads differently");
    for (size_t i = 0; i < again.achievements.size(); ++i) {
        const Achievement& a = tracker.achievements[i];
        const Achievement& b = again.achievements[i];
        if (seen[a.id] > 1) continue;  // several achievements share one record
        if (a.isUnlocked != b.isUnlocked || a.currentStep != b.currentStep || a.reward.received != b.reward.received)
            FuzzSupport::Fail("achievement \"" + a.id + "\" does not read back as it was saved");
    }
    PrefStore::Reset();
    return 0;
}
