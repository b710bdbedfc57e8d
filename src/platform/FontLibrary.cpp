/*
 * Finds the regular and bold font files, then measures and renders text with them, loading
 * SDL2_ttf only when the kept texts have no answer. Open settles the paths and has to succeed
 * before Load, which Face calls on demand; Measure and Kept look through the kept measures,
 * pictures and letter sets first. What SDL2_ttf draws goes back into that store through Keep and
 * KeepLetters, and MakeLetters checks a set of single letters pair by pair against real renderings
 * before it may stand in for the library. LetGoWhenIdle works off pendingLetters and, once lastUse
 * is old enough, closes the faces and the library; the next Face call loads them again.
 */
#include "platform/FontLibrary.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <utility>

#if defined(__unix__) && !defined(__EMSCRIPTEN__)
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
// Stands for both mmap and dladdr being available: OpenFace maps font files under it, and
// LibraryIdentity looks up the library's own file.
#define BRICKWELL_MAP_FONTS 1
#endif

#include "engine/DrawList.h"
#include "engine/Log.h"
#include "engine/PictureCache.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* FONT_SETTING = "BRICKWELL_FONT";
constexpr const char* REGULAR_FILE = "DejaVuSans.ttf";
constexpr const char* BOLD_FILE = "DejaVuSans-Bold.ttf";
// Pixel sizes outside this range are drawn at its nearest end.
constexpr int MIN_PIXEL_SIZE = 1;
constexpr int MAX_PIXEL_SIZE = 400;
#if !SDL_TTF_VERSION_ATLEAST(2, 0, 18)
// Past this many open faces the cache starts over (texts already drawn keep their pictures).
constexpr size_t MAX_FACES = 48;
#endif

// The instance MeasureWithOwner works through, since a plain function has no object of its own. It
// is not owned, and the last InstallMeasure wins.
FontLibrary* measureOwner = nullptr;

float MeasureWithOwner(const std::string& text, int fontSize, bool bold) {
    return measureOwner->Measure(text, fontSize, bold);
}

// Tests only that the path names a regular file; whether it opens as a font shows in Load. The
// error_code overload turns a failed lookup into false instead of an exception.
bool Readable(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(path, ec);
}

// The bold sibling of a regular face file: "Name.ttf" -> "Name-Bold.ttf".
std::string BoldSibling(const std::string& regular) {
    fs::path p(regular);
    return (p.parent_path() / (p.stem().string() + "-Bold" + p.extension().string())).string();
}

}  // namespace

FontLibrary::~FontLibrary() {
    // Only the current owner uninstalls, or destroying an older instance would take the measure
    // away from a newer one. The function goes before the pointer because MeasureWithOwner uses
    // the pointer without a check.
    if (measureInstalled && measureOwner == this) {
        SetTextMeasure(nullptr);
        measureOwner = nullptr;
    }
    // A run ahead that is over is taken in; one still going is stopped (the next start that
    // draws a text with SDL2_ttf runs it again).
    if (ahead.Ended())
        TakeAhead();
    else
        ahead.Stop();
    LetGo();
    // LetGo returns at once when SDL2_ttf is not loaded, so changes made without it, such as texts
    // just taken in, are saved here.
    SaveTexts();
}

// Meant to be called again and again: one call notes the time, a later one starts the run once
// AHEAD_DELAY_SECONDS have passed, and a still later one takes in its results. Nothing starts
// until SDL2_ttf has been loaded at least once, since before that the kept texts answered
// everything.
void FontLibrary::MakeAheadFor(int width, int height) {
    if (ahead.Running()) {
        if (ahead.Ended()) TakeAhead();
        return;
    }
    if (aheadTried || loads == 0 || width <= 0 || height <= 0) return;
    const uint64_t now = Ticks();
    if (aheadAsked == 0) aheadAsked = now;
    if (double(now - aheadAsked) < AHEAD_DELAY_SECONDS * 1000.0) return;
    // Set before the remaining tests, so that a store that cannot be written, a size already done
    // or a failed start is not tried on every call.
    aheadTried = true;
    if (!texts.Writable()) return;
    // The mark is stored as a measure under a name such as "ahead 1280x720". Its presence, not its
    // value, says that the run for this size was done.
    aheadMark = "ahead " + std::to_string(width) + "x" + std::to_string(height);
    int done = 0;
    if (texts.Measure(aheadMark, done)) return;
    const fs::path folder = fs::path(texts.Folder()) / AHEAD_FOLDER;
    std::error_code ec;
    // Whatever a stopped run left in the folder is cleared, so that TakeAhead adopts the results
    // of this run only.
    fs::remove_all(folder, ec);
    if (!ahead.Start(folder.string(), width, height)) aheadMark.clear();
}

