#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Math.h"
#include "engine/Texture.h"

class Button;
class GameObject;
class Image;

// A button with an active and an inactive look: pictures per image, a text colour per state, and
// clickable only while active.
class CButton : public Behaviour {
public:
    std::vector<Image*> images;
    // Indexed like `images`.
    std::vector<std::shared_ptr<Sprite>> activeSprites;
    std::vector<std::shared_ptr<Sprite>> inactiveSprites;
    // A fully transparent colour in either field leaves the text colour alone.
    Color activeTextColor = Color::Clear();
    Color inActiveTextColor = Color::Clear();
    Button* button = nullptr;
    GameObject* buttonText = nullptr;
    bool isActive = true;

    bool IsActive() const { return isActive; }
    void SetText(const std::string& text);
    void SetActiveSprite(bool active);
};
