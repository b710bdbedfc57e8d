#pragma once

#include <string>

// The folders the system names for the game: the one the program runs from, and the per-user one
// its records are kept in.
class SystemFolders {
public:
    // The folder of the running program, ending in a separator; "" when the system cannot say.
    static std::string ProgramFolder();
    // The per-user folder for saved records, made if missing; "" with `problem` set when there is none.
    static std::string UserDataFolder(std::string& problem);
};
