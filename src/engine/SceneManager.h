#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Notice.h"

class GameObject;

// The scenes of the application by build index, the objects of the active scene and the objects
// that persist across loads. A load asked for during a frame happens at the end of that frame:
// every object not marked persistent is destroyed, the new scene is built, every creation step of
// the new objects runs (before any activation step), then the scene-loaded notice is raised.
class SceneManager {
public:
    using Builder = std::function<void()>;

    static void Register(int buildIndex, const std::string& name, Builder build);
    // Asks for the scene with this build index; it replaces the current scene at the end of the frame.
    static void LoadScene(int buildIndex);
    // Loads at once; used at start-up and by the end-of-frame step.
    static void LoadSceneNow(int buildIndex);
    static bool LoadPending();
    static int ActiveSceneIndex();
    static std::string ActiveSceneName();
    static int SceneCount();

    // Keeps a root object (and everything under it) alive across scene loads.
    static void MarkPersistent(GameObject* root);
    static bool IsPersistent(const GameObject* root);

    // Roots in drawing order: persistent roots first, then the scene's, each in creation order.
    static std::vector<GameObject*> Roots();
    // First object with this name or slash path, searched through every root.
    static GameObject* Find(const std::string& path);
    static GameObject* FindWithTag(const std::string& tag);

    // Raised after every load, once the new scene's creation steps have run.
    static Notice<>& SceneLoaded();

    // Engine bookkeeping.
    static void AddRoot(std::unique_ptr<GameObject> root);
    static std::unique_ptr<GameObject> TakeRoot(GameObject* root);
    // Frees destroyed objects and applies a pending load. Called at the end of every frame.
    static void EndOfFrame();
    // Queues an object for destruction at the end of the frame.
    static void QueueDestroy(GameObject* object);
    // Keeps memory of an object taken out of the tree until the end of the frame.
    static void Bury(std::unique_ptr<GameObject> object);
    // Destroys everything, persistent objects included (shutdown, tests).
    static void Clear();
};