// The mark is recorded only here, after a run has ended, so a stopped run is repeated on a later
// start. The folder is deleted last, after the adopted texts had their turn to be saved.
void FontLibrary::TakeAhead() {
    const fs::path folder = fs::path(texts.Folder()) / AHEAD_FOLDER;
    texts.Adopt(folder.string());
    if (!aheadMark.empty()) texts.KeepMeasure(aheadMark, 1);
    SaveTexts();
    std::error_code ec;
    fs::remove_all(folder, ec);
}

// The order matters: pending letters need a working face, faces have to be closed before the
// library quits, and the mapped files may go only when no face reads from them. The object stays
// usable, as the paths are kept and Load can start over.
void FontLibrary::LetGo() {
    if (!ttf) return;
    for (const auto& [face, characters] : std::exchange(pendingLetters, {}))
        KeepLetters(std::get<0>(face), std::get<1>(face), std::get<2>(face), characters);
    for (auto& [key, face] : faces) ttf->CloseFont(face);
    faces.clear();
    for (Shared& face : shared) {
        if (face.font) ttf->CloseFont(face.font);
        face = {};
    }
#ifdef BRICKWELL_MAP_FONTS
    for (Mapped& file : mapped) {
        if (file.data) ::munmap(file.data, file.size);
        file = {};
    }
#endif
    // Quit is called only to match an Init that succeeded; Load also comes here when Init failed.
    if (ttfStarted) ttf->Quit();
    ttfStarted = false;
    ttf = nullptr;
    TtfLibrary::Release();
    SaveTexts();
}

// A replacement clock has to count in milliseconds like SDL_GetTicks64, because the callers divide
// by 1000 or multiply their limits by it.
uint64_t FontLibrary::Ticks() const { return clock ? clock() : SDL_GetTicks64(); }

// Tells how long a caller may sleep before MakeAheadFor or LetGoWhenIdle has something to do: 0
// means now, infinity means nothing is waiting. Its conditions mirror those of the two methods and
// have to change along with them.
double FontLibrary::SecondsUntilDue() const {
    double due = std::numeric_limits<double>::infinity();
    const uint64_t now = Ticks();
    const auto after = [now](uint64_t since, double seconds) {
        // The seconds left, never below 0: with a limit of 5, a start at 1000 and now at 3500, 2.5
        // remain. A start later than now counts as no time passed, since the unsigned difference
        // would wrap to a huge number.
        return std::max(0.0, seconds - double(now > since ? now - since : 0) / 1000.0);
    };
    if (ahead.Running()) due = AHEAD_LOOK_SECONDS;
    else if (!aheadTried && loads > 0 && texts.Writable()) due = aheadAsked == 0 ? 0 : after(aheadAsked, AHEAD_DELAY_SECONDS);
    if (!ttf) return due;
    if (!pendingLetters.empty() && !PictureCache::Collecting()) return 0;
    return std::min(due, after(lastUse, IDLE_SECONDS));
}

void FontLibrary::LetGoWhenIdle() {
    if (!ttf) return;
    // Letters waiting to be made are made first, for up to a few milliseconds a frame (a set of
    // a number's few letters takes about one).
    if (!pendingLetters.empty() && !PictureCache::Collecting()) {
        const uint64_t start = SDL_GetPerformanceCounter();
        // Four thousandths of a second in counter ticks, for instance 4,000,000 at a frequency of
        // 1,000,000,000. The time is looked at between sets, so at least one set is made per call
        // and the last may run over.
        const uint64_t budget = SDL_GetPerformanceFrequency() * 4 / 1000;
        while (!pendingLetters.empty() && SDL_GetPerformanceCounter() - start < budget) {
            const auto first = pendingLetters.begin();
            // The key and characters are copied out because erasing the entry ends the life of
            // what the iterator points to.
            const auto [size, bold, outline] = first->first;
            const std::string characters = first->second;
            pendingLetters.erase(first);
            KeepLetters(size, bold, outline, characters);
        }
        // The idle test waits for a later call. Making letters goes through Face, which renews
        // lastUse, so the idle time counts from the last set made.
        return;
    }
    if (double(Ticks() - lastUse) >= IDLE_SECONDS * 1000.0) LetGo();
}

