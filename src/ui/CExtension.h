#pragma once

#include <string>

class GameObject;
class Text;

// The text-setting operations the whole interface uses.
class CExtension {
public:
    // Sets the text of the object's text component; an object without one (or none) is skipped.
    static void SetText(GameObject* obj, const std::string& value);
    static void SetText(Text* objText, const std::string& value);
    // Shows `time` whole seconds as the prefix and "mm:ss"; hours are dropped (3725 s: "02:05").
    static void SetTimeText(Text* text, const std::string& preFix, int time);
    // The "mm:ss" form alone.
    static std::string TimeText(int time);
};
