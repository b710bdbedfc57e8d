#pragma once

class GameObject;

// The template of the persistent services object that the first scene controller of a run
// instantiates: effects and music players with their channels and clips, the one-copy
// singletons, the platform hooks, a host for delayed tasks that outlive scenes, and the screen
// fader drawn above every scene.
GameObject* PersistentServices(GameObject* parent);
