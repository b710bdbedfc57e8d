#include "engine/KeyboardClaim.h"

#include <algorithm>
#include <vector>

namespace {
std::vector<KeyboardClaim*>& Claims() {
    static std::vector<KeyboardClaim*> claims;
    return claims;
}

void Forget(KeyboardClaim* claim) {
    auto& claims = Claims();
    claims.erase(std::remove(claims.begin(), claims.end(), claim), claims.end());
}
}  // namespace

void KeyboardClaim::OnCreate() {
    if (std::find(Claims().begin(), Claims().end(), this) == Claims().end()) Claims().push_back(this);
}

void KeyboardClaim::OnDestroy() {
    Forget(this);
}

KeyboardClaim::~KeyboardClaim() {
    Forget(this);
}

KeyboardClaim::Scope KeyboardClaim::Active() {
    Scope widest = Scope::None;
    for (KeyboardClaim* claim : Claims())
        if (!claim->IsDestroyed() && claim->created && claim->IsActiveAndEnabled())
            widest = std::max(widest, claim->scope);
    return widest;
}
