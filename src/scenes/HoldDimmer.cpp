#include "scenes/HoldDimmer.h"

#include "engine/CanvasGroup.h"
#include "engine/GameObject.h"
#include "game/MainController.h"

void HoldDimmer::Add(GameObject* o) {
    if (!o) return;
    auto* group = o->GetComponent<CanvasGroup>();
    if (!group) group = o->AddComponent<CanvasGroup>();
    groups.push_back(group);
}

void HoldDimmer::OnFrame() {
    // Spent while a piece is in play that has held already (the held piece's successor cannot hold).
    bool now = mc && mc->currentBrick.Get() && !mc->holdable;
    if (now == spent) return;
    spent = now;
    for (CanvasGroup* g : groups) g->alpha = spent ? SPENT_ALPHA : 1;
}
