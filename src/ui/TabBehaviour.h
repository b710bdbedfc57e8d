#pragma once

#include <string>
#include <vector>

#include "engine/Behaviour.h"

class GameObject;

// Tab switching for any panel that is not a dialog, with a highlight per selected tab.
class TabBehaviour : public Behaviour {
public:
    std::vector<GameObject*> tabButtons;
    std::vector<GameObject*> tabContents;
    std::vector<GameObject*> tabNameObjects;
    // The highlight shown while each tab is selected.
    std::vector<GameObject*> selectedTabs;
    std::vector<std::string> tabName;
    int currentTab = 0;

    // Takes the first active page as the current tab.
    void OnActivate() override;
    // Bound to the tab buttons: click, select, switch pages and highlights.
    void TabChanged(int index);
    // Selects a tab from code, the current one included (with its sound).
    void SetCurrentTab(int index);

    virtual void TabVisible(int index);
    virtual void TabSelected(int index);
    virtual void TabUnselected(int index);
};
