/*
 * Shows a number as text and tells a listener about each store. Only the button steps are held to
 * the limits; SetNumber keeps whatever it is given.
 */
#include "ui/UpDownNumber.h"

#include <climits>
#include <cstdint>
#include <string>

#include "engine/GameObject.h"
#include "ui/CExtension.h"
#include "ui/MyButton.h"

void UpDownNumber::OnActivate() {
    SetNumber(number);
}

void UpDownNumber::SetNumber(int value) {
    number = value;
    CExtension::SetText(
        gameObject, hasLimit ? std::to_string(number) + "/" + std::to_string(max) : std::to_string(number));
    // Called through a copy, so the listener may replace onNumberChanged while it runs.
    if (auto listener = onNumberChanged) listener();
}

void UpDownNumber::OnNumberChanged(int value) {
    MyButton::PlayClick();
    if (max == 0) return;
    // Wide arithmetic: a step at the edge of int must not wrap around.
    int64_t next = int64_t(number) + value;
    if (next < min) next = min;
    if (hasLimit && next > max) next = max;
    if (next > INT_MAX) next = INT_MAX;
    SetNumber(int(next));
}
