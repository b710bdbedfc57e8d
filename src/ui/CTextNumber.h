#pragma once

#include "engine/Behaviour.h"

// A text that shows a whole number.
class CTextNumber : public Behaviour {
public:
    int defaultValue = 0;
    int number = 0;

    // Starts from `defaultValue`.
    void OnCreate() override;
    int Number() const { return number; }
    void SetNumber(int value);
    void UpdateUI();
};
