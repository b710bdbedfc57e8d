#pragma once

#include <memory>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Texture.h"

class CanvasGroup;
class GameObject;
class Image;

// The game's two modes, stored as plain ints in the records, and the home screen's chooser of
// mode and classic difficulty that stores them.
class GameMode : public Behaviour {
public:
    // Endless play at a chosen difficulty.
    static constexpr int CLASSIC_MODE = 0;
    // Level by level through the worlds.
    static constexpr int CHALLENGE_MODE = 1;

    // Marks shown while classic or challenge is the selected mode.
    GameObject* classicSelected = nullptr;
    GameObject* challengeSelected = nullptr;
    CanvasGroup* difficulty = nullptr;
    // Selected mode: CLASSIC_MODE or CHALLENGE_MODE.
    int selectedIndex = CLASSIC_MODE;
    // Difficulty shown by the step chooser, 1 up to the number of difficulty pictures.
    int diff = 1;
    // One picture per difficulty; their count is the highest difficulty the step chooser reaches.
    std::vector<std::shared_ptr<Sprite>> difficulties;
    Image* difficultyImage = nullptr;
    // The difficulty panel, hidden until classic is chosen.
    GameObject* pnlDifficult = nullptr;

    // Shows the stored mode (writing it back) and holds the stored difficulty.
    void OnActivate() override;
    // Selects a mode: shows its mark and stores it.
    void UpdateModes(int index);
    // A mode button: challenge goes to level selection, classic opens the difficulty panel.
    void OnSelectMode(int index);
    // The step chooser, while classic is selected; each step is stored at once.
    void OnNextClick();
    void OnPrevClick();
    static bool IsClassicMode();
    // The back button of the difficulty panel.
    void FncBtnBackDiff();
    // A difficulty button: stores its number and starts a classic game.
    void FncSetDifficult(int number);
};
