#pragma once

#include <cstdint>
#include <functional>

#include "engine/Behaviour.h"

// A panel that Escape (a gamepad's B) closes: the difficulty panel, a notice, a card over the
// game. Escape goes to what lies on top: a showing dialog first, then the panel opened last, and
// only when neither is there to the screen itself (quit at home, home from the levels, pause).
class BackPanel : public Behaviour {
public:
    // What going back from the panel does (closes it, or leaves it for the panel's own way out).
    std::function<void()> onBack;

    void OnCreate() override;
    void OnEnable() override;
    void OnFrame() override;
    void OnDestroy() override;

    // Whether this frame's Escape is taken by a showing dialog or an open panel. The first call
    // in a frame with Escape down closes the topmost panel; later calls in the same frame answer
    // the same, whoever reads the key first.
    static bool TakeEscape();
    // Whether some panel is open now.
    static bool AnyOpen();

private:
    uint64_t openedAt = 0;
    static BackPanel* Top();
};
