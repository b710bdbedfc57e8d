#include "platform/HeadlessBackend.h"

#include <cmath>
#include <vector>

#include "engine/AudioMixer.h"
#include "engine/Engine.h"
#include "engine/LetterSet.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/SceneRenderer.h"
#include "engine/Time.h"

HeadlessBackend::~HeadlessBackend() {
    player.reset();
    if (renderer) SDL_DestroyRenderer(renderer);
    if (surface) SDL_FreeSurface(surface);
    if (started) {
        Time::SetWallClock(nullptr);
        AudioMixer::SetDeviceOpen(false);
    }
}

bool HeadlessBackend::Start(int width, int height, std::string& problem) {
    surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) {
        problem = std::string("cannot make a ") + std::to_string(width) + "x" + std::to_string(height) +
                  " picture: " + SDL_GetError();
        return false;
    }
    renderer = SDL_CreateSoftwareRenderer(surface);
    if (!renderer) {
        problem = std::string("cannot draw into the picture: ") + SDL_GetError();
        return false;
    }
    std::string fontProblem;
    if (fonts.Open(fontProblem))
        fonts.InstallMeasure();
    else
        Log::Line(fontProblem + "; pictures are drawn without text");  // the problem names its component
    player = std::make_unique<DrawListPlayer>(renderer, &fonts, DrawListPlayer::Target::KeepsPixels, surface);

    started = true;
    Engine::SetScreenSize({float(width), float(height)});
    // The clock reads the frame being run, so the same script gives the same times everywhere.
    Time::SetWallClock([] { return START_CLOCK + double(Time::frameCount) / 60.0; });
    // Sounds are played into a device that is never heard, as on SDL's dummy driver.
    AudioMixer::SetDeviceOpen(true);
    Platform::backend = "headless";
    Platform::openUrl = [](const std::string& url) {
        Log::Info("Headless", "would open ", url);
    };
    return true;
}

void HeadlessBackend::Step() {
    Engine::Frame(FRAME_SECONDS);
}

void HeadlessBackend::KeepTextsNear(const DrawList& shown, bool still) {
    // What an empty clip hides is not drawn, and not kept (a text outside its clip, as a pager's
    // other pages, is made all the same).
    std::vector<Rect> clips{{0, 0, float(surface->w), float(surface->h)}};
    for (const DrawCommand& c : shown.commands) {
        if (c.kind == DrawCommand::Kind::PushClip) {
            clips.push_back(clips.back().Intersect(c.dest));
            continue;
        }
        if (c.kind == DrawCommand::Kind::PopClip) {
            if (clips.size() > 1) clips.pop_back();
            continue;
        }
        if (c.kind != DrawCommand::Kind::Text) continue;
        if (clips.back().w <= 0 || clips.back().h <= 0) continue;
        const bool outlined = c.outline.a > 0;
        if (c.wrap || !LetterSet::Fits(c.text)) {
            // A text grows or shrinks only with an animation shown at whole steps of the game's
            // pace (a card, a dialog, a sheet or a banner that pops; see StepClock), whose every
            // step the tour's frames show: it is kept at each size (and a wrapped one at each
            // width) a frame shows it at.
            // A label with a number in it (a speed's banner) shows other numbers in other games:
            // it is put together from letters with every digit, where they pass their check.
            if (still || !keptMoving.emplace(c.text, c.fontSize, c.bold, c.wrap ? int(std::lround(c.dest.w)) : 0,
                                             c.align % 3, outlined).second)
                continue;
            const bool label = !c.wrap && c.text.find_first_of("0123456789") != std::string::npos;
            if (!label || !fonts.KeepLabelLettersOf(c.text + "0123456789", c.fontSize, c.bold, outlined))
                DrawListPlayer::KeepText(&fonts, c);
            continue;
        }
        // A number swells with the game's time too (the clock's pulse as it runs out), at sizes
        // that depend on a window's frame times: a number seen at more than one size gets its
        // letters at every size from the least seen to the most, and one more either way.
        std::set<int>& sizes = sizesSeen[{c.text, c.bold, c.align % 3, outlined}];
        sizes.insert(c.fontSize);
        // A number at rest is put together from its size's whole set of letters: the same place
        // shows other numbers (a time, a score) in other games.
        if (still) fonts.KeepLettersOf(LetterSet::CHARACTERS, c.fontSize, c.bold, outlined);
        if (still || sizes.size() < 2) continue;
        // Another game pops other numbers there (a clear of more rows, a later time): every digit
        // is made at each size, beside the number's own signs.
        for (int size = *sizes.begin() - 1; size <= *sizes.rbegin() + 1; ++size)
            fonts.KeepLettersOf(c.text + "0123456789", size, c.bold, outlined);
    }
}

void HeadlessBackend::Draw() {
    SceneRenderer::Build(list);
    player->Play(list);
    SDL_RenderFlush(renderer);
}

namespace {

// SDL_image writes the screenshots. It is loaded on the first one rather than linked: only the
// headless runner takes screenshots, and the picture libraries SDL_image brings with it (JPEG,
// TIFF, WebP and theirs) would otherwise be loaded and linked at every start of the window too.
using SavePng = int (*)(SDL_Surface*, const char*);

SavePng LoadSavePng(std::string& problem) {
    static SavePng save = nullptr;
    static std::string failed;
    if (save || !failed.empty()) {
        problem = failed;
        return save;
    }
    for (const char* name : {"libSDL2_image-2.0.so.0", "libSDL2_image-2.0.so", "libSDL2_image.so"}) {
        if (void* library = SDL_LoadObject(name)) {
            save = reinterpret_cast<SavePng>(SDL_LoadFunction(library, "IMG_SavePNG"));
            if (save) return save;
            SDL_UnloadObject(library);
        }
    }
    failed = std::string("SDL2_image, which writes PNG files, cannot be loaded (") + SDL_GetError() +
             "); install it with 'apt-get install libsdl2-image-2.0-0'";
    problem = failed;
    return nullptr;
}

}  // namespace

bool HeadlessBackend::Screenshot(const std::string& path, std::string& problem) {
    Draw();
    SavePng save = LoadSavePng(problem);
    if (!save) return false;
    if (save(surface, path.c_str()) != 0) {
        problem = "cannot write " + path + ": " + SDL_GetError();
        return false;
    }
    return true;
}
