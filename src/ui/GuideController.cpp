/*
 * Keeps a list of the scene's active guides and passes requests on to those of the wanted type.
 * Show and Done rebuild the list first, while IsShowing reads it as it stands.
 */
#include "ui/GuideController.h"

#include "engine/GameObject.h"
#include "engine/SceneManager.h"

void GuideController::OnCreate() { instance = this; }

void GuideController::OnDestroy() {
    // A newer controller may already have taken the slot, and it must keep it.
    if (instance == this) instance = nullptr;
}

void GuideController::UpdateList() {
    guides.clear();
    for (GameObject* root : SceneManager::Roots())
        for (Guide* g : root->GetComponentsInChildren<Guide>())
            if (g->IsActiveAndEnabled()) guides.emplace_back(g);
}

void GuideController::Show(Guide::Type type) {
    UpdateList();
    // A copy: a guide's Show may change the scene.
    for (auto ref : std::vector<ObjRef<Guide>>(guides))
        if (Guide* g = ref.Get(); g && g->type == type) g->Show();
}

void GuideController::Done(Guide::Type type) {
    UpdateList();
    for (auto ref : std::vector<ObjRef<Guide>>(guides))
        if (Guide* g = ref.Get(); g && g->type == type) g->Done();
}

// Returns false until something has filled the list.
bool GuideController::IsShowing(Guide::Type type) const {
    for (const auto& ref : guides) {
        Guide* g = ref.Get();
        // Guides destroyed since the refresh are skipped; the first live match decides alone.
        if (!g || g->type != type) continue;
        return g->content && g->content->ActiveInHierarchy();
    }
    return false;
}
