#pragma once

#include <string>

#include "app/Music.h"
#include "engine/Behaviour.h"
#include "engine/GameObject.h"

// The common base of the three scene controllers: makes sure the persistent services object
// exists, counts scene entries, flushes the store, announces the scene and asks for its music.
class BaseController : public Behaviour {
public:
    // Template of the persistent services object; set on the scene object.
    Template persistentRoot;
    // Name of the scene: part of the enter-counter key and of the enter-scene announcement.
    std::string sceneName;
    // The music this scene asks for; None leaves whatever plays untouched.
    Music::Type music = Music::Type::None;
    // How many times this scene has been entered, this entry included.
    int numofEnterScene = 0;

    void OnCreate() override;
    void OnActivate() override;
    void OnAppPause(bool paused) override;
};
