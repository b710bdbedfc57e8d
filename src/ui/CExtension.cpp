#include "ui/CExtension.h"

#include <cstdio>
#include <cstdlib>

#include "engine/GameObject.h"
#include "engine/Text.h"

namespace {
// At least two digits, a minus sign in front for a negative part.
std::string TwoDigits(int value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%s%02d", value < 0 ? "-" : "", std::abs(value));
    return buffer;
}
}  // namespace

void CExtension::SetText(GameObject* obj, const std::string& value) {
    if (!obj) return;
    if (auto* text = obj->GetComponent<Text>()) text->text = value;
}

void CExtension::SetText(Text* objText, const std::string& value) {
    if (objText) objText->text = value;
}

std::string CExtension::TimeText(int time) {
    // The minutes and seconds parts of the span; each carries the sign of a negative span.
    const int minutes = (time / 60) % 60;
    const int seconds = time % 60;
    return TwoDigits(minutes) + ":" + TwoDigits(seconds);
}

void CExtension::SetTimeText(Text* text, const std::string& preFix, int time) {
    SetText(text, preFix + TimeText(time));
}
