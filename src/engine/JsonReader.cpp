/*
 * Measures nesting in one flat loop, then parses only text within the limit. Either failure comes
 * back as a discarded value with a reason, and bad syntax throws no exception.
 */
#include "engine/JsonReader.h"

int JsonReader::Depth(std::string_view text, int limit) {
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            // An escape covers one character, so an escaped quote does not end the string.
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
            continue;
        }
        switch (c) {
            case '"':
                inString = true;
                break;
            case '[':
            case '{':
                if (++depth > deepest) {
                    deepest = depth;
                    // Past the limit the result is limit + 1, not the full depth.
                    if (deepest > limit) return deepest;
                }
                break;
            case ']':
            case '}':
                // Stopping at zero keeps stray closing brackets from offsetting later nesting.
                if (depth > 0) --depth;
                break;
            default:
                break;
        }
    }
    return deepest;
}

Json JsonReader::Parse(std::string_view text, std::string& problem, int maxDepth) {
    problem.clear();
    if (Depth(text, maxDepth) > maxDepth) {
        problem = "nests arrays and objects more than " + std::to_string(maxDepth) + " deep";
        return Json(Json::value_t::discarded);
    }
    Json value = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded()) problem = "does not parse as JSON";
    return value;
}
