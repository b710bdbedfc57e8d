#pragma once

#include <string>

#include "progress/Reward.h"

namespace Corvale {

// One achievement: its texts, the event type it counts, its steps and its reward.
struct Achievement {
    std::string id;
    std::string description;
    std::string icon;
    bool isUnlocked = false;
    std::string type;
    int totalStep = 1;
    int currentStep = 0;
    Reward reward;
};

}  // namespace Corvale
