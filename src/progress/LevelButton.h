#pragma once

#include <memory>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Texture.h"

class GameObject;
class Image;
class Text;

// One button of the level grid: draws its level locked, current or passed with the stars earned,
// and starts the level when it is open.
class LevelButton : public Behaviour {
public:
    // Shows the level number; hidden while the level is locked.
    Text* levelTxt = nullptr;
    Image* image = nullptr;
    std::shared_ptr<Sprite> lockSprite;
    // The highest open level of the world.
    std::shared_ptr<Sprite> currentSprite;
    // An open level below the highest.
    std::shared_ptr<Sprite> passSprite;
    // This button's level: its place among its siblings + 1.
    int level = 0;
    // Highest open level of the button's world, and the world, as read at the last update.
    int unlockLvl = 0;
    int currWorld = 0;
    // The star marks, in order.
    std::vector<GameObject*> stars;

    // Listens to the button on its object.
    void OnCreate() override;
    // Reads the records and draws the button.
    void UpdateLevelState();
    // Starts the level when it is open; otherwise nothing, not even the click.
    void OnClick();
};
