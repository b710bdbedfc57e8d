/*
 * Owns the root objects in two lists, those of the active scene and those that outlive it, and
 * decides when objects die and scenes change. During a frame LoadScene and QueueDestroy only
 * record what is wanted; EndOfFrame then empties the destroy queue, performs the pending load and
 * empties the queue again. A load kills the old roots, runs the registered builder and then the
 * creation steps of the roots now in the scene list. This state is shared by the whole file and
 * has no lock, so calls from several threads must not overlap.
 */
#include "engine/SceneManager.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "engine/GameObject.h"
#include "engine/Log.h"

namespace {

struct SceneEntry {
    std::string name;
    SceneManager::Builder build;
};

// Built on first use, so a Register call made during static initialisation finds the map ready
// whatever the order of the source files.
std::map<int, SceneEntry>& Scenes() {
    static std::map<int, SceneEntry> scenes;
    return scenes;
}

std::vector<std::unique_ptr<GameObject>> sceneRoots;
std::vector<std::unique_ptr<GameObject>> persistentRoots;
std::vector<GameObject*> destroyQueue;
std::vector<std::unique_ptr<GameObject>> graveyard;
int activeIndex = -1;
int pendingLoad = -1;
Notice<> sceneLoaded;

// Hands ownership to the caller and keeps the order of the remaining roots; gives null when the
// list does not hold `root`.
std::unique_ptr<GameObject> TakeFrom(std::vector<std::unique_ptr<GameObject>>& list, GameObject* root) {
    auto it = std::find_if(list.begin(), list.end(), [root](auto& r) { return r.get() == root; });
    if (it == list.end()) return nullptr;
    auto owned = std::move(*it);
    list.erase(it);
    return owned;
}

}  // namespace

void SceneManager::Register(int buildIndex, const std::string& name, Builder build) {
    Scenes()[buildIndex] = {name, std::move(build)};
}

void SceneManager::LoadScene(int buildIndex) {
    if (!Scenes().count(buildIndex)) {
        Log::Warn("brickwell", "no scene with build index ", buildIndex, "; staying on this one");
        return;
    }
    // The last request in a frame wins: asking for scene 2 and then for scene 3 loads only 3.
    pendingLoad = buildIndex;
}

void SceneManager::LoadSceneNow(int buildIndex) {
    auto found = Scenes().find(buildIndex);
    if (found == Scenes().end()) {
        Log::Warn("brickwell", "no scene with build index ", buildIndex, "; staying on this one");
        return;
    }
    // Cleared before anything runs, so a LoadScene call made by the builder or a creation step
    // stays pending for the next EndOfFrame instead of being wiped here.
    pendingLoad = -1;
    // Every object of the old scene goes; the persistent ones stay.
    auto old = std::move(sceneRoots);
    sceneRoots.clear();
    for (auto& root : old) root->KillTree();
    old.clear();
    destroyQueue.erase(std::remove_if(destroyQueue.begin(), destroyQueue.end(),
                                      [](GameObject* o) { return !o->Life()->alive; }),
                       destroyQueue.end());
    activeIndex = buildIndex;

    // Build the whole scene first, then run every creation step, so each step sees the whole scene.
    bool outer = GameObject::DeferCreation();
    // The earlier setting is put back after the build, so a load made while creation is already
    // deferred does not end that deferral.
    GameObject::SetDeferCreation(true);
    found->second.build();
    GameObject::SetDeferCreation(outer);
    // The steps run over a copy of the pointers because they may add roots or mark one persistent,
    // which changes sceneRoots and would break a loop over it.
    std::vector<GameObject*> built;
    for (auto& r : sceneRoots) built.push_back(r.get());
    for (GameObject* r : built)
        if (r->Life()->alive) r->RunCreationSteps();
    sceneLoaded.Raise();
}

bool SceneManager::LoadPending() { return pendingLoad >= 0; }
int SceneManager::ActiveSceneIndex() { return activeIndex; }

std::string SceneManager::ActiveSceneName() {
    auto found = Scenes().find(activeIndex);
    return found == Scenes().end() ? std::string() : found->second.name;
}

int SceneManager::SceneCount() { return int(Scenes().size()); }

