#include "platform/FontLibrary.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>

#if defined(__unix__) && !defined(__EMSCRIPTEN__)
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#define BRICKWELL_MAP_FONTS 1
#endif

#include "engine/DrawList.h"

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

FontLibrary* measureOwner = nullptr;

float MeasureWithOwner(const std::string& text, int fontSize, bool bold) {
    return measureOwner->Measure(text, fontSize, bold);
}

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
    if (measureInstalled && measureOwner == this) {
        SetTextMeasure(nullptr);
        measureOwner = nullptr;
    }
    for (auto& [key, face] : faces) ttf->CloseFont(face);
    faces.clear();
    for (Shared& face : shared)
        if (face.font) ttf->CloseFont(face.font);
#ifdef BRICKWELL_MAP_FONTS
    for (Mapped& file : mapped)
        if (file.data) ::munmap(file.data, file.size);
#endif
    if (ttfStarted) ttf->Quit();
}

std::vector<std::string> FontLibrary::Candidates(bool bold) {
    std::vector<std::string> out;
    if (const char* setting = std::getenv(FONT_SETTING); setting && *setting) {
        // The setting wins outright: a wrong path is reported rather than quietly replaced.
        out.push_back(bold ? BoldSibling(setting) : std::string(setting));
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

bool FontLibrary::Open(std::string& problem) {
    if (open) return true;
    if (!ttf && !(ttf = TtfLibrary::Get(problem))) return false;
    if (!ttfStarted) {
        if (ttf->Init() != 0) {
            problem = std::string("Fonts: SDL2_ttf would not start: ") + TTF_GetError();
            return false;
        }
        ttfStarted = true;
    }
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
    TTF_Font* probe = OpenFace(regularPath, 16);
    if (!probe) {
        problem = "Fonts: cannot open " + regularPath + ": " + TTF_GetError();
        regularPath.clear();
        return false;
    }
#if SDL_TTF_VERSION_ATLEAST(2, 0, 18)
    // The probe is the regular face from now on.
    ttf->SetFontHinting(probe, TTF_HINTING_LIGHT);
    shared[0] = {probe, 16, 0};
#else
    ttf->CloseFont(probe);
#endif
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

TTF_Font* FontLibrary::Face(int pixelSize, bool bold, int outline) {
    if (!open) return nullptr;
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

TTF_Font* FontLibrary::OpenFace(const std::string& path, int pixelSize) {
#ifdef BRICKWELL_MAP_FONTS
    Mapped* file = nullptr;
    for (Mapped& m : mapped)
        if (m.data && m.path == path) file = &m;
    for (Mapped& m : mapped)
        if (!file && !m.data) {
            int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            struct stat info {};
            if (fd >= 0 && ::fstat(fd, &info) == 0 && info.st_size > 0 && info.st_size < INT_MAX) {
                void* data = ::mmap(nullptr, size_t(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
                if (data != MAP_FAILED) m = {path, data, size_t(info.st_size)};
            }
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

float FontLibrary::Measure(const std::string& text, int pixelSize, bool bold) {
    TTF_Font* face = Face(pixelSize, bold);
    if (!face) return float(text.size()) * float(pixelSize) * 0.56f;
    int widest = 0;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        int w = 0, h = 0;
        if (!line.empty() && ttf->SizeUTF8(face, line.c_str(), &w, &h) == 0) widest = std::max(widest, w);
        start = end + 1;
    }
    return float(widest);
}

void FontLibrary::InstallMeasure() {
    measureOwner = this;
    measureInstalled = true;
    SetTextMeasure(MeasureWithOwner);
}
