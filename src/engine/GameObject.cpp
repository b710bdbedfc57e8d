/*
 * Keeps the tree of game objects and runs the life steps of their behaviours. A parent owns its
 * children and SceneManager owns the roots, so raw pointers handed out here are borrowed. A
 * behaviour gets OnCreate once, when its object is first active and creation is not deferred, then
 * OnEnable and OnDisable as the active state changes, and OnDestroy when its tree is killed.
 * Changes to links or active flags raise treeVersion, which outdates the remembered active states
 * and the engine's roster.
 */
#include "engine/GameObject.h"

#include <algorithm>
#include <cassert>

#include "engine/SceneManager.h"

namespace {
bool deferCreation = false;

// The flag is set before OnCreate, so a nested call for the same behaviour returns at once. The
// state is checked again afterwards because OnCreate may itself destroy or disable the behaviour,
// or deactivate its object.
void CreateBehaviour(Behaviour* b) {
    if (b->created || b->IsDestroyed()) return;
    b->created = true;
    b->OnCreate();
    if (!b->IsDestroyed() && b->Enabled() && b->gameObject && b->gameObject->ActiveInHierarchy()) b->OnEnable();
}
}  // namespace

GameObject* GameObject::Create(const std::string& name, GameObject* parent) {
    auto owned = std::unique_ptr<GameObject>(new GameObject(name));
    GameObject* raw = owned.get();
    if (parent) {
        raw->parent = parent;
        ++treeVersion;
        parent->children.push_back(std::move(owned));
    } else {
        SceneManager::AddRoot(std::move(owned));
    }
    return raw;
}

GameObject::~GameObject() {
    life->alive = false;
    ++treeVersion;
}

// The remembered answer holds only while treeVersion stands still, so code that changes
// activeSelf, dead or parent must raise the version before anyone asks again.
bool GameObject::ActiveInHierarchy() const {
    if (activeMemoVersion != treeVersion) {
        activeMemo = activeSelf && !dead && (!parent || parent->ActiveInHierarchy());
        activeMemoVersion = treeVersion;
    }
    return activeMemo;
}

bool GameObject::DeferCreation() { return deferCreation; }
void GameObject::SetDeferCreation(bool defer) { deferCreation = defer; }

void GameObject::Attach(std::unique_ptr<Behaviour> behaviour) {
    Behaviour* raw = behaviour.get();
    raw->gameObject = this;
    behaviours.push_back(std::move(behaviour));
    roles |= raw->Roles();
    ++Behaviour::rosterVersion;
    // On an inactive object the creation step waits for PropagateActive; during a deferred build
    // it waits for RunCreationSteps.
    if (!deferCreation && ActiveInHierarchy()) CreateBehaviour(raw);
}

void GameObject::RunCreationSteps() {
    if (!ActiveInHierarchy() || dead) return;
    // Index loops: a creation step may add behaviours or children, which then run their own steps.
    for (size_t i = 0; i < behaviours.size(); ++i) CreateBehaviour(behaviours[i].get());
    for (size_t i = 0; i < children.size(); ++i) children[i]->RunCreationSteps();
}

void GameObject::SetActive(bool value) {
    if (activeSelf == value) return;
    bool wasActive = ActiveInHierarchy();
    activeSelf = value;
    ++treeVersion;
    bool nowActive = ActiveInHierarchy();
    // Under an inactive parent only the flag changes: the effective state is false before and
    // after, so no callbacks run.
    if (wasActive != nowActive) PropagateActive(nowActive);
}

void GameObject::PropagateActive(bool nowActive) {
    for (size_t i = 0; i < behaviours.size(); ++i) {
        Behaviour* b = behaviours[i].get();
        if (b->IsDestroyed()) continue;
        if (nowActive) {
            if (!b->created) {
                if (!deferCreation) CreateBehaviour(b);
            } else if (b->Enabled()) {
                b->OnEnable();
            }
        } else if (b->created) {
            // Routines stop even on a disabled behaviour, which gets no OnDisable because it was
            // not enabled.
            if (b->Enabled()) b->OnDisable();
            b->StopAllRoutines();
        }
    }
    // A child whose own flag is off is inactive either way, so its subtree sees no change.
    for (size_t i = 0; i < children.size(); ++i)
        if (children[i]->activeSelf) children[i]->PropagateActive(nowActive);
}

void GameObject::SetParent(GameObject* newParent) {
    if (newParent == parent) return;
    std::unique_ptr<GameObject> self;
    if (parent) {
        auto it = std::find_if(parent->children.begin(), parent->children.end(),
                               [this](auto& c) { return c.get() == this; });
        assert(it != parent->children.end());
        // Ownership is held here between the two lists; erasing the slot without moving it out
        // first would delete this object.
        self = std::move(*it);
        parent->children.erase(it);
    } else {
        self = SceneManager::TakeRoot(this);
    }
    if (!self) return;
    parent = newParent;
    ++treeVersion;
    if (newParent)
        newParent->children.push_back(std::move(self));
    else
        SceneManager::AddRoot(std::move(self));
}

