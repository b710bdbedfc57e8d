#pragma once

#include <SDL_ttf.h>

#include <string>

// SDL2_ttf's functions, loaded when a text is first drawn that the game has not kept rather than
// linked. SDL2_ttf brings FreeType, HarfBuzz, GLib, Graphite, PNG and Brotli with it, ten libraries
// that the dynamic loader would otherwise map and start before main() at every start (measured: a
// bare SDL2 window linked with them shows its first frame 2 % later), and about 3 MiB of memory
// while they are loaded. Let go of again once the fonts are done with (Release). In the web build
// SDL2_ttf is linked in, and these are its own functions.
class TtfLibrary {
public:
    // The functions for one more user; null, with `problem` saying why and what to install, when
    // SDL2_ttf cannot be loaded. Loaded by the first user (calls from several threads wait for it).
    static const TtfLibrary* Get(std::string& problem);
    // One user is done (its faces closed and its TTF_Init matched by TTF_Quit): after the last,
    // SDL2_ttf is unloaded, and with it the libraries it brought that let themselves go. Nothing
    // is unloaded in the web build.
    static void Release();
    // How many times SDL2_ttf was loaded since the start, and whether it is now.
    static int Loads();
    static bool IsLoaded();

    decltype(&TTF_Init) Init = nullptr;
    decltype(&TTF_Quit) Quit = nullptr;
    decltype(&TTF_OpenFont) OpenFont = nullptr;
    decltype(&TTF_OpenFontRW) OpenFontRW = nullptr;
    decltype(&TTF_CloseFont) CloseFont = nullptr;
    decltype(&TTF_SetFontStyle) SetFontStyle = nullptr;
    decltype(&TTF_SetFontHinting) SetFontHinting = nullptr;
    decltype(&TTF_SetFontOutline) SetFontOutline = nullptr;
#if SDL_TTF_VERSION_ATLEAST(2, 0, 18)
    decltype(&TTF_SetFontSize) SetFontSize = nullptr;
    decltype(&TTF_GlyphMetrics32) GlyphMetrics32 = nullptr;
#endif
    decltype(&TTF_SetFontWrappedAlign) SetFontWrappedAlign = nullptr;
    decltype(&TTF_SizeUTF8) SizeUTF8 = nullptr;
    decltype(&TTF_RenderUTF8_Blended_Wrapped) RenderUTF8_Blended_Wrapped = nullptr;
};
