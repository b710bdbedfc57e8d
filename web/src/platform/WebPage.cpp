// Arguments reach the page's script as $0, $1...
#pragma clang diagnostic ignored "-Wdollar-in-identifier-extension"

#include "platform/WebPage.h"

#include <SDL.h>
#include <emscripten.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <system_error>
#include <tuple>
#include <utility>
#include <vector>

#include "bot/Bot.h"
#include "engine/DurableFile.h"
#include "engine/Engine.h"
#include "engine/EventSystem.h"
#include "engine/GameObject.h"
#include "engine/Json.h"
#include "engine/Platform.h"
#include "engine/PrefStore.h"
#include "engine/SceneManager.h"
#include "engine/SceneRenderer.h"
#include "engine/Snapshot.h"
#include "engine/Text.h"
#include "engine/Time.h"
#include "game/Brick.h"
#include "game/MainController.h"
#include "progress/GameRecords.h"

namespace {

// Whether the loop waits on a timer instead of the display's refreshes.
bool resting = false;
bool firstFrameShown = false;
int savesWritten = 0;
bool playing = false;
bool covered = false;
WebPage::Pass running = nullptr;
// The last answer to the page, kept until its next question.
std::string answer;

// The store's entries as they were at its last save.
std::map<std::string, PrefStore::Entry> savedEntries;
int savedAt = -1;

bool SameEntry(const PrefStore::Entry& a, const PrefStore::Entry& b) {
    return a.isProtected == b.isProtected && a.isInt == b.isInt && a.intValue == b.intValue &&
           a.textValue == b.textValue;
}

// A page may be closed or killed at any moment without a word: whatever the game changed in the
// store in a pass (a record, a setting) is saved at the end of that pass, not at the next scene.
void SaveChangedStore() {
    if (PrefStore::Folder().empty()) return;
    const auto& now = PrefStore::Entries();
    if (PrefStore::SaveCount() == savedAt &&
        !std::equal(now.begin(), now.end(), savedEntries.begin(), savedEntries.end(),
                    [](const auto& a, const auto& b) { return a.first == b.first && SameEntry(a.second, b.second); })) {
        PrefStore::Save();
    }
    if (PrefStore::SaveCount() != savedAt) {
        savedEntries = now;
        savedAt = PrefStore::SaveCount();
    }
}

// Each save of the store ends in the in-memory folder; the page copies the file to its local
// storage at once and the folder to IndexedDB.
void WriteSavesIfStored() {
    if (PrefStore::SaveCount() == savesWritten) return;
    savesWritten = PrefStore::SaveCount();
    const std::string file = PrefStore::FilePath();
    EM_ASM({ Module['brickwellWriteSaves']($0, UTF8ToString($1)); }, savesWritten, file.c_str());
}

// The files of the data folder besides the store's own (the records: history, best games, their
// replays), each as it stood at the last look: every write replaces a file by a rename, so a new
// inode is a new text.
using FileMark = std::tuple<ino_t, off_t, time_t, long>;
std::map<std::string, FileMark> folderFiles;
uint64_t writesSeen = 0;

std::map<std::string, FileMark> LookAtFolder() {
    std::map<std::string, FileMark> files;
    const std::string& folder = PrefStore::Folder();
    if (folder.empty()) return files;
    const std::string store = std::filesystem::path(PrefStore::FilePath()).filename().string();
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // The store's files go out with its saves; a temporary file is a write not finished.
        if (name.compare(0, store.size(), store) == 0 || name.ends_with(".tmp")) continue;
        struct stat info {};
        if (::stat(it->path().c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        files[it->path().string()] = {info.st_ino, info.st_size, info.st_mtim.tv_sec, info.st_mtim.tv_nsec};
    }
    return files;
}

// A records file written in this pass reaches the browser's storage as the store does: the page
// keeps a quick copy in its local storage at once, until the folder's IndexedDB write that
// follows has it. A file removed (a replay no longer among the best) goes from both.
void KeepWrittenFiles() {
    if (DurableFile::WriteCount() == writesSeen) return;
    writesSeen = DurableFile::WriteCount();
    std::map<std::string, FileMark> now = LookAtFolder();
    Json written = Json::array(), removed = Json::array();
    for (const auto& [path, mark] : now) {
        auto was = folderFiles.find(path);
        if (was == folderFiles.end() || was->second != mark) written.push_back(path);
    }
    for (const auto& [path, mark] : folderFiles)
        if (!now.contains(path)) removed.push_back(path);
    folderFiles = std::move(now);
    if (written.empty() && removed.empty()) return;
    const std::string lists = Json{{"written", written}, {"removed", removed}}.dump();
    EM_ASM({ Module['brickwellKeepFiles'](JSON.parse(UTF8ToString($0))); }, lists.c_str());
}

// The page keeps the screen awake while a game is played.
void TellWhetherPlaying() {
    const MainController* mc = MainController::instance;
    bool now = mc && mc->IsPlaying();
    if (now == playing) return;
    playing = now;
    EM_ASM({ Module['brickwellPlaying']($0); }, playing ? 1 : 0);
}

void RunPass() {
    if (!running) return;
    bool going = running();
    if (!going) {
        running = nullptr;
        emscripten_cancel_main_loop();
        Engine::RunQuitHandler();
        EM_ASM({ Module['brickwellEnded'](); });
    }
    SaveChangedStore();
    WriteSavesIfStored();
    KeepWrittenFiles();
    TellWhetherPlaying();
}

GameObject* FindActive(GameObject* o, const std::string& name) {
    if (!o->ActiveInHierarchy()) return nullptr;
    if (o->name == name) return o;
    for (auto& c : o->Children())
        if (GameObject* found = FindActive(c.get(), name)) return found;
    return nullptr;
}

// A phone or tablet (its main pointer is a finger): the game's texts name buttons, not keys.
// Asked as the program starts, before any scene is built.
[[maybe_unused]] const bool askedForTouch = [] {
    Platform::touchScreen = EM_ASM_INT({ return window.matchMedia && matchMedia('(pointer: coarse)').matches ? 1 : 0; }) != 0;
    return true;
}();

}  // namespace

void WebPage::RunLoop(Pass pass) {
    running = pass;
    // The folder as the browser's storage gave it back: only what changes from here is copied out.
    folderFiles = LookAtFolder();
    writesSeen = DurableFile::WriteCount();
    // The window's own listeners are in place by now; the page's come after them, so a hidden
    // page's pass already sees the window event that pauses the game.
    EM_ASM({ Module['brickwellListen'](); });
    emscripten_set_main_loop(RunPass, 0, true);
}

void WebPage::RestFor(double seconds) {
    if (seconds <= 0) {
        if (!std::exchange(resting, false)) return;
        emscripten_set_main_loop_timing(EM_TIMING_RAF, 1);
        return;
    }
    // A refresh loop costs the browser work at every refresh even when the game draws nothing:
    // a timer calls the next pass instead, when it is due.
    resting = true;
    emscripten_set_main_loop_timing(EM_TIMING_SETTIMEOUT, std::max(1, int(seconds * 1000)));
}

// The player did something (a touch, a key, the page resized or shown): a resting loop goes back
// to the refreshes at once, and the pass at the next one answers it.
extern "C" EMSCRIPTEN_KEEPALIVE void brickwell_web_wake() {
    if (!std::exchange(resting, false) || !running) return;
    emscripten_set_main_loop_timing(EM_TIMING_RAF, 1);
    // The timer already set would still come, and only then hand over to the refreshes: the loop
    // starts again on them.
    emscripten_pause_main_loop();
    emscripten_resume_main_loop();
}

void WebPage::FrameShown() {
    if (firstFrameShown) return;
    firstFrameShown = true;
    EM_ASM({ Module['brickwellFirstFrame'](); });
}

void WebPage::OfferFile(const std::string& name, const std::string& text) {
    EM_ASM({ Module['brickwellOfferFile'](UTF8ToString($0), UTF8ToString($1, $2)); }, name.c_str(), text.data(), text.size());
}

// A pass right now: the page is being hidden or left.
extern "C" EMSCRIPTEN_KEEPALIVE void brickwell_web_pass() {
    RunPass();
}

// The page covers the game or takes its cover away (a phone on its side and back): the game
// takes it as the app going to the background and back, so a game in play pauses.
extern "C" EMSCRIPTEN_KEEPALIVE void brickwell_web_cover(int cover) {
    if ((cover != 0) == covered) return;
    covered = cover != 0;
    Engine::ApplicationPause(covered);
    // The pass draws what the pause changed, even on a screen that was resting.
    SDL_Event changed{};
    changed.type = SDL_USEREVENT;
    SDL_PushEvent(&changed);
    brickwell_web_wake();
    RunPass();
}

// The canvas rectangle (pixels) of the first active object of that name, whether a finger on its
// centre reaches it (nothing covers it) and the text it shows, if any, as JSON; null if there is
// none.
extern "C" EMSCRIPTEN_KEEPALIVE const char* brickwell_web_find(const char* name) {
    Json result = nullptr;
    for (GameObject* root : SceneManager::Roots()) {
        if (GameObject* o = FindActive(root, name ? name : "")) {
            Rect r = SceneRenderer::ScreenRect(o);
            result = {
                {"x", r.x}, {"y", r.y}, {"w", r.w}, {"h", r.h}, {"reachable", EventSystem::Reachable(o)}};
            if (const Text* text = o->GetComponent<Text>()) result["text"] = text->text;
            break;
        }
    }
    answer = result.dump();
    return answer.c_str();
}

// The game's state as JSON: frame, scene, the game's own fields, every stored record, how many
// times the store was saved, and the records of classic games (the history's and the best games'
// scores, and whether each best game's replay is kept).
extern "C" EMSCRIPTEN_KEEPALIVE const char* brickwell_web_snapshot() {
    Json snapshot = {{"frame", Time::frameCount}, {"scene", SceneManager::ActiveSceneIndex()}};
    Snapshot::Fill(snapshot);
    snapshot["prefs"] = Snapshot::StoredRecords();
    snapshot["storeSaves"] = PrefStore::SaveCount();
    Json history = Json::array(), best = Json::array();
    for (const GameSummary& g : GameRecords::History()) history.push_back(g.score);
    for (const GameSummary& g : GameRecords::Best()) best.push_back({{"score", g.score}, {"replay", g.hasReplay}});
    snapshot["records"] = {{"history", std::move(history)}, {"best", std::move(best)}};
    answer = snapshot.dump(-1, ' ', false, Json::error_handler_t::replace);
    return answer.c_str();
}

// Where the game's own player would put the current piece: hold first or not, the quarter turns,
// the column to move to and the column the piece stands on now. Null when no piece is in play.
// The browser test plays with it, pressing the on-screen buttons as a person would.
extern "C" EMSCRIPTEN_KEEPALIVE const char* brickwell_web_plan() {
    Json result = nullptr;
    const MainController* mc = MainController::instance;
    if (mc && mc->IsPlaying()) {
        if (const Brick* current = mc->currentBrick.Get()) {
            BotPlanner::Situation seen = Bot::Look(*mc, *current);
            BotPlanner::Plan plan = BotPlanner::Choose(seen);
            if (plan.valid)
                result = {
                    {"hold", plan.hold}, {"turns", plan.turns}, {"targetX", plan.targetX}, {"x", seen.x}};
        }
    }
    answer = result.dump();
    return answer.c_str();
}
