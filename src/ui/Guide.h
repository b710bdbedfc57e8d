#pragma once

#include <cstdint>
#include <string>

#include "engine/Behaviour.h"

class GameObject;

// A one-time hint panel. It shows when asked, hides itself after a while when told to, and once
// done it is remembered in the store under "is_guide_" + the type's name + "_done".
class Guide : public Behaviour {
public:
    enum class Type : int32_t { SwitchBalls = 0, TipSkipBall = 1, TipSwitchBalls = 2, FirstGameControls = 3 };

    Type type = Type::SwitchBalls;
    // The hint panel.
    GameObject* content = nullptr;
    // Seconds until the guide completes by itself; -1 for never.
    float autoHideAfterTime = -1;

    void Show();
    void Done();
    static void SetDone(Type type, bool isDone);
    static bool IsDone(Type type);
    // The member name of a type, as it appears in the stored key.
    static std::string TypeName(Type type);
    static std::string DoneKey(Type type);
};
