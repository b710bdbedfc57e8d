#pragma once

#include <string>

// What names this build of the program for the caches it keeps in the data folder (the pictures,
// the texts): the version, and the size and time of the executable, so that a cache written by
// any other build is never read back.
class BuildKey {
public:
    // Empty when the executable cannot be found: nothing is then kept.
    static std::string OfThisProgram();
};
