#pragma once

#include <vector>

#include "engine/Behaviour.h"

class CanvasGroup;
class GameObject;
class MainController;

// Makes a spent hold look spent: while the piece in play is the one a hold brought in, the hold
// box and the hold button fade; they light again when it lands.
class HoldDimmer : public Behaviour {
public:
    // How much of a spent hold's box and button still shows.
    static constexpr float SPENT_ALPHA = 0.4f;

    MainController* mc = nullptr;

    // Fades `o` (and everything on it) with the hold.
    void Add(GameObject* o);
    void OnFrame() override;
    // Whether the hold shows as spent now.
    bool Spent() const { return spent; }

private:
    std::vector<CanvasGroup*> groups;
    bool spent = false;
};
