/*
 * Positions the active children of a panel by their rank times the pitch. SetRoot has to come
 * before Build, since Build lays out the items held at that moment. Hiding deactivates objects and
 * repeats the layout, so ranks close up while the item list keeps its order and length.
 */
#include "ui/ListView.h"

#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Log.h"

namespace {

// Holds its own copy of the list, so the routine stays sound if the list it came from is gone.
Routine DisappearLater(ListView list, float delay, std::vector<int> indexes) {
    co_await Wait(delay);
    list.DisappearItems(indexes);
}

}  // namespace

// Items are appended, so a second call keeps those of the earlier panel.
ListView& ListView::SetRoot(GameObject* _root) {
    root = _root;
    if (_root)
        for (int i = 0; i < _root->ChildCount(); ++i) items.emplace_back(_root->Child(i));
    return *this;
}

std::vector<GameObject*> ListView::GetActiveItems() const {
    std::vector<GameObject*> out;
    for (const auto& item : items)
        if (GameObject* o = item.Get(); o && o->ActiveSelf()) out.push_back(o);
    return out;
}

void ListView::UpdateList() {
    GameObject* panel = root.Get();
    if (!panel) {
        Log::Warn("ListView", "there is no panel to lay out");
        return;
    }
    const std::vector<GameObject*> active = GetActiveItems();
    const float n = float(active.size());
    // One whole pitch is added to the panel, half of it at each end: three items at pitch 100 need
    // 400 with snapping, 300 without.
    const float pad = isSnapScroll ? itemSize : 0;
    Vector2 size = panel->transform.Size();
    if (listType == Type::Horizontal) size.x = pad + itemSize * n;
    else size.y = pad + itemSize * n;
    panel->transform.SetSize(size);
    for (size_t k = 0; k < active.size(); ++k) {
        RectTransform& t = active[k]->transform;
        Vector2 p = t.LocalPosition();
        // Half the item's own size turns its leading edge into its centre: at pitch 100 with
        // snapping, item 1 of width 80 goes to 50 + 100 + 40 = 190.
        if (listType == Type::Horizontal) p.x = pad * 0.5f + itemSize * float(k) + t.Size().x * 0.5f;
        else p.y = -(t.Size().y * 0.5f) - itemSize * float(k) - pad * 0.5f;
        t.SetLocalPosition(p);
    }
}

void ListView::DisappearItems(const std::vector<int>& indexes) {
    for (int i : indexes) {
        if (i < 0 || i >= int(items.size())) {
            Log::Warn("ListView", "there is no item ", i, " to hide");
            continue;
        }
        if (GameObject* o = items[size_t(i)].Get()) o->SetActive(false);
    }
    // Runs once after the loop, so the layout sees the final set of active items.
    UpdateList();
}

void ListView::DisappearItemsAfterTime(float delay, std::vector<int> indexes) {
    if (!behaviour) {
        Log::Warn("ListView", "no behaviour to wait on; hiding the items at once");
        DisappearItems(indexes);
        return;
    }
    // The routine gets a copy of the list, so items added here afterwards are unknown to it.
    behaviour->StartRoutine(DisappearLater(*this, delay, std::move(indexes)));
}
