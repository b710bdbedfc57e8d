#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The letters of numbers (digits and the signs around them: "+1", "3/10", "1:23"), or of a label
// with a number in it ("SPEED 12"), as one face at one size and outline draws them, each as the coverage of its own picture, so that a number that
// changes as a game goes is put together from them instead of being drawn by the font library.
// Put together as the font library itself lays a line out: the pen advances in 64ths of a pixel and
// each letter lands at the whole pixel its pen position is in (no letter is drawn at a fraction of
// a pixel), its picture's coverage is ORed into the line's, the line is as wide as its letters
// reach or its pen went, whichever is further, and every letter shares the line's height.
// A set is only `usable` once the font library has been seen to draw every pair of its letters
// exactly so (pictures and sizes to the bit); a set that was not is kept as such, so that the
// check is not made again.
class LetterSet {
public:
    static constexpr const char* CHARACTERS = "0123456789+-/:.";

    struct Letter {
        char code = 0;
        int advance = 0;     // how far the pen moves, in 64ths of a pixel
        int left = 0;        // where the letter's ink starts, from the pen
        int right = 0;       // where it ends, from the pen (outline not counted)
        int width = 0, height = 0;  // its own picture: the letter drawn alone
        std::vector<uint8_t> coverage;
    };
    bool usable = false;
    int outline = 0;
    std::vector<Letter> letters;

    const Letter* Find(char code) const;
    // Whether every byte of `text` is one of CHARACTERS (and it is not empty).
    static bool Fits(const std::string& text);
    // Whether every byte of `text` is a plain printable letter (ASCII, the space too), of which a
    // set may hold any (a label with a number in it: "SPEED 12"), and it is not empty.
    static bool Plain(const std::string& text);
    // The picture of `text` put together: its size, and its coverage when `coverage` is given;
    // false when the set is not usable, or lacks a letter, or its letters' heights differ, or the
    // text is not Plain.
    bool Compose(const std::string& text, int& width, int& height, std::vector<uint8_t>* coverage) const;

    // As kept in a file, and read back (false when the bytes are not a set).
    std::string Bytes() const;
    static bool FromBytes(const uint8_t* data, size_t size, LetterSet& out);
};
