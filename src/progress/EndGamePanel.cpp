#include "progress/EndGamePanel.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "app/AdManager.h"
#include "app/CUtils.h"
#include "app/JobWorker.h"
#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/PrefStore.h"
#include "engine/Text.h"
#include "progress/Const.h"
#include "progress/LevelController.h"
#include "progress/SceneUtils.h"
#include "progress/Utils.h"
#include "ui/Toast.h"

using Corvale::Utils;

namespace {

void Show(GameObject* object, bool visible) {
    if (object) object->SetActive(visible);
}

void SetText(Text* text, const std::string& value) {
    if (text) text->text = value;
}

// Minutes within the hour and seconds within the minute of a span of whole seconds.
std::string ClockText(int time) {
    int minutes = (time / 60) % 60;
    int seconds = time % 60;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d:%02d", minutes, seconds);
    return buf;
}

}  // namespace

int EndGamePanel::StarsFor(int continueCount) {
    if (continueCount <= 0) return 3;
    return continueCount == 1 ? 2 : 1;
}

void EndGamePanel::UpdateInfo(int diffVal, int scoreVal, int lineVal, int time, bool isClassic, bool complete,
                              int continueCount) {
    celebration = Celebration::None;
    SetText(lineTxt, std::to_string(lineVal));
    // A difficulty past the last picture (a level file's value, or a long classic game) shows
    // the nearest picture rather than reading beyond the list.
    if (diffImg && SceneUtils::instance) diffImg->sprite = SceneUtils::instance->DifficultySprite(diffVal);
    Show(highScoreObj, isClassic);
    Show(starObjs, !isClassic);
    if (infor) infor->transform.anchoredPosition = {0, isClassic ? 20.f : -20.f};
    SetText(scoreTxt, CUtils::ScoreText(scoreVal));
    Show(replayBtn, !complete);
    Show(nextBtn, complete);
    Show(leaderboardBtn, isClassic);
    Show(replaySmallBtn, complete);
    Show(fbBtn, !isClassic && !complete);
    SetText(timeTypeTxt, isClassic ? "TIME" : "REMAINING TIME");
    SetText(timerTxt, ClockText(time));

    if (isClassic) {
        Show(_pnlFailed, true);
        FncShowAdAfter();
        int best = Utils::GetHighScore();
        if (best < scoreVal) {
            best = scoreVal;
            Utils::SetHighScore(best);
            if (JobWorker::instance) JobWorker::instance->ReportScore(best);
            celebration = Celebration::NewBest;
            Celebrate("NEW BEST SCORE!", "New best score!");
        }
        SetText(highScoreTxt, CUtils::ScoreText(best));
        int bestLine = Utils::GetHighLine();
        if (bestLine < lineVal) {
            bestLine = lineVal;
            Utils::SetHighLine(bestLine);
        }
        SetText(highLineTxt, std::to_string(bestLine));
    } else if (complete) {
        Show(_pnlComplete, true);
        int w = LevelController::GetCurrentWorld();
        int l = LevelController::GetCurrentLevel(w);
        LevelController::SetUnlockLevel(w, std::min(l + 1, Utils::GetNumLevels(w)));
        int s = StarsFor(continueCount);
        StartRoutine(UpdateStars(s));
        // The stars are written before the world check, so the check counts this level.
        LevelController::SetNumStar(w, l, s);
        UpdateUnlockWorld();
        FncShowAdAfter();
    } else {
        StartRoutine(UpdateStars(0));
    }
    // What the panel shows as earned is on disk from this moment: a game killed on the panel
    // keeps its best score, stars and unlocks. A game that earned nothing writes nothing.
    PrefStore::Save();
}

Routine EndGamePanel::UpdateStars(int num) {
    for (int i = 0; i < int(stars.size()); ++i) {
        Animator* star = stars[size_t(i)];
        if (star && star->controller) star->Play(star->controller->defaultState);
        if (i >= num) co_return;
        if (star) star->SetTrigger("show");
        co_await Wait(STAR_STEP);
    }
}

void EndGamePanel::UpdateUnlockWorld() {
    int total = Utils::CalculateTotalStar();
    int u = LevelController::GetUnlockWorld();
    if (u > Const::NUM_WORLD || u < 0) return;
    if (total >= Const::UNLOCK_STARS[size_t(u)]) {
        LevelController::SetUnlockWorld(u + 1);
        if (u + 1 <= Const::NUM_WORLD) {
            celebration = Celebration::OpenedWorld;
            Celebrate("WORLD " + std::to_string(u + 1) + " IS OPEN!", "World " + std::to_string(u + 1) + " is open!");
        }
    }
}

void EndGamePanel::Celebrate(const std::string& line, const std::string& toast) {
    if (headline)
        headline->text = line;
    else
        Toast::Post(toast);
}

void EndGamePanel::FncShowAdAfter() {
    int level = LevelController::GetCurrentLevel(LevelController::GetCurrentWorld());
    if (level % 2 != 0) return;
    StartRoutine(ShowAdLater());
}

Routine EndGamePanel::ShowAdLater() {
    co_await Wait(AD_AFTER_RESULT);
    // The manager appears shortly after start-up; before that there is nothing to show.
    if (AdManager::_Instance) AdManager::_Instance->ShowInterstitial();
}

void EndGamePanel::PlaySound(int /*i*/) {}
