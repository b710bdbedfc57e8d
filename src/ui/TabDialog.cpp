/*
 * Switches a dialog's pages by walking the tab buttons and calling overridable hooks for the
 * selected tab and for the others.
 */
#include "ui/TabDialog.h"

#include "engine/GameObject.h"
#include "ui/MyButton.h"

namespace {
void SetPageActive(const std::vector<GameObject*>& pages, int index, bool active) {
    if (index >= 0 && size_t(index) < pages.size() && pages[size_t(index)])
        pages[size_t(index)]->SetActive(active);
}
}  // namespace

void TabDialog::TabChanged(int index) {
    MyButton::PlayClick();
    currentTab = index;
    // An index that fits no button hides the page of every button and shows none, yet stays stored
    // as the current tab.
    for (int i = 0; i < int(tabButtons.size()); ++i) {
        TabVisible(i);
        if (i == index)
            TabSelected(index);
        else
            TabUnselected(i);
    }
}

void TabDialog::SetCurrentTab(int index) {
    if (index != currentTab) TabChanged(index);
}

void TabDialog::TabVisible(int) {}

void TabDialog::TabSelected(int index) {
    SetPageActive(tabContents, index, true);
}

void TabDialog::TabUnselected(int index) {
    SetPageActive(tabContents, index, false);
}