// A failed save is only warned about, since the texts can be drawn again at the next start.
void FontLibrary::SaveTexts() {
    std::string problem;
    if (texts.Changed() && !texts.Save(problem))
        Log::Warn("FontLibrary", "the texts drawn are not kept for the next start: ", problem);
}

namespace {

// A file named as it is now: its path, size and time.
std::string FileIdentity(const std::string& path) {
    // The result is compared as a whole string, so a change of path, size or time makes it differ.
    // KeepTextsIn cuts the path out again by the last two spaces, so size and time have to stay
    // the last two fields.
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (ec) return "";
    const auto time = fs::last_write_time(path, ec);
    if (ec) return "";
    return path + " " + std::to_string(static_cast<unsigned long long>(size)) + " " +
           std::to_string(static_cast<long long>(time.time_since_epoch().count()));
}

// The font library's own file as it is now, or empty when it cannot be told.
std::string LibraryIdentity(const TtfLibrary* ttf) {
#if defined(BRICKWELL_MAP_FONTS)
    // The address of Init lies inside the loaded library, so dladdr names the very file the code
    // came from.
    Dl_info info{};
    if (ttf && ::dladdr(reinterpret_cast<void*>(ttf->Init), &info) != 0 && info.dli_fname)
        return FileIdentity(info.dli_fname);
#else
    (void)ttf;
#endif
    // Without a file to look at, the version of the headers built against stands in. The "linked "
    // prefix tells KeepTextsIn that there is no file to compare.
    return std::string("linked ") + std::to_string(SDL_TTF_MAJOR_VERSION) + "." + std::to_string(SDL_TTF_MINOR_VERSION) +
           "." + std::to_string(SDL_TTF_PATCHLEVEL);
}

}  // namespace

void FontLibrary::KeepTextsIn(const std::string& folder, const std::string& key, bool writable) {
    texts.Open(folder, key, writable);
    // identity is filled by Open, so the fonts have to be opened before this call for the store to
    // learn which files its texts belong to.
    texts.SetFonts(identity);
    // Texts drawn by a font library that has changed since (an update) are drawn anew.
    const std::string library = texts.Library();
    // The path is found from the end because it may hold spaces: "/lib/my ttf.so 1200 99" splits
    // before 99 and before 1200, leaving "/lib/my ttf.so". A name without both fields cannot be
    // compared, and its texts are forgotten. So are those of a library file that is gone, whose
    // identity comes back empty.
    const size_t time = library.rfind(' ');
    const size_t size = time == std::string::npos || time == 0 ? std::string::npos : library.rfind(' ', time - 1);
    if (!library.empty() && !library.starts_with("linked ") &&
        (size == std::string::npos || FileIdentity(library.substr(0, size)) != library))
        texts.Forget();
}

// Lists paths in order of preference without checking that they exist; Open takes the first that
// is a regular file. An empty setting counts as none.
std::vector<std::string> FontLibrary::Candidates(bool bold) {
    std::vector<std::string> out;
    if (const char* setting = std::getenv(FONT_SETTING); setting && *setting) {
        // The setting wins outright: a wrong path is reported rather than quietly replaced.
        out.push_back(bold ? BoldSibling(setting) : std::string(setting));
        // The regular file follows its bold sibling, so that boldPath ends up equal to regularPath
        // when there is no sibling, which is how Face knows to embolden.
        if (bold) out.push_back(setting);
        return out;
    }
    std::vector<std::string> folders = {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/dejavu",
                                        "/usr/share/fonts/TTF", "/usr/share/fonts/dejavu-sans-fonts",
                                        "/usr/local/share/fonts"};
    if (const char* home = std::getenv("HOME"); home && *home) {
        folders.push_back(std::string(home) + "/.local/share/fonts");
        folders.push_back(std::string(home) + "/.fonts");
    }
    for (const auto& folder : folders) out.push_back(folder + "/" + (bold ? BOLD_FILE : REGULAR_FILE));
    return out;
}

