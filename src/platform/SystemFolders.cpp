/*
 * Copies each folder path SDL allocates into a string, then frees SDL's buffer.
 */
#include "platform/SystemFolders.h"

#include <SDL.h>

std::string SystemFolders::ProgramFolder() {
    char* base = SDL_GetBasePath();
    // A std::string must not be built from null.
    if (!base) return "";
    std::string folder = base;
    SDL_free(base);
    return folder;
}

std::string SystemFolders::UserDataFolder(std::string& problem) {
    char* prefPath = SDL_GetPrefPath("Brickwell", "Brickwell");
    if (!prefPath) {
        // Copied at once, as a later SDL error would replace this text.
        problem = SDL_GetError();
        return "";
    }
    std::string folder = prefPath;
    SDL_free(prefPath);
    return folder;
}
