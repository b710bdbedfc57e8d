#pragma once

#include <SDL_ttf.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "platform/TtfLibrary.h"

// The game's typeface, DejaVu Sans regular and bold, opened through SDL2_ttf and set to whatever
// pixel size and outline the interface asks for. Found in the standard font folders, or where
// BRICKWELL_FONT points (the regular face; its bold sibling is looked for beside it).
//
// Each face is opened once and resized on demand: a face opened per size would load the font's
// tables and its shaping data again for every size (about 150 KiB each, two dozen sizes on the
// home screen alone). Rendered texts are cached by the player, so sizes change rarely.
class FontLibrary {
public:
    FontLibrary() = default;
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    // Finds and opens the faces. Returns false, with `problem` saying what is missing and how to
    // get it, when the regular face cannot be opened; a missing bold face falls back to the regular.
    bool Open(std::string& problem);
    bool IsOpen() const { return open; }
    // SDL2_ttf's functions, for drawing with the faces; null until Open() has loaded them.
    const TtfLibrary* Ttf() const { return ttf; }
    const std::string& RegularPath() const { return regularPath; }
    const std::string& BoldPath() const { return boldPath; }
    // Names the font files as they are now (paths, sizes and times): a text's letters drawn
    // with another file would differ, so pictures of texts kept between starts carry it.
    const std::string& Identity() const { return identity; }

    // The face at a pixel size, with an outline of `outline` pixels (0 for none); null when closed.
    // It is the same face for every size, so it is set for this use only until the next call.
    TTF_Font* Face(int pixelSize, bool bold, int outline = 0);
    // Width in pixels of the widest line of `text` at a pixel size.
    float Measure(const std::string& text, int pixelSize, bool bold);
    // Makes this library the engine's text measure until it is destroyed.
    void InstallMeasure();

    // Candidate files for a face, in the order they are tried.
    static std::vector<std::string> Candidates(bool bold);

private:
    // Opens the face in `path` at a pixel size, reading the file through a memory map where the
    // system has one: FreeType then takes its glyphs straight from the page cache, where through
    // a file it seeks and reads 4 KiB for nearly every glyph (6,000 system calls for the first
    // frame).
    TTF_Font* OpenFace(const std::string& path, int pixelSize);

    // A font file mapped into memory, kept until the faces read from it are closed.
    struct Mapped {
        std::string path;
        void* data = nullptr;
        size_t size = 0;
    };
    Mapped mapped[2];

    const TtfLibrary* ttf = nullptr;
    bool open = false;
    bool ttfStarted = false;
    bool measureInstalled = false;
    std::string regularPath, boldPath, identity;
    // One face for each of regular and bold, with the size and outline it is set to now.
    struct Shared {
        TTF_Font* font = nullptr;
        int pixelSize = 0;
        int outline = 0;
    };
    Shared shared[2];
    // Without resizing (SDL2_ttf before 2.0.18), a face per size, outline and weight.
    std::map<std::tuple<int, bool, int>, TTF_Font*> faces;
};
