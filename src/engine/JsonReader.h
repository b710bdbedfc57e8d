#pragma once

#include <string>
#include <string_view>

#include "engine/Json.h"

// Reads JSON that comes from outside the program (saved files, level files, scripts, lines typed
// to the runner) with a bound on how deeply arrays and objects nest. The text is measured before
// anything is built from it: nothing that walks a value (writing it out, copying, comparing) then
// ever meets a value nested deep enough to exhaust the stack.
class JsonReader {
public:
    // Far more than any file of the game needs (its deepest is four levels).
    static constexpr int MAX_DEPTH = 64;

    // The parsed value, or a discarded one (`is_discarded()`) with `problem` saying why: "does not parse
    // as JSON" or "nests arrays and objects more than N deep".
    static Json Parse(std::string_view text, std::string& problem, int maxDepth = MAX_DEPTH);

    // How deeply the arrays and objects of a text nest, counting only brackets outside strings;
    // stops counting once past `limit`.
    static int Depth(std::string_view text, int limit = MAX_DEPTH);
};
