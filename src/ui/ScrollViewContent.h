#pragma once

#include "engine/Behaviour.h"
#include "engine/PointerHandler.h"

class SnapScrollRect;

// On the content panel of a pager: a tap on the panel goes to the tapped page. The panel's pivot
// sits on its left edge and its pages lie side by side.
class ScrollViewContent : public Behaviour, public PointerHandler {
public:
    SnapScrollRect* snapScroll = nullptr;
    int numItems = 1;

    void OnPointerClick(const PointerData& data) override;
};
