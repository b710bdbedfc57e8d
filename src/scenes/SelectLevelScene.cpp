#include "scenes/SelectLevelScene.h"

#include "engine/GameObject.h"

void BuildSelectLevelScene() { GameObject::Create("SelectLevelController"); }
