#pragma once

#include <string>
#include <vector>

#include "ui/Dialog.h"

class GameObject;

// A dialog with tabs: one button per tab and the page each tab shows.
class TabDialog : public Dialog {
public:
    // One button per tab; their count is the number of tabs.
    std::vector<GameObject*> tabButtons;
    // The page of each tab, indexed like the buttons; pages past the button count are never switched.
    std::vector<GameObject*> tabContents;
    // Captions per tab, for derived dialogs.
    std::vector<GameObject*> tabNameObjects;
    std::vector<std::string> tabName;
    int currentTab = 0;

    // Bound to the tab buttons, each passing its own index: click, select, switch the pages.
    void TabChanged(int index);
    // Selects a tab from code; the tab already current is left alone, without a sound.
    void SetCurrentTab(int index);

    virtual void TabVisible(int index);
    virtual void TabSelected(int index);
    virtual void TabUnselected(int index);
};
