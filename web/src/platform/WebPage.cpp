#include "platform/WebPage.h"

#include <emscripten.h>

#include <functional>
#include <string>

#include "bot/Bot.h"
#include "engine/GameObject.h"
#include "engine/Json.h"
#include "engine/PrefStore.h"
#include "engine/SceneManager.h"
#include "engine/SceneRenderer.h"
#include "engine/Snapshot.h"
#include "engine/Time.h"
#include "game/Brick.h"
#include "game/MainController.h"

namespace {

bool firstFrameShown = false;
int savesWritten = 0;
// The last answer to the page, kept until its next question.
std::string answer;

GameObject* FindActive(GameObject* o, const std::string& name) {
    if (!o->ActiveInHierarchy()) return nullptr;
    if (o->name == name) return o;
    for (auto& c : o->Children())
        if (GameObject* found = FindActive(c.get(), name)) return found;
    return nullptr;
}

}  // namespace

void WebPage::AfterPass(long framesDrawn) {
    if (!firstFrameShown && framesDrawn > 0) {
        firstFrameShown = true;
        EM_ASM({ Module['brickwellFirstFrame'](); });
    }
    // Each save of the store ends in the in-memory folder; the page copies it to IndexedDB.
    if (PrefStore::SaveCount() != savesWritten) {
        savesWritten = PrefStore::SaveCount();
        EM_ASM({ Module['brickwellWriteSaves'](); });
    }
}

// The canvas rectangle (pixels) of the first active object of that name, as JSON; null if none.
extern "C" EMSCRIPTEN_KEEPALIVE const char* brickwell_web_find(const char* name) {
    Json result = nullptr;
    for (GameObject* root : SceneManager::Roots()) {
        if (GameObject* o = FindActive(root, name ? name : "")) {
            Rect r = SceneRenderer::ScreenRect(o);
            result = {{"x", r.x}, {"y", r.y}, {"w", r.w}, {"h", r.h}};
            break;
        }
    }
    answer = result.dump();
    return answer.c_str();
}

// The game's state as JSON: frame, scene, the game's own fields and every stored record.
extern "C" EMSCRIPTEN_KEEPALIVE const char* brickwell_web_snapshot() {
    Json snapshot = {{"frame", Time::frameCount}, {"scene", SceneManager::ActiveSceneIndex()}};
    Snapshot::Fill(snapshot);
    Json prefs = Json::object();
    for (const auto& [key, entry] : PrefStore::Entries()) {
        if (entry.isInt)
            prefs[key] = entry.intValue;
        else
            prefs[key] = entry.textValue;
    }
    snapshot["prefs"] = std::move(prefs);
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
                result = {{"hold", plan.hold}, {"turns", plan.turns}, {"targetX", plan.targetX}, {"x", seen.x}};
        }
    }
    answer = result.dump();
    return answer.c_str();
}
