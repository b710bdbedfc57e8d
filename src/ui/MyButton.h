#pragma once

#include "engine/Behaviour.h"

class Button;

// The base of the buttons that click: binds itself to the engine button on its object, and every
// click plays the click sound before the derived button's own action.
class MyButton : public Behaviour {
public:
    Button* button = nullptr;

    // Takes the engine button of the object and listens to its clicks.
    void OnActivate() override;
    // Plays the click sound; every override calls it first.
    virtual void OnButtonClick();

    // The click every button and dialog answer plays (silent when the sound service is absent).
    static void PlayClick();
};
