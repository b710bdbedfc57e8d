#include "scenes/GameTemplates.h"

#include <algorithm>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "game/Brick.h"
#include "game/BrickPart.h"
#include "scenes/GameArt.h"

namespace GameTemplates {
namespace {

constexpr float CELL = float(Brick::BRICK_SIZE);
constexpr float BORDER = float(Brick::BORDER_SIZE);
// How long the clearing burst plays, in seconds of game time.
constexpr float BURST_TIME = 0.42f;

// An object whose pivot and anchors sit at its bottom-left corner, as the board expects.
GameObject* Corner(const std::string& name, GameObject* parent, Vector2 size) {
    GameObject* o = GameObject::Create(name, parent);
    o->transform.SetAnchor({0, 0});
    o->transform.sizeDelta = size;
    return o;
}

Image* AddImage(GameObject* o, std::shared_ptr<Sprite> sprite, Color color) {
    auto* image = o->AddComponent<Image>();
    image->sprite = std::move(sprite);
    image->color = color;
    image->raycastTarget = false;
    return image;
}

// Plays the clearing burst: the cell shrinks and fades while a flash of light grows over it,
// then the whole effect removes itself.
class CellBurst : public Behaviour {
public:
    Image* cell = nullptr;
    Image* flash = nullptr;

    void OnActivate() override { StartRoutine(Play()); }

private:
    Routine Play() {
        float t = 0;
        while (t < BURST_TIME) {
            float k = std::min(1.f, t / BURST_TIME);
            float ease = Tween::Evaluate(Tween::Ease::OutQuad, k);
            if (cell) {
                float s = 1.f - 0.55f * ease;
                cell->gameObject->transform.localScale = {s, s, 1};
                cell->color = cell->color.WithAlpha(1.f - ease);
            }
            if (flash) {
                float s = 0.6f + 1.3f * ease;
                flash->gameObject->transform.localScale = {s, s, 1};
                flash->color = flash->color.WithAlpha(k < 0.25f ? 1.f : 1.f - (k - 0.25f) / 0.75f);
            }
            co_await NextFrame();
            t += Time::deltaTime;
        }
        Destroy(gameObject);
    }
};

std::vector<std::shared_ptr<Sprite>> CellSprites(bool ghost) {
    std::vector<std::shared_ptr<Sprite>> sprites;
    for (int i = 0; i < GameArt::NUM_CELL_SPRITES; ++i) sprites.push_back(GameArt::Cell(i));
    // The ghost's cells use the ghost picture where ordinary pieces keep the white highlight.
    if (ghost) sprites[Brick::HIGHLIGHT_SPRITE] = GameArt::GhostCell();
    return sprites;
}

GameObject* Strip(int side, GameObject* parent) {
    bool across = side == 0 || side == 2;  // top and bottom strips run along the cell's width
    GameObject* o = Corner("Border", parent, across ? Vector2{CELL, BORDER} : Vector2{BORDER, CELL});
    AddImage(o, nullptr, GameArt::OutlineColor());
    return o;
}

GameObject* Patch(const char* name, GameObject* parent) {
    GameObject* o = Corner(name, parent, {BORDER, BORDER});
    AddImage(o, nullptr, GameArt::OutlineColor());
    return o;
}

// Fills in everything a piece takes from its template or scene object.
void Equip(Brick* brick, GameObject* root, bool ghost) {
    brick->sprites = CellSprites(ghost);
    brick->partTemplate = CellTemplate;
    brick->destroyPartTemplate = BurstTemplate;
    for (int i = 0; i < 4; ++i) brick->borderTemplates[size_t(i)] = [i](GameObject* p) { return Strip(i, p); };
    for (int i = 0; i < 8; ++i)
        brick->cornerTemplates[size_t(i)] = [i](GameObject* p) { return Patch(i < 4 ? "InnerCorner" : "OuterCorner", p); };
    // Cells first, the outline over them.
    brick->partRegion = Corner("Parts", root, {0, 0});
    brick->frameRegion = Corner("Frame", root, {0, 0});
}

}  // namespace

GameObject* CellTemplate(GameObject* parent) {
    GameObject* o = Corner("Cell", parent, {CELL, CELL});
    auto* part = o->AddComponent<BrickPart>();
    part->image = AddImage(o, nullptr, Color::White());
    // The decoration over an ordinary cell; the cell picture carries its own sheen, so it is a
    // plain marker that ghost and layout cells hide.
    GameObject* frame = Corner("Frame", o, {CELL, CELL});
    part->frame = frame;
    return o;
}

GameObject* BurstTemplate(GameObject* parent) {
    GameObject* o = Corner("Burst", parent, {CELL, CELL});
    auto* burst = o->AddComponent<CellBurst>();
    // The first image under the effect takes the cleared piece's picture.
    GameObject* cell = GameObject::Create("CellPicture", o);
    cell->transform.sizeDelta = {CELL, CELL};
    burst->cell = AddImage(cell, nullptr, Color::White());
    GameObject* flash = GameObject::Create("Flash", o);
    flash->transform.sizeDelta = {CELL * 1.8f, CELL * 1.8f};
    burst->flash = AddImage(flash, GameArt::Burst(), Color::White());
    return o;
}

GameObject* BrickTemplate(GameObject* parent) {
    GameObject* o = Corner("Brick", parent, {0, 0});
    auto* brick = o->AddComponent<Brick>();
    Equip(brick, o, false);
    brick->movable = true;
    return o;
}

Brick* MakeScenePiece(const std::string& name, GameObject* parent, float scale, bool ghost) {
    GameObject* o = GameObject::Create(name, parent);
    o->transform.anchorMin = o->transform.anchorMax = {0.5f, 0.5f};
    o->transform.pivot = {0, 0};
    o->transform.sizeDelta = {0, 0};
    o->transform.localScale = {scale, scale, 1};
    auto* brick = o->AddComponent<Brick>();
    Equip(brick, o, ghost);
    brick->movable = false;
    return brick;
}

std::shared_ptr<const AnimatorController> StarController() {
    static std::shared_ptr<const AnimatorController> controller = [] {
        auto c = std::make_shared<AnimatorController>();
        c->name = "Star";
        auto fillScale = [](GameObject* star, float s) {
            if (GameObject* fill = star->FindChild("Fill")) fill->transform.localScale = {s, s, 1};
        };
        c->states.push_back({"idle", 0, false, [fillScale](GameObject* o, float) { fillScale(o, 0); }});
        c->states.push_back({"show", 0.45f, false, [fillScale](GameObject* o, float t) {
                                 fillScale(o, Tween::Evaluate(Tween::Ease::OutBack, t));
                             }});
        c->states.push_back({"shown", 0, false, [fillScale](GameObject* o, float) { fillScale(o, 1); }});
        c->transitions.push_back({"*", "show", "show", "", true, false});
        c->transitions.push_back({"show", "shown", "", "", true, true});
        c->defaultState = "idle";
        return c;
    }();
    return controller;
}

}  // namespace GameTemplates
