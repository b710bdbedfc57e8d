#pragma once

#include <SDL_ttf.h>

#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "engine/TextCache.h"
#include "platform/TextsAhead.h"
#include "platform/TtfLibrary.h"

// The game's typeface, DejaVu Sans regular and bold, opened through SDL2_ttf and set to whatever
// pixel size and outline the interface asks for. Found in the standard font folders, or where
// BRICKWELL_FONT points (the regular face; its bold sibling is looked for beside it).
//
// Each face is opened once and resized on demand: a face opened per size would load the font's
// tables and its shaping data again for every size (about 150 KiB each, two dozen sizes on the
// home screen alone). Rendered texts are cached by the player, so sizes change rarely.
//
// SDL2_ttf and the faces are opened only when a text is asked for that the text cache (see
// KeepTextsIn) does not hold and cannot put together from kept letters, and let go of again once
// they have had nothing to do for IDLE_SECONDS: a start in a data folder the game has played in
// before draws every text a game shows without them.
class FontLibrary {
public:
    FontLibrary() = default;
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    static constexpr double IDLE_SECONDS = 5.0;

    // Finds the faces' files. Returns false, with `problem` saying what is missing and how to get
    // it, when there is no regular face; a missing bold face falls back to the regular. SDL2_ttf
    // is loaded later, when a text needs it (a problem then is said on stderr, once, and texts
    // are left out).
    bool Open(std::string& problem);
    bool IsOpen() const { return open; }
    // Keeps the texts drawn, their measures and their letters in the text cache of `folder`, for
    // the build `key` (nothing is kept with an empty folder; a folder not `writable` is only read).
    void KeepTextsIn(const std::string& folder, const std::string& key, bool writable = true);
    // SDL2_ttf's functions, for drawing with the faces; null while it is not loaded (Face() loads it).
    const TtfLibrary* Ttf() const { return ttf; }
    // Whether SDL2_ttf is loaded now, and how many times this library loaded it.
    bool Loaded() const { return ttf != nullptr; }
    int Loads() const { return loads; }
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

    // White letters: `text` drawn with `face` wrapped at `wrap` pixels (0: at its line breaks
    // only), lines aligned by `hAlign` (0 left, 1 centre, 2 right), as ARGB8888 rows.
    bool Render(TTF_Font* face, const std::string& text, int wrap, int hAlign, int& width, int& height,
                std::vector<uint8_t>& argb);
    // The picture of a text kept as `name` (all it depends on, see DrawListPlayer), or put together
    // from kept letters when it is a number drawn unwrapped; its coverage, a byte a pixel.
    bool Kept(const std::string& name, const std::string& text, int pixelSize, bool bold, int outline, bool wrapped,
              int& width, int& height, std::vector<uint8_t>& coverage);
    // Keeps a text's picture just drawn (ARGB8888 rows), when all its pixels are white; for a number,
    // its letters are drawn and checked too (not before the first frame is shown).
    void Keep(const std::string& name, const std::string& text, int pixelSize, bool bold, int outline, bool wrapped,
              int width, int height, const std::vector<uint8_t>& argb);
    // The letters of numbers at a size and outline: each drawn alone, their pen advances and ink
    // taken from SDL2_ttf, and the set usable only when every pair of them put together is what
    // SDL2_ttf draws for that pair, to the bit, and as wide (and as wide as it measures it).
    // Only the letters of `characters` (plain ones, see LetterSet::Plain) are made.
    bool MakeLetters(int pixelSize, bool bold, int outline, LetterSet& set,
                     const std::string& characters = LetterSet::CHARACTERS);
    // The outline, in pixels, of a text drawn outlined at a pixel size.
    static int OutlineFor(int pixelSize);
    // Lets go of SDL2_ttf, the faces and the font files when they have had nothing to do for
    // IDLE_SECONDS (or at once with LetGo), writing the text cache first when it changed.
    void LetGoWhenIdle();
    void LetGo();
    // Seconds until LetGoWhenIdle() or MakeAheadFor() next has work (0: at the next frame,
    // infinity: nothing until a text is drawn): the letters waiting to be made, the let-go after
    // IDLE_SECONDS, the run ahead's start after AHEAD_DELAY_SECONDS, and a look every
    // AHEAD_LOOK_SECONDS at whether that run has ended.
    double SecondsUntilDue() const;
    static constexpr double AHEAD_LOOK_SECONDS = 1.0;
    // Reads the time from `millisecondsNow` instead of SDL's clock (tests on a manual clock).
    void UseClock(std::function<uint64_t()> millisecondsNow) { clock = std::move(millisecondsNow); }
    // Makes this library the engine's text measure until it is destroyed.
    void InstallMeasure();

    // Called once a frame of a window of `width` x `height` pixels has been shown. Once a text
    // had to be drawn with SDL2_ttf in this run (the folder lacks texts at this size), and
    // AHEAD_DELAY_SECONDS after the first such call, the texts of the game's other screens are
    // made for this size in the background (TextsAhead), once per size and folder, and taken in
    // when that run ends. Not for a folder of texts not kept, or kept by another copy.
    static constexpr double AHEAD_DELAY_SECONDS = 2.0;
    // The folder that run keeps its texts in, inside the texts cache's.
    static constexpr const char* AHEAD_FOLDER = "texts-ahead";
    void MakeAheadFor(int width, int height);
    // Whether such a run is going on now (tests).
    bool MakingAhead() const { return ahead.Running(); }
    // Makes and keeps the letters of the number `text` at a size, with the outline of that size
    // too when `outlined`, unless they are kept already: a number an animation passes through
    // that size with (a "+1" that pops) is put together from them. Nothing for other texts.
    void KeepLettersOf(const std::string& text, int pixelSize, bool bold, bool outlined);

    // The same for a label with a number in it ("SPEED 2" as its banner pops), in a set of its
    // own, with every digit (another number in the same place); true when the set that passed
    // its check puts `text` together (else it is drawn by SDL2_ttf, as it is kept).
    bool KeepLabelLettersOf(const std::string& text, int pixelSize, bool bold, bool outlined);

    // Candidate files for a face, in the order they are tried.
    static std::vector<std::string> Candidates(bool bold);

private:
    // Loads SDL2_ttf and opens the regular face; false (said once) when it cannot.
    bool Load();
    std::string LettersName(int pixelSize, bool bold, int outline) const;
    std::string LabelLettersName(int pixelSize, bool bold, int outline) const;
    // Makes and keeps the letters of `characters` at a size and outline (with those kept before),
    // unless they are kept already.
    void KeepLetters(int pixelSize, bool bold, int outline, const std::string& characters);
    void KeepLetters(const std::string& name, int pixelSize, bool bold, int outline, const std::string& characters);
    void SaveTexts();
    // Takes in what the run ahead made and marks its size done.
    void TakeAhead();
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
    bool loadFailed = false;
    int loads = 0;
    uint64_t Ticks() const;
    std::function<uint64_t()> clock;
    uint64_t lastUse = 0;  // SDL ticks of the last use of a face
    TextCache texts;
    TextsAhead ahead;
    // The mark of the size the run ahead makes texts for ("ahead WxH", kept as a measure).
    std::string aheadMark;
    bool aheadTried = false;
    uint64_t aheadAsked = 0;  // SDL ticks of the first MakeAheadFor after a load
    // Numbers' letters to make before SDL2_ttf is let go of, by size, bold and outline.
    std::map<std::tuple<int, bool, int>, std::string> pendingLetters;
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
