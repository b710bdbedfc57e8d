#pragma once

#include <string>
#include <vector>

#include "engine/Behaviour.h"

class Image;

// A set of choices with one highlight each. The choice starts from the store and is written back
// only when its owner confirms it with SaveChanged.
class RadioGroup : public Behaviour {
public:
    std::vector<Image*> highlights;
    // The store key of the choice.
    std::string preferenceKey;
    int selectedIndex = 0;

    // Shows the stored choice (0 when none is stored).
    void OnActivate() override;
    // Bound to the choice buttons: highlights the choice; stores nothing, plays nothing.
    void OnItemClick(int index);
    void SaveChanged();
    int GetSelectedIndex() const { return selectedIndex; }
};
