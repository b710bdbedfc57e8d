/*
 * Keeps a static pointer to the most recently created host; destroying an older one leaves it
 * alone.
 */
#include "app/TimerHost.h"

void TimerHost::OnCreate() {
    instance = this;
}

void TimerHost::OnDestroy() {
    if (instance == this) instance = nullptr;
}
