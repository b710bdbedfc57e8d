#pragma once

#include <cstdint>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/LifeToken.h"
#include "engine/RectTransform.h"

// A node of the scene tree: a name, an active flag, a parent and children, a rectangle transform
// and the behaviours attached to it. Objects are made with Create() or by instantiating a Template
// and removed with Destroy(), which takes effect at the end of the frame.
class GameObject {
public:
    // Makes an object under `parent`, or as a root of the active scene when parent is null.
    static GameObject* Create(const std::string& name, GameObject* parent = nullptr);
    ~GameObject();

    std::string name;
    std::string tag;
    int layer = 0;
    RectTransform transform{this};

    bool ActiveSelf() const { return activeSelf; }
    bool ActiveInHierarchy() const;
    // Shows or hides the object and everything under it; runs enable/disable steps and, on a
    // first activation, the creation steps that were waiting.
    void SetActive(bool value);

    GameObject* Parent() const { return parent; }
    int ChildCount() const { return int(children.size()); }
    GameObject* Child(int index) const { return children[size_t(index)].get(); }
    const std::vector<std::unique_ptr<GameObject>>& Children() const { return children; }
    // Moves the object under another parent (null: to the scene's roots), keeping its local values.
    void SetParent(GameObject* newParent);
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();

    // Finds a descendant by a path of names separated by '/'; the first path part is searched at
    // any depth, later parts among direct children. Null when there is none.
    GameObject* Find(const std::string& path) const;
    // A direct child by name.
    GameObject* FindChild(const std::string& childName) const;
    // Slash-separated names from the root to this object.
    std::string Path() const;

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = owned.get();
        Attach(std::move(owned));
        return raw;
    }
    template <class T>
    T* GetComponent() const {
        for (auto& b : behaviours)
            if (auto* t = dynamic_cast<T*>(b.get()); t && !b->IsDestroyed()) return t;
        return nullptr;
    }
    template <class T>
    T* GetComponentInChildren() const {
        if (auto* t = GetComponent<T>()) return t;
        for (auto& c : children)
            if (auto* t = c->GetComponentInChildren<T>()) return t;
        return nullptr;
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const GameObject* o = this; o; o = o->parent)
            if (auto* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren() const {
        std::vector<T*> out;
        CollectInChildren(out);
        return out;
    }
    const std::vector<std::unique_ptr<Behaviour>>& Behaviours() const { return behaviours; }
    // The roles of every behaviour ever attached (see Behaviour::Roles): an object without a
    // role's bit has no behaviour of that role.
    unsigned Roles() const { return roles; }

    const std::shared_ptr<LifeToken>& Life() const { return life; }
    bool IsDestroyed() const { return dead || destroyPending; }
    // False once the object has been freed or taken out of the tree: what its life token says, kept
    // beside the object's other flags for the passes that ask it of every object in every frame.
    bool Alive() const { return !dead; }

    // Engine bookkeeping: set while a build runs, so creation steps wait until the build ends.
    static bool DeferCreation();
    static void SetDeferCreation(bool defer);
    // Runs the waiting creation steps of this object and its descendants, depth first.
    void RunCreationSteps();
    // Changes whenever an object is made, moved, reordered, shown, hidden or freed.
    static uint64_t TreeVersion() { return treeVersion; }

private:
    friend class SceneManager;
    friend void Destroy(GameObject*);
    friend void DestroyImmediate(GameObject*);
    explicit GameObject(std::string n) : name(std::move(n)) {}
    void Attach(std::unique_ptr<Behaviour> behaviour);
    void PropagateActive(bool nowActive);
    void KillTree();
    template <class T>
    void CollectInChildren(std::vector<T*>& out) const {
        for (auto& b : behaviours)
            if (auto* t = dynamic_cast<T*>(b.get()); t && !b->IsDestroyed()) out.push_back(t);
        for (auto& c : children) c->CollectInChildren(out);
    }

    bool activeSelf = true;
    bool dead = false;
    bool destroyPending = false;
    unsigned roles = 0;
    // Every frame phase asks whether thousands of objects are active; the answer is kept until
    // anything in any tree changes (activation, parent, death), which bumps `treeVersion`.
    static inline uint64_t treeVersion = 1;
    mutable uint64_t activeMemoVersion = 0;
    mutable bool activeMemo = false;
    GameObject* parent = nullptr;
    std::vector<std::unique_ptr<GameObject>> children;
    std::vector<std::unique_ptr<Behaviour>> behaviours;
    std::shared_ptr<LifeToken> life = std::make_shared<LifeToken>();
};

// A template is a function that builds an object tree under a parent and returns its root.
using Template = std::function<GameObject*(GameObject* parent)>;

// Builds a copy of the template under `parent` (local scale 1) and runs its creation steps.
GameObject* Instantiate(const Template& build, GameObject* parent);
// Same, returning the first behaviour of type T on the new root.
template <class T>
T* Instantiate(const Template& build, GameObject* parent) {
    GameObject* o = Instantiate(build, parent);
    return o ? o->GetComponent<T>() : nullptr;
}

// Destroys the object and everything under it at the end of the frame; until then it stays usable.
void Destroy(GameObject* object);
// Takes the object out of the tree at once (its memory goes at the end of the frame).
void DestroyImmediate(GameObject* object);
