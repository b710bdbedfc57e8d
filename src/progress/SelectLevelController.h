#pragma once

#include "app/BaseController.h"
#include "engine/GameObject.h"

class Text;

// The level-selection scene's controller: shows one world at a time with a button per level,
// steps between the worlds and starts the world's highest open level.
class SelectLevelController : public BaseController {
public:
    Text* worldName = nullptr;
    // Tells how many stars open the world shown.
    Text* collectTxt = nullptr;
    // The player's star total over the total possible.
    Text* totalStarTxt = nullptr;
    // Shown while the world shown is locked.
    GameObject* lockedContent = nullptr;
    // The world shown, 1 to Const::NUM_WORLD.
    int currWorld = 1;
    // Parent of the level buttons; holds nothing else.
    GameObject* levelContent = nullptr;
    // A level button: an object with a LevelButton.
    Template levelButtonTemplate;

    // Opens on the highest open world.
    void OnActivate() override;
    // Rebuilds the screen for the world shown, and stores it as the current world.
    void UpdateInfor();
    void UpdateTotalStar();
    void OnNextWorld();
    void OnPrevWorld();
    // Starts the highest open level of the world shown.
    void OnPlayClick();
};
