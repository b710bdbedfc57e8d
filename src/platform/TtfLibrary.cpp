#include "platform/TtfLibrary.h"

#include <SDL.h>

#include <mutex>

// Each function by its own name: looked up in the library loaded, or, in the web build, linked.
#ifdef __EMSCRIPTEN__
#define TAKE(field, name) f.field = &name
#else
#define TAKE(field, name)                                                          \
    f.field = reinterpret_cast<decltype(f.field)>(SDL_LoadFunction(library, #name)); \
    all = all && f.field != nullptr
#endif

const TtfLibrary* TtfLibrary::Get(std::string& problem) {
    static TtfLibrary functions;
    static const TtfLibrary* loaded = nullptr;
    static std::string failed;
    static std::once_flag once;
    std::call_once(once, [] {
#ifndef __EMSCRIPTEN__
        void* library = nullptr;
        for (const char* name : {"libSDL2_ttf-2.0.so.0", "libSDL2_ttf-2.0.so", "libSDL2_ttf.so"})
            if ((library = SDL_LoadObject(name)) != nullptr) break;
        if (!library) {
            failed = std::string("Fonts: SDL2_ttf cannot be loaded (") + SDL_GetError() +
                     "); install it with 'apt-get install libsdl2-ttf-2.0-0'";
            return;
        }
#endif
        bool all = true;
        TtfLibrary& f = functions;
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
#endif
        TAKE(SetFontWrappedAlign, TTF_SetFontWrappedAlign);
        TAKE(SizeUTF8, TTF_SizeUTF8);
        TAKE(RenderUTF8_Blended_Wrapped, TTF_RenderUTF8_Blended_Wrapped);
        if (!all) {
            failed = "Fonts: the SDL2_ttf found is older than the one the game was built with (" +
                     std::string(SDL_GetError()) + "); install libsdl2-ttf-2.0-0 " +
                     std::to_string(SDL_TTF_MAJOR_VERSION) + "." + std::to_string(SDL_TTF_MINOR_VERSION) +
                     " or newer";
            return;
        }
        loaded = &functions;
    });
    if (!loaded) problem = failed;
    return loaded;
}
