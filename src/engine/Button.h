#pragma once

#include <cstdint>
#include <vector>

#include "engine/Graphic.h"
#include "engine/Notice.h"
#include "engine/PointerHandler.h"

// A pressable area. Click listeners run on release over the button; press and release listeners
// run when a pointer goes down on it and comes up again (anywhere). A non-interactable button greys
// its target graphic and ignores pointers.
class Button : public Behaviour, public PointerHandler {
public:
    Notice<> onClick;
    Notice<> onPress;
    Notice<> onRelease;
    bool interactable = true;
    // The main answer of its screen or dialog: the keyboard focus lands here first when the
    // screen or the dialog appears.
    bool primary = false;
    // The graphic tinted for the pressed and disabled states (the object's own by default).
    Graphic* targetGraphic = nullptr;
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.6f, 0.6f, 0.6f, 0.6f};

    bool IsPressed() const { return pressCount > 0; }
    // Runs the click listeners as a tap would.
    void Click();

    void OnCreate() override;
    void OnDisable() override;
    void OnPointerDown(const PointerData&) override;
    void OnPointerUp(const PointerData&) override;
    void OnPointerClick(const PointerData&) override;
    void OnFrame() override;

private:
    int pressCount = 0;
    void ShowState();
    // Whether no enclosing group locks this button. The groups above it are looked up again
    // only when the tree or its behaviours change; their switches are read every time.
    bool GroupsAllow();
    std::vector<const class CanvasGroup*> groups;
    uint64_t groupsTree = 0, groupsRoster = 0;
};
