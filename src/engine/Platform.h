#pragma once

#include <functional>
#include <string>

// Services the application asks of the platform; the backend in use fills them in.
class Platform {
public:
    static inline std::function<void(const std::string&)> openUrl;
    // Writes one line to the platform's log (stderr here).
    static void Log(const std::string& line);
    static void OpenUrl(const std::string& url);
    // Hands a file to the player to keep, under a suggested name (in a browser: a download).
    // Empty where the platform has no such way (on a desktop the files are in the data folder).
    static inline std::function<void(const std::string& name, const std::string& text)> saveFile;
    // Name of the backend ("sdl" or "headless").
    static inline std::string backend = "headless";
    // The device is played with fingers on its screen (a phone or tablet), so texts name the
    // buttons to tap, never keys. Set by the platform before the first scene is built.
    static inline bool touchScreen = false;
};
