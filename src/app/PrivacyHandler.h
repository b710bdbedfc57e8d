#pragma once

#include "engine/Behaviour.h"

class GameObject;

// Shows the privacy notice on the very first launch. The notice counts as shown the moment it
// appears, so a player who closes the game without confirming is not asked again.
class PrivacyHandler : public Behaviour {
public:
    // The plain int that remembers the notice was shown.
    static constexpr const char* PRIVACY_KEY = "Privacy";

    // The notice's scene object.
    GameObject* PrivacyPolicy = nullptr;

    void OnCreate() override;
    // The notice's confirm button: hides the notice.
    void FncButtonOk();
};
