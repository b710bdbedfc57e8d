#include "scenes/GameScene.h"

#include "engine/GameObject.h"

void BuildGameScene() { GameObject::Create("GameController"); }
