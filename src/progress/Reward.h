#pragma once

#include <string>

namespace Corvale {

// What an achievement gives when collected: a kind, an amount, and whether it was collected.
struct Reward {
    std::string type;
    int number = 0;
    bool received = false;
};

}  // namespace Corvale
