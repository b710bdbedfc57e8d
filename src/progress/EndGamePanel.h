#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Routine.h"
#include "engine/Texture.h"

class Animator;
class GameObject;
class Image;
class Text;

// The result panel that closes every game: score, lines and time, the best classic results or
// the stars of a challenge level, and the buttons to go on. Filling it records the outcome: a new
// classic best, and for a completed level the next level's unlock, the stars and a world unlock.
class EndGamePanel : public Behaviour {
public:
    // Seconds between one star's appearance and the next.
    static constexpr float STAR_STEP = 0.4f;
    // The interstitial asked for after a level waits this long, so the result (the stars one
    // after another, the records) has been presented before the ad's notice comes over it.
    static constexpr float AD_AFTER_RESULT = 3 * STAR_STEP + 1.2f;

    Image* diffImg = nullptr;
    Text* scoreTxt = nullptr;
    Text* lineTxt = nullptr;
    Text* highScoreTxt = nullptr;
    Text* highLineTxt = nullptr;
    Text* timerTxt = nullptr;
    Text* timeTypeTxt = nullptr;
    // Our addition: the line under the title that celebrates a new best score or an opened world
    // (a toast says it when the panel has no such line).
    Text* headline = nullptr;
    // What this result celebrates, for the card to make much of it.
    enum class Celebration { None, NewBest, OpenedWorld };
    Celebration celebration = Celebration::None;
    // The best-result texts (classic only) and the stars (challenge only).
    GameObject* highScoreObj = nullptr;
    GameObject* starObjs = nullptr;
    GameObject* replayBtn = nullptr;
    GameObject* nextBtn = nullptr;
    GameObject* leaderboardBtn = nullptr;
    GameObject* replaySmallBtn = nullptr;
    GameObject* fbBtn = nullptr;
    Image* status = nullptr;
    // The block of result texts, moved up in classic mode and down otherwise.
    GameObject* infor = nullptr;
    std::shared_ptr<Sprite> gameoverSprite;
    std::shared_ptr<Sprite> completeSprite;
    // One animator per star, each with a trigger "show".
    std::vector<Animator*> stars;
    GameObject* _pnlComplete = nullptr;
    GameObject* _pnlFailed = nullptr;
    GameObject* _pnlPaused = nullptr;

    // Fills the panel and records the outcome of the game.
    void UpdateInfo(int diffVal, int scoreVal, int lineVal, int time, bool isClassic, bool complete,
                    int continueCount);
    // Shows the first `num` stars one after another.
    Routine UpdateStars(int num);
    // Opens the next world when the star total reaches its threshold.
    void UpdateUnlockWorld();
    // Asks for an interstitial after even-numbered levels, once the result has been presented.
    void FncShowAdAfter();
    // Kept for the star animations' sound hook; it plays nothing.
    void PlaySound(int i);

    // Stars a completed level earns after a number of continues.
    static int StarsFor(int continueCount);

private:
    // Says a new best or an opened world on the headline, or in a toast without one.
    void Celebrate(const std::string& line, const std::string& toast);
    Routine ShowAdLater();
};
