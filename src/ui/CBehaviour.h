#pragma once

#include "engine/Behaviour.h"

class GameObject;

// A behaviour base with a small helper for removing objects that may already be gone.
class CBehaviour : public Behaviour {
public:
    // Destroys the object when there is one.
    static void DestroyIfExist(GameObject* object);
};