// Only looks for files and notes their identity; SDL2_ttf is not touched until Load. A failure
// leaves open false, so a later call searches again.
bool FontLibrary::Open(std::string& problem) {
    if (open) return true;
    regularPath.clear();
    for (const auto& c : Candidates(false))
        if (Readable(c)) {
            regularPath = c;
            break;
        }
    if (regularPath.empty()) {
        const char* setting = std::getenv(FONT_SETTING);
        if (setting && *setting)
            problem =
                std::string("Fonts: ") + FONT_SETTING + " names " + setting + ", which is not a font file";
        else
            problem = std::string("Fonts: DejaVu Sans (") + REGULAR_FILE +
                      ") is not in the standard font folders; install it with 'apt-get install "
                      "fonts-dejavu-core' or point " +
                      FONT_SETTING + " at a .ttf file";
        return false;
    }
    // The regular path is the fallback for bold. Face compares the two paths, and equal ones make
    // it set the bold style itself.
    boldPath = regularPath;
    for (const auto& c : Candidates(true))
        if (Readable(c)) {
            boldPath = c;
            break;
        }
    identity.clear();
    for (const std::string* path : {&regularPath, &boldPath}) {
        std::error_code ec;
        const auto size = fs::file_size(*path, ec);
        const auto time = fs::last_write_time(*path, ec);
        identity += *path + " " + std::to_string(static_cast<unsigned long long>(size)) + " " +
                    std::to_string(static_cast<long long>(time.time_since_epoch().count())) + ";";
    }
    open = true;
    return true;
}

// A failure is remembered in loadFailed, so the warning comes once and later calls return false at
// once instead of trying again for every text.
bool FontLibrary::Load() {
    if (ttf) return true;
    if (!open || loadFailed) return false;
    std::string problem;
    ttf = TtfLibrary::Get(problem);
    if (ttf && ttf->Init() != 0) problem = std::string("Fonts: SDL2_ttf would not start: ") + TTF_GetError();
    TTF_Font* probe = nullptr;
    if (problem.empty()) {
        ttfStarted = true;
        // Opening one face now shows whether the font file works at all, before any caller relies
        // on the library.
        probe = OpenFace(regularPath, 16);
        if (!probe) problem = "Fonts: cannot open " + regularPath + ": " + TTF_GetError();
    }
    if (!problem.empty()) {
        Log::Warn("FontLibrary", problem, "; texts are left out");
        loadFailed = true;
        if (ttf) LetGo();
        return false;
    }
    ++loads;
    lastUse = Ticks();
    // Recorded with the kept texts, so that KeepTextsIn can tell at a later start whether the
    // library has changed.
    texts.SetLibrary(LibraryIdentity(ttf));
#if SDL_TTF_VERSION_ATLEAST(2, 0, 18)
    // The probe is the regular face from now on.
    ttf->SetFontHinting(probe, TTF_HINTING_LIGHT);
    // The size and outline noted here have to match the font's real state, as Face compares
    // against them to decide what to set.
    shared[0] = {probe, 16, 0};
#else
    ttf->CloseFont(probe);
#endif
    return true;
}

// Returns a face the library keeps, so callers do not close it. From SDL2_ttf 2.0.18 on there is
// one font per weight, and a call with another size or outline changes that same font: use the
// result before asking for the next. LetGo ends its life.
TTF_Font* FontLibrary::Face(int pixelSize, bool bold, int outline) {
    if (!Load()) return nullptr;
    lastUse = Ticks();
    pixelSize = std::clamp(pixelSize, MIN_PIXEL_SIZE, MAX_PIXEL_SIZE);
    outline = std::clamp(outline, 0, pixelSize);
    const std::string& path = bold ? boldPath : regularPath;
#if SDL_TTF_VERSION_ATLEAST(2, 0, 18)
    Shared& face = shared[bold ? 1 : 0];
    if (!face.font) {
        face.font = OpenFace(path, pixelSize);
        if (!face.font) return nullptr;
        // Without a bold file the regular face is emboldened.
        if (bold && boldPath == regularPath) ttf->SetFontStyle(face.font, TTF_STYLE_BOLD);
        ttf->SetFontHinting(face.font, TTF_HINTING_LIGHT);
        face.pixelSize = pixelSize;
    }
    // Each change drops the face's glyph cache, so it is made only when the setting differs.
    if (face.pixelSize != pixelSize) {
        // On failure the noted size stays as it was, so the next call tries the change again.
        if (ttf->SetFontSize(face.font, pixelSize) != 0) return nullptr;
        face.pixelSize = pixelSize;
    }
    if (face.outline != outline) {
        ttf->SetFontOutline(face.font, outline);
        face.outline = outline;
    }
    return face.font;
#else
    auto key = std::make_tuple(pixelSize, bold, outline);
    if (auto it = faces.find(key); it != faces.end()) return it->second;
    // Every cached face is closed here, so a pointer from an earlier call must not be held across
    // another call to Face.
    if (faces.size() >= MAX_FACES) {
        for (auto& [k, old] : faces) ttf->CloseFont(old);
        faces.clear();
    }
    TTF_Font* face = OpenFace(path, pixelSize);
    if (!face) return nullptr;
    // Without a bold file the regular face is emboldened.
    if (bold && boldPath == regularPath) ttf->SetFontStyle(face, TTF_STYLE_BOLD);
    if (outline > 0) ttf->SetFontOutline(face, outline);
    ttf->SetFontHinting(face, TTF_HINTING_LIGHT);
    faces[key] = face;
    return face;
#endif
}

