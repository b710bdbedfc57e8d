#pragma once

#include "engine/Behaviour.h"
#include "engine/Notice.h"
#include "engine/PointerHandler.h"

class GameObject;

// An on/off switch: a click flips `isOn`, shows or hides its `graphic` (the tick) and tells the
// listeners. Toggles sharing a group behave as radio buttons.
class Toggle : public Behaviour, public PointerHandler {
public:
    Notice<bool> onValueChanged;
    bool interactable = true;
    GameObject* graphic = nullptr;
    // Toggles with the same non-zero group number turn each other off.
    int group = 0;

    bool IsOn() const { return isOn; }
    // Sets the value; tells the listeners only when it changes and `notify` is true.
    void SetIsOn(bool value, bool notify = true);

    void OnCreate() override;
    void OnPointerClick(const PointerData&) override;

private:
    bool isOn = false;
};
