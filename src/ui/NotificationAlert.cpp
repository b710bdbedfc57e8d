/*
 * Switches a badge object and its animator's "show" flag. An alert turns both on and starts a
 * timer that clears just the flag, so the badge stays until OnHideNotification.
 */
#include "ui/NotificationAlert.h"

#include "app/Timer.h"
#include "engine/Animator.h"
#include "engine/GameObject.h"

void NotificationAlert::OnActivate() {
    if (!anim) anim = gameObject->GetComponent<Animator>();
    if (notificationObj) notificationObj->SetActive(IsNotificationAlertVisible());
}

bool NotificationAlert::IsNotificationAlertVisible() { return false; }

void NotificationAlert::OnAlertNotification() {
    if (notificationObj) notificationObj->SetActive(true);
    if (anim) anim->SetBool("show", true);
    Timer::Schedule(this, showAnimationTime, [this] { OnAlertComplete(); });
}

void NotificationAlert::OnAlertComplete() {
    // The timer may fire after the badge was hidden, when its animator can be inactive.
    if (anim && anim->IsActiveAndEnabled()) anim->SetBool("show", false);
}

void NotificationAlert::OnHideNotification() {
    if (notificationObj) notificationObj->SetActive(false);
}
