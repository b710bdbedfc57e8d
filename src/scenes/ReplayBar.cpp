/*
 * Builds the replay controls under the canvas and wires them both ways to one ReplayPlayer. Build
 * stores the caption, progress fill, pause icon, sprites and speed faces in the player, which can
 * then change them without searching the tree. In return, the button callbacks call the player's
 * TogglePause, SetSpeed and Leave. The finished bar is handed over inactive.
 */
#include "scenes/ReplayBar.h"

#include <string>

#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Text.h"
#include "progress/ReplayPlayer.h"
#include "scenes/GameArt.h"
#include "scenes/MenuKit.h"

namespace {
// The band under the playing screen, as the game's controls use it.
constexpr float BAR_W = 720, BAR_H = 290;
constexpr float BUTTON = 110, GAP = 14;
}  // namespace

GameObject* ReplayBar::Build(ReplayPlayer& player, GameObject* canvas) {
    using MenuKit::Label;
    using MenuKit::Node;
    using MenuKit::Picture;
    GameObject* bar = Node("replayBar", canvas, {0.5f, 0}, {0, BAR_H / 2}, {BAR_W, BAR_H});
    bar->transform.pivot = {0.5f, 0.5f};
    GameObject* strip = Node("Strip", bar, {0.5f, 1}, {0, -10}, {BAR_W - 24, 96});
    Picture(strip, GameArt::Panel(0), Color::White(), true);
    player.statusText = Label(strip, "replayStatus", "REPLAY", 22, MenuKit::GOLD, {0.5f, 1}, {0, -12}, {BAR_W - 56, 34});
    GameObject* track = Node("Track", strip, {0.5f, 0}, {0, 16}, {BAR_W - 80, 14});
    Picture(track, GameArt::White(), Color(0, 0, 0, 0.45f));
    player.progressFill = Picture(MenuKit::Fill("replayProgress", track), GameArt::White(), MenuKit::GOLD);
    player.progressFill->type = Image::Type::FilledHorizontal;
    player.progressFill->fillAmount = 0;

    // The callbacks keep this raw pointer, so the player must outlive the buttons.
    ReplayPlayer* p = &player;
    float y = -20;
    // Centre of the first of five buttons in a centred row: the row is 5 * 110 + 4 * 14 = 606
    // wide, so x0 = -303 + 55 = -248, and the others follow at -124, 0, 124 and 248.
    float x0 = -(5 * BUTTON + 4 * GAP) / 2 + BUTTON / 2;
    Button* pause = MenuKit::IconButton(bar, "replayPauseBtn", GameArt::Face::Neutral, "pause", {0.5f, 0.5f}, {x0, y}, {BUTTON, BUTTON},
                                        [p] { p->TogglePause(); });
    player.pauseIcon = pause->gameObject->FindChild("Icon")->GetComponent<Image>();
    player.pauseSprite = GameArt::Icon("pause");
    player.playSprite = GameArt::Icon("play");
    player.faceOn = GameArt::ButtonFace(GameArt::Face::Warm);
    player.faceOff = GameArt::ButtonFace(GameArt::Face::Cool);
    for (int i = 0; i < 3; ++i) {
        int speed = ReplayPlayer::SPEEDS[i];
        std::string name = "speed" + std::to_string(speed) + "Btn";
        Button* b = MenuKit::FaceButton(bar, name, GameArt::Face::Cool, {0.5f, 0.5f}, {x0 + float(i + 1) * (BUTTON + GAP), y},
                                        {BUTTON, BUTTON}, [p, speed] { p->SetSpeed(speed); });
        Label(b->gameObject, "Caption", std::to_string(speed) + "x", 34, MenuKit::VALUE, {0.5f, 0.5f}, {0, 3},
              {BUTTON, BUTTON});
        // Appended in SPEEDS order, so on a list that starts empty, speedFaces[i] is the face for
        // SPEEDS[i].
        player.speedFaces.push_back(b->gameObject->GetComponent<Image>());
    }
    MenuKit::IconButton(bar, "replayLeaveBtn", GameArt::Face::Cool, "home", {0.5f, 0.5f}, {x0 + 4 * (BUTTON + GAP), y}, {BUTTON, BUTTON},
                        [p] { p->Leave(); });
    bar->SetActive(false);
    player.bar = bar;
    return bar;
}
