#pragma once

#include <vector>

#include "engine/Behaviour.h"
#include "engine/LifeToken.h"
#include "ui/Guide.h"

// Finds the guides of the loaded scene and shows, completes or asks about them by type. Whether a
// guide should show at all (Guide::IsDone) is the caller's to decide.
class GuideController : public Behaviour {
public:
    std::vector<ObjRef<Guide>> guides;
    static inline GuideController* instance = nullptr;

    void OnCreate() override;
    void OnDestroy() override;
    // Collects every active guide of the loaded scenes.
    void UpdateList();
    void Show(Guide::Type type);
    // Whether the first guide of this type found at the last refresh is showing.
    bool IsShowing(Guide::Type type) const;
    void Done(Guide::Type type);
};
