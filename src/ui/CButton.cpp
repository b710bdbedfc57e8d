/*
 * Switches a button between its two looks: clickability, label colour and pictures all follow the
 * one flag given to SetActiveSprite.
 */
#include "ui/CButton.h"

#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Text.h"
#include "ui/CExtension.h"

void CButton::SetText(const std::string& text) {
    if (buttonText) CExtension::SetText(buttonText, text);
}

void CButton::SetActiveSprite(bool active) {
    isActive = active;
    if (button) button->interactable = active;
    // Both colours must be set: with only one set, the text keeps its colour in either state.
    if (buttonText && activeTextColor != Color::Clear() && inActiveTextColor != Color::Clear())
        if (auto* text = buttonText->GetComponent<Text>())
            text->color = active ? activeTextColor : inActiveTextColor;
    const auto& sprites = active ? activeSprites : inactiveSprites;
    // With three images and two sprites, the third image keeps its picture.
    for (size_t i = 0; i < images.size(); ++i)
        if (images[i] && i < sprites.size()) images[i]->sprite = sprites[i];
}
