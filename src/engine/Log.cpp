#include "engine/Log.h"

#include <iostream>

void Log::Line(std::string_view line) {
    // Through std::cerr, in one write, so that a harness that takes the game's words from it
    // (the fuzzers do) sees every line whole.
    std::string whole;
    whole.reserve(line.size() + 1);
    whole.append(line);
    whole.push_back('\n');
    std::cerr.write(whole.data(), std::streamsize(whole.size()));
    std::cerr.flush();
}

std::string Log::On(std::string_view component, std::string_view object) {
    std::string named(component);
    named.append(" on '").append(object).append("'");
    return named;
}
