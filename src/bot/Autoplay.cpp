#include "bot/Autoplay.h"

#include <functional>

#include "app/Scenes.h"
#include "engine/Engine.h"
#include "engine/EventSystem.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/SceneManager.h"
#include "engine/SceneRenderer.h"
#include "engine/Time.h"
#include "game/MainController.h"
#include "progress/GameMode.h"
#include "progress/Utils.h"

namespace {

GameObject* FindNamed(GameObject* o, const std::string& name) {
    if (!o->ActiveInHierarchy()) return nullptr;
    if (o->name == name && EventSystem::Reachable(o)) return o;
    for (auto& child : o->Children())
        if (GameObject* found = FindNamed(child.get(), name)) return found;
    return nullptr;
}

}  // namespace

GameObject* Autoplay::FindTappable(const std::string& name) {
    for (GameObject* root : SceneManager::Roots())
        if (GameObject* target = FindNamed(root, name)) return target;
    return nullptr;
}

bool Autoplay::Tap(const std::string& name) {
    GameObject* target = FindTappable(name);
    if (!target) return false;
    Vector2 at = SceneRenderer::ScreenRect(target).Center();
    Input::Pointer({POINTER_ID, PointerEvent::Phase::Down, at});
    Input::Pointer({POINTER_ID, PointerEvent::Phase::Up, at});
    return true;
}

void Autoplay::Stop() {
    if (!active) return;
    active = false;
    bot.ReleaseAll();
    Log::Info("Autoplay", "handing the game back to the player");
}

void Autoplay::BeforeFrame() {
    if (!active) return;
    // Only a person's input can be down at this point: the bot has not sent this frame's keys.
    if (Input::AnyDown()) {
        Stop();
        return;
    }
    long frame = Time::frameCount + 1;
    int scene = SceneManager::ActiveSceneIndex();
    MainController* mc = scene == Scenes::GAME ? MainController::instance : nullptr;
    // The demo counts its pauses in frames: the loop keeps the frame rate, except while the bot
    // plays a piece, when it says itself whether it has a key to press or let go in the next
    // frame (the game tells the loop the rest).
    if (mc && mc->gameState != MainController::GAMESTATE::ENDGAME && !mc->waitForStart) {
        cardSince = -1;
        endedAt = -1;
        homeSince = -1;
        if (bot.BeforeFrame()) Engine::StayAwake();
        return;
    }
    Engine::StayAwake();
    if (mc && mc->gameState == MainController::GAMESTATE::ENDGAME) {
        bot.ReleaseAll();
        if (endedAt < 0) {
            endedAt = frame;
            ++gamesEnded;
        }
        if (frame - endedAt >= RESULT_PAUSE && frame >= nextTapFrame) {
            nextTapFrame = frame + TAP_INTERVAL;
            Tap("replayBtn");
        }
        return;
    }
    endedAt = -1;
    if (scene != Scenes::HOME) homeSince = -1;
    if (mc && mc->waitForStart) {
        // The first game's controls card waits for a tap: the bot gives it a moment to be read.
        if (cardSince < 0) cardSince = frame;
        if (frame - cardSince >= NOTICE_PAUSE && frame >= nextTapFrame) {
            nextTapFrame = frame + TAP_INTERVAL;
            Tap("guideCard");
        }
    } else if (scene == Scenes::HOME && frame >= nextTapFrame) {
        // The classic card first, then the play button, as a finger would choose.
        // A notice over the screen (the privacy notice of the first launch) stays up long enough
        // to be read, then the bot closes it as a person would.
        nextTapFrame = frame + TAP_INTERVAL;
        if (homeSince < 0) homeSince = frame;
        bool classic = Corvale::Utils::GetGameMode() == GameMode::CLASSIC_MODE;
        if (frame - homeSince < NOTICE_PAUSE) {
            if (FindTappable("privacyOkBtn")) return;
        } else if (Tap("privacyOkBtn")) {
            return;
        }
        if (!classic) Tap("classicBtn");
        else Tap("playBtn");
    }
}
