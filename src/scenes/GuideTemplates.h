#pragma once

class GameObject;
class Guide;

// The one-time guides of the game.
class GuideTemplates {
public:
    // Seconds the first-game guide stays unless tapped away.
    static constexpr float FIRST_GAME_GUIDE_TIME = 8.0f;

    // On the player's first game only: a card over the well that shows the controls, gone when
    // tapped or after a few seconds, and never shown again. Pass the well (or the game canvas);
    // returns the guide, or null when it was seen before.
    static Guide* InstallFirstGameGuide(GameObject* parent);
};
