/*
 * Keeps one highlight active to match the selected index. Start-up and clicks share OnItemClick,
 * which changes just the display and the field; the store is written by SaveChanged alone.
 */
#include "ui/RadioGroup.h"

#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/PrefStore.h"

void RadioGroup::OnActivate() {
    int stored = PrefStore::GetInt(preferenceKey, 0);
    // A tampered store may hold a choice the group does not have.
    if (!highlights.empty() && (stored < 0 || stored >= int(highlights.size()))) {
        Log::Warn(Log::On("RadioGroup", gameObject->name), "stored choice ", stored, " of \"", preferenceKey,
                  "\" is not one of its ", highlights.size(), "; choice 0 shown");
        // With three highlights, a stored 3 becomes 0 here; the store keeps its value until
        // SaveChanged.
        stored = 0;
    }
    OnItemClick(stored);
}

void RadioGroup::OnItemClick(int index) {
    for (size_t i = 0; i < highlights.size(); ++i)
        if (highlights[i]) highlights[i]->gameObject->SetActive(int(i) == index);
    // Taken without a range check, and an index outside the list leaves every highlight off.
    selectedIndex = index;
}

void RadioGroup::SaveChanged() {
    PrefStore::SetInt(preferenceKey, selectedIndex);
}
