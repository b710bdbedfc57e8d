#pragma once

#include <memory>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Texture.h"

// Holds the difficulty pictures of the scene, indexed by difficulty value, for the result panel.
class SceneUtils : public Behaviour {
public:
    static inline SceneUtils* instance = nullptr;
    // One picture per difficulty value, from 0 upwards.
    std::vector<std::shared_ptr<Sprite>> difficultySprites;

    // The picture of a difficulty; values past either end get the nearest picture, and an empty
    // list gives none.
    std::shared_ptr<Sprite> DifficultySprite(int difficulty) const;

    void OnCreate() override;
    void OnDestroy() override;
};