// A file is mapped once and shared by the faces opened from it, as when the regular file also
// serves as bold. When no slot is free or mapping fails, the file is opened by its path.
TTF_Font* FontLibrary::OpenFace(const std::string& path, int pixelSize) {
#ifdef BRICKWELL_MAP_FONTS
    Mapped* file = nullptr;
    for (Mapped& m : mapped)
        if (m.data && m.path == path) file = &m;
    for (Mapped& m : mapped)
        if (!file && !m.data) {
            int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            struct stat info {};
            // An empty file cannot be mapped, and SDL_RWFromConstMem takes the length as an int,
            // hence both limits.
            if (fd >= 0 && ::fstat(fd, &info) == 0 && info.st_size > 0 && info.st_size < INT_MAX) {
                void* data = ::mmap(nullptr, size_t(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
                if (data != MAP_FAILED) m = {path, data, size_t(info.st_size)};
            }
            // The mapping stays valid after its descriptor is closed.
            if (fd >= 0) ::close(fd);
            if (m.data) file = &m;
            break;
        }
    if (file) {
        // The stream is freed with the face; the mapping outlives every face (see the destructor).
        SDL_RWops* stream = SDL_RWFromConstMem(file->data, int(file->size));
        if (stream) return ttf->OpenFontRW(stream, 1, pixelSize);
    }
#endif
    // No map: the file is read as SDL reads any file.
    return ttf->OpenFont(path.c_str(), pixelSize);
}

// Goes from cheap to costly: the exact text kept before, then a letter set that can compose it,
// and only then SDL2_ttf. The size is clamped before the names are built, so 500 and 400 share one
// entry.
float FontLibrary::Measure(const std::string& text, int pixelSize, bool bold) {
    pixelSize = std::clamp(pixelSize, MIN_PIXEL_SIZE, MAX_PIXEL_SIZE);
    const std::string name = "measure " + std::to_string(pixelSize) + " " + std::to_string(bold) + "\n" + text;
    int kept = 0;
    if (texts.Measure(name, kept)) return float(kept);
    for (const std::string& letters : {LettersName(pixelSize, bold, 0), LabelLettersName(pixelSize, bold, 0)})
        if (const auto set = texts.Letters(letters)) {
            int h = 0;
            // Without a coverage buffer Compose gives only the dimensions. Just the sets without
            // outline are asked, whose widths MakeLetters compared with SizeUTF8.
            if (set->Compose(text, kept, h, nullptr)) return float(kept);
        }
    TTF_Font* face = Face(pixelSize, bold);
    // Without a font the width is estimated from the byte count: 5 bytes at size 20 give 56. The
    // estimate is not kept, so it cannot outlive the lack of a font.
    if (!face) return float(text.size()) * float(pixelSize) * 0.56f;
    int widest = 0;
    size_t start = 0;
    // The width is that of the widest line. For "ab\ncde" the lines start at 0 and 3, and the next
    // start, 7, is past the size of 6 and ends the loop; empty lines add nothing.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        int w = 0, h = 0;
        if (!line.empty() && ttf->SizeUTF8(face, line.c_str(), &w, &h) == 0) widest = std::max(widest, w);
        start = end + 1;
    }
    texts.KeepMeasure(name, widest);
    return float(widest);
}

// These names are keys in the saved store, for example "letters 24 1 2" for size 24, bold, outline
// 2. A changed format would leave the sets saved earlier unfound.
std::string FontLibrary::LettersName(int pixelSize, bool bold, int outline) const {
    return "letters " + std::to_string(pixelSize) + " " + std::to_string(bold) + " " + std::to_string(outline);
}

std::string FontLibrary::LabelLettersName(int pixelSize, bool bold, int outline) const {
    // The prefix keeps label sets apart from number sets of the same size, and KeepLetters tests
    // for it to treat a failed set differently.
    return "label " + LettersName(pixelSize, bold, outline);
}

// Renders in white, so that the shape is all in the alpha channel and any colour can be put on
// later. The outline is not passed, because Face has already set it on the font. The outputs are
// written only on success.
bool FontLibrary::Render(TTF_Font* face, const std::string& text, int wrap, int hAlign, int& width, int& height,
                         std::vector<uint8_t>& argb) {
    if (!face || !ttf) return false;
    ttf->SetFontWrappedAlign(face, hAlign == 0   ? TTF_WRAPPED_ALIGN_LEFT
                                   : hAlign == 1 ? TTF_WRAPPED_ALIGN_CENTER
                                                 : TTF_WRAPPED_ALIGN_RIGHT);
    SDL_Surface* s = ttf->RenderUTF8_Blended_Wrapped(face, text.c_str(), SDL_Color{255, 255, 255, 255}, Uint32(wrap));
    if (!s) return false;
    // When the format already fits, rows and s are the same surface, which is why the release
    // below compares them first.
    SDL_Surface* rows = s->format->format == SDL_PIXELFORMAT_ARGB8888 ? s : SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    if (rows) {
        width = s->w;
        height = s->h;
        argb.resize(size_t(s->w) * size_t(s->h) * 4);
        // Rows are copied one by one because the surface's pitch may be longer than width x 4; the
        // result has no gaps.
        for (int y = 0; y < s->h; ++y)
            std::memcpy(argb.data() + size_t(y) * size_t(s->w) * 4,
                        static_cast<const uint8_t*>(rows->pixels) + size_t(y) * size_t(rows->pitch), size_t(s->w) * 4);
    }
    if (rows != s) SDL_FreeSurface(rows);
    SDL_FreeSurface(s);
    return rows != nullptr;
}

namespace {

// The coverage of white ARGB8888 rows; false when some pixel is not white.
bool Coverage(const std::vector<uint8_t>& argb, std::vector<uint8_t>& coverage) {
    // Keeps one byte per pixel instead of four: 0x80FFFFFF becomes 0x80, while 0x80FFFFFE ends
    // with false and a partly filled result.
    coverage.resize(argb.size() / 4);
    for (size_t i = 0; i < coverage.size(); ++i) {
        uint32_t pixel = 0;
        std::memcpy(&pixel, argb.data() + 4 * i, 4);
        if ((pixel & 0xFFFFFFu) != 0xFFFFFFu) return false;
        coverage[i] = uint8_t(pixel >> 24);
    }
    return true;
}

}  // namespace

// Answers from the store alone and never loads SDL2_ttf; false means the caller has to draw the
// text. Compose is not told a wrap width, so wrapped texts can come only from a whole kept
// picture.
bool FontLibrary::Kept(const std::string& name, const std::string& text, int pixelSize, bool bold, int outline,
                       bool wrapped, int& width, int& height, std::vector<uint8_t>& coverage) {
    if (!open) return false;
    if (texts.Picture(name, width, height, coverage)) return true;
    if (wrapped || !LetterSet::Plain(text)) return false;
    pixelSize = std::clamp(pixelSize, MIN_PIXEL_SIZE, MAX_PIXEL_SIZE);
    outline = std::clamp(outline, 0, pixelSize);
    const auto set =
        texts.Letters(LetterSet::Fits(text) ? LettersName(pixelSize, bold, outline) : LabelLettersName(pixelSize, bold, outline));
    return set && set->Compose(text, width, height, &coverage);
}

// Stores a text just drawn and, for texts that fit the number characters, prepares the letters for
// others like it, so that a changing counter does not need SDL2_ttf for every value.
void FontLibrary::Keep(const std::string& name, const std::string& text, int pixelSize, bool bold, int outline,
                       bool wrapped, int width, int height, const std::vector<uint8_t>& argb) {
    if (!texts.IsOpen()) return;
    std::vector<uint8_t> coverage;
    if (!Coverage(argb, coverage)) return;
    texts.KeepPicture(name, width, height, coverage.data());
    if (wrapped || !LetterSet::Fits(text)) return;
    pixelSize = std::clamp(pixelSize, MIN_PIXEL_SIZE, MAX_PIXEL_SIZE);
    outline = std::clamp(outline, 0, pixelSize);
    // The first frame is not held up by the check of a number's letters: they are made a set a
    // frame once it is shown, before the font library is let go of.
    if (PictureCache::Collecting())
        pendingLetters[{pixelSize, bold, outline}] = LetterSet::CHARACTERS;
    else
        KeepLetters(pixelSize, bold, outline, LetterSet::CHARACTERS);
    // A number that grows or shrinks as it is shown (a pop of "+1") is drawn at the sizes near
    // this one too, with the outline of each: the letters it needs are made at those sizes too.
    for (int near = pixelSize - pixelSize / 4; near <= pixelSize + pixelSize / 3; ++near) {
        // Size 24 covers 18 to 32, without 24 itself, which was handled above.
        if (near == pixelSize || near < MIN_PIXEL_SIZE || near > MAX_PIXEL_SIZE) continue;
        // The outline follows the size: 1 pixel at 18 but 2 at 32. Only the characters of this
        // text are queued here, added to those already waiting for the same size.
        std::string& wanted = pendingLetters[{near, bold, outline == 0 ? 0 : OutlineFor(near)}];
        for (char c : text)
            if (wanted.find(c) == std::string::npos) wanted += c;
    }
}

void FontLibrary::KeepLettersOf(const std::string& text, int pixelSize, bool bold, bool outlined) {
    if (!texts.IsOpen() || !LetterSet::Fits(text)) return;
    pixelSize = std::clamp(pixelSize, MIN_PIXEL_SIZE, MAX_PIXEL_SIZE);
    KeepLetters(pixelSize, bold, 0, text);
    if (outlined) KeepLetters(pixelSize, bold, std::clamp(OutlineFor(pixelSize), 0, pixelSize), text);
}

// True only when every needed set can compose the whole text, so the caller knows whether SDL2_ttf
// is still required for it. An outline of -1 marks the second pass as not wanted.
bool FontLibrary::KeepLabelLettersOf(const std::string& text, int pixelSize, bool bold, bool outlined) {
    if (!texts.IsOpen() || !LetterSet::Plain(text)) return false;
    pixelSize = std::clamp(pixelSize, MIN_PIXEL_SIZE, MAX_PIXEL_SIZE);
    bool all = true;
    for (int outline : {0, outlined ? std::clamp(OutlineFor(pixelSize), 0, pixelSize) : -1}) {
        if (outline < 0) continue;
        const std::string name = LabelLettersName(pixelSize, bold, outline);
        KeepLetters(name, pixelSize, bold, outline, text);
        const auto set = texts.Letters(name);
        int w = 0, h = 0;
        // A failure is remembered but does not end the loop, so the outline's letters are still
        // made.
        all = all && set && set->Compose(text, w, h, nullptr);
    }
    return all;
}

int FontLibrary::OutlineFor(int pixelSize) {
    // A fourteenth of the size, rounded, and at least 1: 24 gives 2, 10 gives 1, and 6 would round
    // to 0 but gives 1.
    return std::max(1, int(std::lround(pixelSize / 14.0)));
}

void FontLibrary::KeepLetters(int pixelSize, bool bold, int outline, const std::string& characters) {
    KeepLetters(LettersName(pixelSize, bold, outline), pixelSize, bold, outline, characters);
}

void FontLibrary::KeepLetters(const std::string& letters, int pixelSize, bool bold, int outline,
                              const std::string& characters) {
    std::string wanted = characters;
    const auto kept = texts.Letters(letters);
    if (kept) {
        // A set that failed its check is not made again, which would cost all its renderings for
        // the same outcome.
        if (!kept->usable) return;  // checked, and not to be put together
        bool all = kept->usable;
        for (char c : characters) all = all && kept->Find(c);
        if (all) return;
        // The new set replaces the old one whole, so the letters already there are made again with
        // the new ones: "+1" beside a kept "0123" asks for "+1023".
        for (const LetterSet::Letter& l : kept->letters)
            if (wanted.find(l.code) == std::string::npos) wanted += l.code;
    }
    LetterSet set;
    if (!MakeLetters(pixelSize, bold, outline, set, wanted)) {
        // The letters of labels are of many texts: one whose letters do not pass beside the
        // others' leaves the set as it was (and is drawn by SDL2_ttf); a number's set that did
        // not pass its check is kept as such, without its letters.
        if (kept && letters.starts_with("label ")) return;
        set = {};
    }
    texts.KeepLetters(letters, std::move(set));
}

// Measures and draws each character alone, works out its advance, then compares every composed
// pair with SDL2_ttf's own. A true result may still lack characters whose advance could not be
// settled, so callers test with Find or Compose.
bool FontLibrary::MakeLetters(int pixelSize, bool bold, int outline, LetterSet& set, const std::string& characters) {
    set = {};
#if SDL_TTF_VERSION_ATLEAST(2, 0, 18)
    pixelSize = std::clamp(pixelSize, MIN_PIXEL_SIZE, MAX_PIXEL_SIZE);
    outline = std::clamp(outline, 0, pixelSize);
    TTF_Font* face = Face(pixelSize, bold, outline);
    if (!face) return false;
    set.outline = outline;
    std::vector<uint8_t> argb;
    for (const char* c = characters.c_str(); *c; ++c) {
        // A character that comes again later is skipped now, so each is made once, at its last
        // place: "aba" gives b, then a.
        if (!LetterSet::Plain(std::string(1, *c)) || std::strchr(c + 1, *c)) continue;
        LetterSet::Letter l;
        l.code = *c;
        int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
        if (ttf->GlyphMetrics32(face, Uint32(uint8_t(*c)), &minX, &maxX, &minY, &maxY, &advance) != 0 ||
            !Render(face, std::string(1, *c), 0, 0, l.width, l.height, argb) || !Coverage(argb, l.coverage))
            return false;
        l.left = minX;
        l.right = maxX - 2 * outline;
        // SDL2_ttf tells the letter's advance in whole pixels, as hinted; the pen moves by the
        // shaper's advance, in 64ths, within a pixel or two of it. Which 64ths is read from how wide
        // SDL2_ttf measures runs of the letter: exactly one advance must fit them all.
        l.advance = 0;
        // Tries every 64th within two pixels of the rounded advance: for 10 pixels, 513 to 768.
        for (int a = 64 * (advance - 2) + 1; a <= 64 * (advance + 2); ++a) {
            bool fits = a > 0;
            // Long runs tell close advances apart: one letter at 640 or 641 ends at 10 pixels
            // either way, but 64 letters end at 640 or 641.
            for (int n : {1, 2, 3, 5, 8, 13, 21, 34, 64}) {
                if (!fits) break;
                int w = 0, h = 0;
                const std::string run(size_t(n), *c);
                // The width runs from the first letter's overhang on the left to the last letter's
                // ink or the pen, whichever is further. With advance 640, left -1, right 9 and two
                // letters: max(19, 20) + 1 = 21, and an outline of 2 adds 4.
                const int ink = std::max(((n - 1) * a >> 6) + l.right, n * a >> 6) - std::min(0, l.left);
                fits = ttf->SizeUTF8(face, run.c_str(), &w, &h) == 0 && w == ink + (ink != 0 ? 2 * outline : 0);
            }
            if (fits && l.advance != 0) {
                l.advance = -1;  // two advances fit: the letter is left out
                break;
            }
            if (fits) l.advance = a;
        }
        // A letter that does not follow the model is left out: texts with it are drawn by SDL2_ttf.
        if (l.advance <= 0) continue;
        set.letters.push_back(std::move(l));
    }
    set.usable = true;
    std::vector<uint8_t> drawn, composed;
    // Every ordered pair is drawn, doubles included, so the cost grows with the square of the
    // letters. Pairs reveal what single letters cannot, such as kerning, and one mismatch rejects
    // the whole set.
    for (const LetterSet::Letter& a : set.letters)
        for (const LetterSet::Letter& b : set.letters) {
            const std::string pair{a.code, b.code};
            int w = 0, h = 0, cw = 0, ch = 0;
            bool same = Render(face, pair, 0, 0, w, h, argb) && Coverage(argb, drawn) &&
                        set.Compose(pair, cw, ch, &composed) && cw == w && ch == h && composed == drawn;
            if (same && outline == 0) {
                // Measure answers from the sets without outline, so their composed width has to
                // equal what SizeUTF8 would have told.
                int mw = 0, mh = 0;
                same = ttf->SizeUTF8(face, pair.c_str(), &mw, &mh) == 0 && mw == cw;
            }
            if (!same) {
                set.usable = false;
                return false;
            }
        }
    return true;
#else
    (void)pixelSize;
    (void)bold;
    (void)outline;
    // GlyphMetrics32 came with SDL2_ttf 2.0.18; with an older one no set passes, and texts are
    // kept only as whole pictures.
    return false;
#endif
}

void FontLibrary::InstallMeasure() {
    // The owner is set before the function is installed, so that MeasureWithOwner never runs with
    // a null pointer. The destructor undoes both.
    measureOwner = this;
    measureInstalled = true;
    SetTextMeasure(MeasureWithOwner);
}
