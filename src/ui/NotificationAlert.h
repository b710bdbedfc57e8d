#pragma once

#include "ui/CBehaviour.h"

class Animator;
class GameObject;

// A badge that draws the eye: it appears with an attention animation that plays for a while,
// then stays until hidden.
class NotificationAlert : public CBehaviour {
public:
    enum class Type { taskComplete = 0 };

    GameObject* notificationObj = nullptr;
    Animator* anim = nullptr;
    Type alertType = Type::taskComplete;
    float showAnimationTime = 5.0f;

    // Takes the animator of its object when none is set; the badge shows only when it should.
    void OnActivate() override;
    // Whether the badge should show from the start; never in this base.
    virtual bool IsNotificationAlertVisible();
    void OnAlertNotification();
    void OnAlertComplete();
    void OnHideNotification();
};
