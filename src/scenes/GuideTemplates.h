#pragma once

#include <functional>

class GameObject;
class Guide;

// The one-time guides of the game.
class GuideTemplates {
public:
    // On the player's first game only: a card over the well that shows the controls, gone at the
    // first tap, key or Escape (which also run `onStart`: the game waits for it), and never shown
    // again. Pass the well (or the game canvas); returns the guide, or null when it was seen before.
    static Guide* InstallFirstGameGuide(GameObject* parent, std::function<void()> onStart = {});
};
