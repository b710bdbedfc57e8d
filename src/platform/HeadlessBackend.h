#pragma once

#include <SDL.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>

#include "engine/DrawList.h"
#include "platform/DrawListPlayer.h"
#include "platform/FontLibrary.h"

// Runs the game without a window or sound device: frames of exactly 1/60 s on a manual clock
// that starts at a fixed time, drawing into a software surface only when a picture is wanted.
class HeadlessBackend {
public:
    // Local time the manual clock starts at: 2025-01-01 12:00:00, in seconds since 1970.
    static constexpr double START_CLOCK = 1735732800.0;
    static constexpr float FRAME_SECONDS = 1.f / 60.f;

    HeadlessBackend() = default;
    ~HeadlessBackend();
    HeadlessBackend(const HeadlessBackend&) = delete;
    HeadlessBackend& operator=(const HeadlessBackend&) = delete;

    // Makes the surface and its renderer, installs the manual clock and the fonts. Returns false,
    // with `problem`, when the surface cannot be made; missing fonts only leave texts out.
    bool Start(int width, int height, std::string& problem);
    // Runs one frame.
    void Step();
    // Draws the current scene into the surface.
    void Draw();
    // Draws the current scene and writes it as a PNG file.
    bool Screenshot(const std::string& path, std::string& problem);
    SDL_Surface* Surface() const { return surface; }
    // Keeps the texts drawn in the data folder `folder` for the build `key` (see FontLibrary).
    void KeepTextsIn(const std::string& folder, const std::string& key, bool writable) {
        fonts.KeepTextsIn(folder, key, writable);
    }
    // How many times the fonts loaded SDL2_ttf (tests).
    int FontLoads() const { return fonts.Loads(); }
    // Of the frames of a tour that draws only the `still` ones: keeps the texts `list` shows
    // between them without drawing it (their sizes as a card, a dialog or a banner pops in, at
    // whole steps of the game's pace), and of a number seen at more than one size its letters and
    // every digit at every size from the least it was seen at to the most, and one more either
    // way (see FontLibrary::KeepLettersOf). A number `list` shows at rest gets every letter at its
    // size.
    void KeepTextsNear(const DrawList& list, bool still);

private:
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    FontLibrary fonts;
    std::unique_ptr<DrawListPlayer> player;
    DrawList list;
    // The texts KeepTextsNear has kept (text, size, bold, wrap width or 0, alignment, outlined),
    // and the sizes each number was seen at (by text, bold, alignment, outlined).
    std::set<std::tuple<std::string, int, bool, int, int, bool>> keptMoving;
    std::map<std::tuple<std::string, bool, int, bool>, std::set<int>> sizesSeen;
    bool started = false;
};
