/*
 * Keeps a number and rewrites the object's text from it at creation and on SetNumber.
 */
#include "ui/CTextNumber.h"

#include <string>

#include "engine/GameObject.h"
#include "ui/CExtension.h"

void CTextNumber::OnCreate() {
    // A number set before this runs is overwritten.
    number = defaultValue;
    UpdateUI();
}

void CTextNumber::SetNumber(int value) {
    number = value;
    UpdateUI();
}

void CTextNumber::UpdateUI() {
    CExtension::SetText(gameObject, std::to_string(number));
}
