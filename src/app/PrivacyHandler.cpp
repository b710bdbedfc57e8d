/*
 * Shows the notice at creation while the stored flag is 0, then sets the flag.
 */
#include "app/PrivacyHandler.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/PrefStore.h"

void PrivacyHandler::OnCreate() {
    if (PrefStore::GetPlainInt(PRIVACY_KEY, 0) != 0) return;
    // Returning before the flag is written lets a later launch still show it.
    if (!PrivacyPolicy) {
        Log::Warn("PrivacyHandler", "'", gameObject->Path(), "' has no privacy notice to show");
        return;
    }
    PrivacyPolicy->SetActive(true);
    PrefStore::SetPlainInt(PRIVACY_KEY, 1);
}

void PrivacyHandler::FncButtonOk() {
    if (PrivacyPolicy) PrivacyPolicy->SetActive(false);
}
