#include "scenes/HoldDimmer.h"

#include "engine/CanvasGroup.h"
#include "engine/GameObject.h"
#include "game/Brick.h"
#include "game/MainController.h"

void HoldDimmer::Add(GameObject* o) {
    if (!o) return;
    auto* group = o->GetComponent<CanvasGroup>();
    if (!group) group = o->AddComponent<CanvasGroup>();
    groups.push_back(group);
}

void HoldDimmer::OnFrame() {
    // Spent while the piece in play came out of a hold (it cannot hold again). A landing takes the
    // hold away too until the next piece, but that is no spent hold: the box stays lit through it.
    Brick* piece = mc ? mc->currentBrick.Get() : nullptr;
    bool now = piece && piece->movable && !mc->holdable;
    if (now == spent) return;
    spent = now;
    for (CanvasGroup* g : groups) g->alpha = spent ? SPENT_ALPHA : 1;
}
