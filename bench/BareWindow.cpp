/* The floor the game's window figures are read against: a bare SDL2 window, 540x960 unless
 * --window WxH says otherwise, drawn by SDL's software renderer into the window's surface (the
 * way the game draws) and redrawn every frame at 60 frames a second. It opens no sound device
 * unless asked, loads no font or picture and reads no file.
 *
 *   BareWindow [--window WxH] [--quit-after-frames N] [--seconds S] [--still] [--sound]
 *
 * --quit-after-frames prints the monotonic clock when the first frame has been presented, in the
 * line the game prints, and quits after N frames; --seconds quits after S seconds (default: run
 * until closed or SIGINT); --still draws the first frame only and then waits for events (a second at
 * most, as the game rests on a still screen), as a game that draws nothing on a still screen would; --sound keeps a sound device playing silence,
 * opened as the game opens its own (44.1 kHz, 16-bit stereo, 1024 frames a callback), so that
 * a still screen's floor includes the device's thread waking for every buffer. */
#include <SDL.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

static volatile sig_atomic_t stop = 0;

static void Stop(int sig) {
    (void)sig;
    stop = 1;
}

/* The device asks for a buffer every 1024 frames; it gets silence. */
static void Silence(void* userdata, Uint8* stream, int length) {
    (void)userdata;
    memset(stream, 0, (size_t)length);
}

static long long MonotonicNs(void) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (long long)now.tv_sec * 1000000000LL + now.tv_nsec;
}

int main(int argc, char** argv) {
    int width = 540, height = 960;
    long quitAfter = 0;
    double seconds = 0;
    int still = 0, sound = 0;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--window") == 0 && i + 1 < argc) {
            if (sscanf(argv[++i], "%dx%d", &width, &height) != 2 || width <= 0 || height <= 0) {
                fprintf(stderr, "BareWindow: --window needs WxH\n");
                return 2;
            }
        } else if (strcmp(argv[i], "--quit-after-frames") == 0 && i + 1 < argc) {
            quitAfter = atol(argv[++i]);
        } else if (strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) {
            seconds = atof(argv[++i]);
        } else if (strcmp(argv[i], "--still") == 0) {
            still = 1;
        } else if (strcmp(argv[i], "--sound") == 0) {
            sound = 1;
        } else {
            fprintf(stderr,
                    "usage: BareWindow [--window WxH] [--quit-after-frames N] [--seconds S] [--still] [--sound]\n");
            return 2;
        }
    }
    signal(SIGINT, Stop);
    signal(SIGTERM, Stop);
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        fprintf(stderr, "BareWindow: %s\n", SDL_GetError());
        return 1;
    }
    SDL_AudioDeviceID device = 0;
    if (sound) {
        SDL_AudioSpec want, have;
        memset(&want, 0, sizeof(want));
        want.freq = 44100;
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = 1024;
        want.callback = Silence;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 ||
            (device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0)) == 0) {
            fprintf(stderr, "BareWindow: no sound device: %s\n", SDL_GetError());
            return 1;
        }
        SDL_PauseAudioDevice(device, 0);
    }
    SDL_Window* window = SDL_CreateWindow("bare window", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                          height, SDL_WINDOW_RESIZABLE);
    SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
    SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    if (!renderer) {
        fprintf(stderr, "BareWindow: %s\n", SDL_GetError());
        return 1;
    }
    const Uint64 frequency = SDL_GetPerformanceFrequency();
    const Uint64 period = frequency / 60;
    const Uint64 start = SDL_GetPerformanceCounter();
    Uint64 next = start;
    long frames = 0;
    while (!stop) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_QUIT) stop = 1;
            if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                SDL_DestroyRenderer(renderer);
                surface = SDL_GetWindowSurface(window);
                renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
                if (!renderer) stop = 1;
            }
        }
        if (stop) break;
        if (still && frames > 0) {
            if (SDL_WaitEventTimeout(nullptr, 1000) == 0 && seconds > 0 &&
                (double)(SDL_GetPerformanceCounter() - start) / (double)frequency >= seconds)
                break;
            continue;
        }
        /* A background and one block that moves, so that every frame draws something new. */
        SDL_SetRenderDrawColor(renderer, 24, 28, 44, 255);
        SDL_RenderClear(renderer);
        SDL_Rect block = {(int)(frames * 4 % (width > 64 ? width - 64 : 1)), height / 2, 64, 64};
        SDL_SetRenderDrawColor(renderer, 230, 180, 40, 255);
        SDL_RenderFillRect(renderer, &block);
        SDL_RenderPresent(renderer);
        SDL_UpdateWindowSurface(window);
        ++frames;
        if (frames == 1 && quitAfter > 0)
            fprintf(stderr, "BareWindow: first frame presented at monotonic %lld ns\n", MonotonicNs());
        if (quitAfter > 0 && frames >= quitAfter) break;
        if (seconds > 0 && (double)(SDL_GetPerformanceCounter() - start) / (double)frequency >= seconds) break;
        next += period;
        Uint64 now = SDL_GetPerformanceCounter();
        if (next > now)
            SDL_Delay((Uint32)((next - now) * 1000 / frequency));
        else
            next = now;
    }
    if (device) SDL_CloseAudioDevice(device);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
