#pragma once

#include <vector>

#include "engine/LifeToken.h"

class Behaviour;
class GameObject;

// Lays the children of a panel out in a column (top to bottom) or a row (left to right) at a
// fixed pitch, sizes the panel to fit them, and can hide some of them and close the gaps.
//   ListView(this).SetType(ListView::Type::Verticle).SetRoot(panel).SetItemSize(100).Build();
class ListView {
public:
    enum class Type { Verticle = 0, Horizontal = 1 };

    Type listType = Type::Verticle;
    ObjRef<GameObject> root;
    std::vector<ObjRef<GameObject>> items;
    float itemSize = 0;
    Behaviour* behaviour = nullptr;
    // Adds half a pitch before the first item and after the last, for a paging scroll view.
    bool isSnapScroll = false;

    explicit ListView(Behaviour* owner) : behaviour(owner) {}

    ListView& SetType(Type type) { listType = type; return *this; }
    ListView& SetSnapScroll(bool isSnap) { isSnapScroll = isSnap; return *this; }
    // Takes the panel and appends its direct children to the items, in child order.
    ListView& SetRoot(GameObject* _root);
    ListView& SetItemSize(float _itemSize) { itemSize = _itemSize; return *this; }
    void Build() { UpdateList(); }
    // Places the active items one pitch apart and sizes the panel to hold them.
    void UpdateList();
    // Hides the items at these positions of the full list, then closes the gaps.
    void DisappearItems(const std::vector<int>& indexes);
    // The same after `delay` seconds, run on the owner behaviour.
    void DisappearItemsAfterTime(float delay, std::vector<int> indexes);
    std::vector<GameObject*> GetActiveItems() const;
    int GetActiveItemsCount() const { return int(GetActiveItems().size()); }
};
