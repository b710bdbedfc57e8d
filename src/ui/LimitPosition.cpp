/*
 * Clamps the object's position once per frame from an endless routine, which is started on
 * activation and again on re-enabling if none is running.
 */
#include "ui/LimitPosition.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "ui/PluginExtension.h"

void LimitPosition::OnActivate() { StartRoutine(KeepInside()); }

void LimitPosition::OnEnable() {
    // Deactivation ends the routine; coming back starts it again.
    if (activated && RunningRoutines() == 0) StartRoutine(KeepInside());
}

void LimitPosition::Apply() {
    Vector2 p = PluginExtension::GetPosition(gameObject);
    // The upper bound is applied last, so it wins if the bounds cross.
    p.x = std::min(std::max(p.x, minXAndY.x), maxXAndY.x);
    p.y = std::min(std::max(p.y, minXAndY.y), maxXAndY.y);
    PluginExtension::SetPosition(gameObject, p);
}

Routine LimitPosition::KeepInside() {
    for (;;) {
        co_await NextFrame();
        Apply();
    }
}
