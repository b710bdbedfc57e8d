#include "app/PrivacyHandler.h"

#include <cstdio>

#include "engine/GameObject.h"
#include "engine/PrefStore.h"

void PrivacyHandler::OnCreate() {
    if (PrefStore::GetPlainInt(PRIVACY_KEY, 0) != 0) return;
    if (!PrivacyPolicy) {
        std::fprintf(stderr, "PrivacyHandler: '%s' has no privacy notice to show\n", gameObject->Path().c_str());
        return;
    }
    PrivacyPolicy->SetActive(true);
    PrefStore::SetPlainInt(PRIVACY_KEY, 1);
}

void PrivacyHandler::FncButtonOk() {
    if (PrivacyPolicy) PrivacyPolicy->SetActive(false);
}
