#include "engine/KeyboardClaim.h"

#include <algorithm>
#include <vector>

namespace {
// Never freed: claims on objects that outlive main() (persistent ones torn down at exit) may still
// unregister themselves after every other static is gone.
std::vector<KeyboardClaim*>& Claims() {
    static auto* claims = new std::vector<KeyboardClaim*>;
    return *claims;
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
