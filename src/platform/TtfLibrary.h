#pragma once

#include <SDL_ttf.h>

#include <string>

// SDL2_ttf's functions, loaded the first time the fonts are opened rather than linked. SDL2_ttf
// brings FreeType, HarfBuzz, GLib, Graphite, PNG and Brotli with it, ten libraries that the dynamic
// loader would otherwise map and start before main() at every start (measured: a bare SDL2 window
// linked with them shows its first frame 2 % later). A window start opens the fonts on the thread
// of the engine's own start, beside SDL's start of the video, so they load there. In the web build
// SDL2_ttf is linked in, and these are its own functions.
class TtfLibrary {
public:
    // The functions; null, with `problem` saying why and what to install, when SDL2_ttf cannot be
    // loaded. Loaded once, on the first call (calls from several threads wait for the first).
    static const TtfLibrary* Get(std::string& problem);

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
#endif
    decltype(&TTF_SetFontWrappedAlign) SetFontWrappedAlign = nullptr;
    decltype(&TTF_SizeUTF8) SizeUTF8 = nullptr;
    decltype(&TTF_RenderUTF8_Blended_Wrapped) RenderUTF8_Blended_Wrapped = nullptr;
};
