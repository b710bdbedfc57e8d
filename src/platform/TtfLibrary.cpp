/*
 * Loads SDL2_ttf at run time and shares one table of its functions among counted users. Get fills
 * the table on the first call and afterwards just counts; Release counts down and, outside the web
 * build, unloads at zero. One mutex guards the table, the library handle and both counters, so Get
 * and Release have to be paired by each user.
 */
#include "platform/TtfLibrary.h"

#include <SDL.h>

#include <mutex>

// Each function by its own name: looked up in the library loaded, or, in the web build, linked.
#ifdef __EMSCRIPTEN__
#define TAKE(field, name) f.field = &name
#else
// Relies on the locals `f` and `all` of the function it is used in. One missing function turns
// `all` false for good, while the remaining lookups still run.
#define TAKE(field, name)                                                          \
    f.field = reinterpret_cast<decltype(f.field)>(SDL_LoadFunction(library, #name)); \
    all = all && f.field != nullptr
#endif

namespace {

std::mutex guard;
TtfLibrary functions;
const TtfLibrary* loaded = nullptr;
#ifndef __EMSCRIPTEN__
void* library = nullptr;
#endif
int loads = 0;
int users = 0;

}  // namespace

const TtfLibrary* TtfLibrary::Get(std::string& problem) {
    std::lock_guard lock(guard);
    if (loaded) {
        ++users;
        return loaded;
    }
#ifndef __EMSCRIPTEN__
    for (const char* name : {"libSDL2_ttf-2.0.so.0", "libSDL2_ttf-2.0.so", "libSDL2_ttf.so"})
        if ((library = SDL_LoadObject(name)) != nullptr) break;
    if (!library) {
        problem = std::string("Fonts: SDL2_ttf cannot be loaded (") + SDL_GetError() +
                  "); install it with 'apt-get install libsdl2-ttf-2.0-0'";
        return nullptr;
    }
#endif
    bool all = true;
    // Filled as a local copy, so a table with missing functions never reaches the shared one.
    TtfLibrary f;
    TAKE(Init, TTF_Init);
    TAKE(Quit, TTF_Quit);
    TAKE(OpenFont, TTF_OpenFont);
    TAKE(OpenFontRW, TTF_OpenFontRW);
    TAKE(CloseFont, TTF_CloseFont);
    TAKE(SetFontStyle, TTF_SetFontStyle);
    TAKE(SetFontHinting, TTF_SetFontHinting);
    TAKE(SetFontOutline, TTF_SetFontOutline);
#if SDL_TTF_VERSION_ATLEAST(2, 0, 18)
    TAKE(SetFontSize, TTF_SetFontSize);
    TAKE(GlyphMetrics32, TTF_GlyphMetrics32);
#endif
    TAKE(SetFontWrappedAlign, TTF_SetFontWrappedAlign);
    TAKE(SizeUTF8, TTF_SizeUTF8);
    TAKE(RenderUTF8_Blended_Wrapped, TTF_RenderUTF8_Blended_Wrapped);
    if (!all) {
        // The error text is read before the unload below, which could replace it.
        problem = "Fonts: the SDL2_ttf found is older than the one the game was built with (" +
                  std::string(SDL_GetError()) + "); install libsdl2-ttf-2.0-0 " +
                  std::to_string(SDL_TTF_MAJOR_VERSION) + "." + std::to_string(SDL_TTF_MINOR_VERSION) +
                  " or newer";
#ifndef __EMSCRIPTEN__
        SDL_UnloadObject(library);
        library = nullptr;
#endif
        return nullptr;
    }
    functions = f;
    loaded = &functions;
    ++loads;
    users = 1;
    return loaded;
}

void TtfLibrary::Release() {
    std::lock_guard lock(guard);
#ifndef __EMSCRIPTEN__
    // With two users the first Release leaves 1 and returns; the second reaches 0 and unloads. The
    // table is then emptied, so a pointer from Get must not be used after its user's own Release.
    if (!loaded || --users > 0) return;
    SDL_UnloadObject(library);
    library = nullptr;
    loaded = nullptr;
    functions = {};
#endif
}

int TtfLibrary::Loads() {
    std::lock_guard lock(guard);
    return loads;
}

bool TtfLibrary::IsLoaded() {
    std::lock_guard lock(guard);
    return loaded != nullptr;
}
