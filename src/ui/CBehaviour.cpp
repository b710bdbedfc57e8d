/*
 * Passes an object on to Destroy unless it is null or already reports itself destroyed.
 */
#include "ui/CBehaviour.h"

#include "engine/GameObject.h"

void CBehaviour::DestroyIfExist(GameObject* object) {
    if (object && !object->IsDestroyed()) Destroy(object);
}
