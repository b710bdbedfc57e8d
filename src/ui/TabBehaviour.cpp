/*
 * Switches a panel's tabs by walking the buttons and turning each tab's page and highlight on or
 * off through overridable hooks. Activating the panel only reads which page is active and switches
 * nothing.
 */
#include "ui/TabBehaviour.h"

#include "engine/GameObject.h"
#include "ui/MyButton.h"

namespace {
// Null entries and indices past the end of a list are skipped, so the lists may differ in length.
void SetPartActive(const std::vector<GameObject*>& parts, int index, bool active) {
    if (index >= 0 && size_t(index) < parts.size() && parts[size_t(index)])
        parts[size_t(index)]->SetActive(active);
}
}  // namespace

void TabBehaviour::OnActivate() {
    for (int i = 0; i < int(tabContents.size()); ++i)
        if (tabContents[size_t(i)] && tabContents[size_t(i)]->ActiveSelf()) {
            currentTab = i;
            return;
        }
}

void TabBehaviour::TabChanged(int index) {
    MyButton::PlayClick();
    // Set before the hooks run, so that an override already reads the new tab.
    currentTab = index;
    for (int i = 0; i < int(tabButtons.size()); ++i) {
        TabVisible(i);
        if (i == index)
            TabSelected(index);
        else
            TabUnselected(i);
    }
}

void TabBehaviour::SetCurrentTab(int index) {
    TabChanged(index);
}

void TabBehaviour::TabVisible(int) {}

void TabBehaviour::TabSelected(int index) {
    SetPartActive(tabContents, index, true);
    SetPartActive(selectedTabs, index, true);
}

void TabBehaviour::TabUnselected(int index) {
    SetPartActive(tabContents, index, false);
    SetPartActive(selectedTabs, index, false);
}