int GameObject::SiblingIndex() const {
    if (!parent) return 0;
    for (size_t i = 0; i < parent->children.size(); ++i)
        if (parent->children[i].get() == this) return int(i);
    return 0;
}

void GameObject::SetSiblingIndex(int index) {
    if (!parent) return;
    auto& list = parent->children;
    int from = SiblingIndex();
    index = std::clamp(index, 0, int(list.size()) - 1);
    if (index == from) return;
    auto self = std::move(list[size_t(from)]);
    list.erase(list.begin() + from);
    // The index is the final position, counted after removal: in A, B, C, D, moving A to 2 leaves
    // B, C, D and then gives B, C, A, D.
    list.insert(list.begin() + index, std::move(self));
    ++treeVersion;
}

void GameObject::SetAsLastSibling() {
    if (parent) SetSiblingIndex(int(parent->children.size()) - 1);
}

GameObject* GameObject::FindChild(const std::string& childName) const {
    for (auto& c : children)
        if (c->name == childName && !c->IsDestroyed()) return c.get();
    return nullptr;
}

namespace {
// Looks at all direct children first, then searches each child's subtree in turn. This is not
// strictly nearest first: with children A and B, a match at A/X/Label is found before B/Label.
GameObject* FindDeep(const GameObject* from, const std::string& name) {
    for (auto& c : from->Children()) {
        if (c->name == name && !c->IsDestroyed()) return c.get();
    }
    for (auto& c : from->Children())
        if (GameObject* found = FindDeep(c.get(), name)) return found;
    return nullptr;
}
}  // namespace

// Only the first part may lie at any depth; each later part must be a direct child of the one
// before. "Panel/Title" tries just the first Panel found and returns null if that one has no
// Title.
GameObject* GameObject::Find(const std::string& path) const {
    size_t start = 0;
    const GameObject* at = this;
    bool first = true;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        GameObject* next = first ? FindDeep(at, part) : at->FindChild(part);
        if (!next) return nullptr;
        at = next;
        first = false;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return const_cast<GameObject*>(at);
}

std::string GameObject::Path() const {
    return parent ? parent->Path() + "/" + name : name;
}

void GameObject::KillTree() {
    // Read before anything is marked dead, since it decides whether OnDisable is due.
    bool wasActive = ActiveInHierarchy();
    for (auto& b : behaviours) {
        if (b->IsDestroyed()) continue;
        if (b->created) {
            if (wasActive && b->Enabled()) b->OnDisable();
            b->StopAllRoutines();
            b->OnDestroy();
        }
        b->life->alive = false;
        b->dead = true;
    }
    // Children go before this object is marked dead; otherwise they would already count as
    // inactive and miss their OnDisable.
    for (auto& c : children) c->KillTree();
    life->alive = false;
    dead = true;
    ++treeVersion;
}

// Creation steps are held back until the build returns, so OnCreate sees the finished tree with
// its fields set. The earlier flag is put back rather than cleared, which keeps a nested build
// deferred until the outermost one ends.
GameObject* Instantiate(const Template& build, GameObject* parent) {
    if (!build) return nullptr;
    bool outer = GameObject::DeferCreation();
    GameObject::SetDeferCreation(true);
    GameObject* root = build(parent);
    GameObject::SetDeferCreation(outer);
    if (!root) return nullptr;
    root->transform.localScale = {1, 1, 1};
    // Inside an outer build, the outer build runs these steps when it ends.
    if (!outer) root->RunCreationSteps();
    return root;
}

// Only queues the object, so it runs no callbacks yet, and repeated calls do nothing.
void Destroy(GameObject* object) {
    if (!object || object->destroyPending || object->dead) return;
    object->destroyPending = true;
    SceneManager::QueueDestroy(object);
}

void DestroyImmediate(GameObject* object) {
    if (!object || object->dead) return;
    // Runs while the object is still linked, so its OnDisable and OnDestroy steps can still reach
    // the parent. An object already queued by Destroy is accepted here too, as only `dead` is
    // checked.
    object->KillTree();
    std::unique_ptr<GameObject> owned;
    if (object->parent) {
        auto& list = object->parent->children;
        auto it = std::find_if(list.begin(), list.end(), [object](auto& c) { return c.get() == object; });
        if (it != list.end()) {
            owned = std::move(*it);
            list.erase(it);
        }
    } else {
        owned = SceneManager::TakeRoot(object);
    }
    object->parent = nullptr;
    ++GameObject::treeVersion;
    // Handed over instead of freed here, because a frame phase may still be walking raw pointers
    // to these behaviours.
    if (owned) SceneManager::Bury(std::move(owned));
}
