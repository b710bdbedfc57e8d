#include "scenes/HomeScene.h"

#include "engine/GameObject.h"

void BuildHomeScene() { GameObject::Create("HomeController"); }