// Climbs to the topmost parent first, so passing a child keeps its whole tree. A root that is
// already persistent is left alone.
void SceneManager::MarkPersistent(GameObject* root) {
    while (root && root->Parent()) root = root->Parent();
    if (!root || IsPersistent(root)) return;
    if (auto owned = TakeFrom(sceneRoots, root)) persistentRoots.push_back(std::move(owned));
    ++GameObject::treeVersion;
}

bool SceneManager::IsPersistent(const GameObject* root) {
    return std::any_of(persistentRoots.begin(), persistentRoots.end(),
                       [root](auto& r) { return r.get() == root; });
}

std::vector<GameObject*> SceneManager::Roots() {
    std::vector<GameObject*> out;
    out.reserve(persistentRoots.size() + sceneRoots.size());
    for (auto& r : persistentRoots) out.push_back(r.get());
    for (auto& r : sceneRoots) out.push_back(r.get());
    return out;
}

// For "Menu/Play" each root named "Menu" is asked for "Play" first, and then each root, whatever
// its name, is asked for the whole path. A path without a slash can match the root itself.
GameObject* SceneManager::Find(const std::string& path) {
    std::string first = path.substr(0, path.find('/'));
    for (GameObject* root : Roots()) {
        if (root->IsDestroyed()) continue;
        if (root->name == first) {
            if (first.size() == path.size()) return root;
            if (GameObject* found = root->Find(path.substr(first.size() + 1))) return found;
        }
        if (GameObject* found = root->Find(path)) return found;
    }
    return nullptr;
}

namespace {
// Depth first, an object before its children. A destroyed object is not returned itself, but its
// children are still searched.
GameObject* FindTag(GameObject* o, const std::string& tag) {
    if (o->tag == tag && !o->IsDestroyed()) return o;
    for (auto& c : o->Children())
        if (GameObject* f = FindTag(c.get(), tag)) return f;
    return nullptr;
}
}  // namespace

GameObject* SceneManager::FindWithTag(const std::string& tag) {
    for (GameObject* root : Roots())
        if (GameObject* f = FindTag(root, tag)) return f;
    return nullptr;
}

Notice<>& SceneManager::SceneLoaded() { return sceneLoaded; }

void SceneManager::AddRoot(std::unique_ptr<GameObject> root) {
    sceneRoots.push_back(std::move(root));
    ++GameObject::treeVersion;
}

std::unique_ptr<GameObject> SceneManager::TakeRoot(GameObject* root) {
    ++GameObject::treeVersion;
    if (auto owned = TakeFrom(sceneRoots, root)) return owned;
    return TakeFrom(persistentRoots, root);
}

void SceneManager::QueueDestroy(GameObject* object) { destroyQueue.push_back(object); }
void SceneManager::Bury(std::unique_ptr<GameObject> object) { graveyard.push_back(std::move(object)); }

namespace {
void DestroyQueued() {
    // OnDestroy steps may queue more, so loop until the queue is empty.
    while (!destroyQueue.empty()) {
        // Taken aside because destroying an object may push to destroyQueue, which would
        // invalidate a loop over it. The alive test passes over an object that an earlier entry
        // already destroyed.
        auto queue = std::move(destroyQueue);
        destroyQueue.clear();
        for (GameObject* o : queue)
            if (o->Life()->alive) DestroyImmediate(o);
    }
    // Buried objects are freed only once the queue is empty, since entries still waiting may point
    // at them.
    graveyard.clear();
}
}  // namespace

void SceneManager::EndOfFrame() {
    DestroyQueued();
    if (pendingLoad >= 0) {
        LoadSceneNow(pendingLoad);
        // Objects the new scene's creation steps destroyed (a duplicate singleton) go now too.
        DestroyQueued();
    }
}

// Kills the scene's roots, then the persistent ones, and frees neither set until both are dead.
// The registered scenes stay, so one can be loaded again afterwards.
void SceneManager::Clear() {
    auto roots = std::move(sceneRoots);
    sceneRoots.clear();
    for (auto& r : roots) r->KillTree();
    auto persistent = std::move(persistentRoots);
    persistentRoots.clear();
    for (auto& r : persistent) r->KillTree();
    roots.clear();
    persistent.clear();
    destroyQueue.clear();
    graveyard.clear();
    activeIndex = -1;
    pendingLoad = -1;
    sceneLoaded.Clear();
}
