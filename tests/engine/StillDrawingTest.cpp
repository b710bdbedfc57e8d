#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/DrawList.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/SceneRenderer.h"
#include "engine/StillDrawing.h"
#include "engine/Texture.h"

namespace {

// A tiled background marked as still, beside a picture that is not, on one canvas.
class StillDrawingTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Engine::SetScreenSize({540, 960});
        tile = std::make_shared<Texture>("tile", 8, 8);
        canvas = GameObject::Create("Canvas");
        canvas->AddComponent<Canvas>();
        canvas->transform.Stretch();
        fade = GameObject::Create("Fade", canvas);
        fade->transform.Stretch();
        group = fade->AddComponent<CanvasGroup>();
        background = GameObject::Create("Background", fade);
        background->transform.SetSize({400, 300});
        background->AddComponent<Image>()->color = Color::Hex(0x121A3F);
        still = background->AddComponent<StillDrawing>();
        for (int i = 0; i < 4; ++i) tiles.push_back(AddTile(i));
        GameObject* other = GameObject::Create("Other", canvas);
        other->transform.SetSize({50, 50});
        other->AddComponent<Image>()->sprite = Sprite::Whole(tile);
        Frames(1);
    }
    GameObject* AddTile(int i) {
        GameObject* o = GameObject::Create("Tile", background);
        o->transform.SetSize({64, 64});
        o->transform.SetLocalPosition({float(i) * 64 - 96, 0});
        o->AddComponent<Image>()->sprite = Sprite::Whole(tile);
        return o;
    }
    // The commands of a frame, walked the usual way with the mark or through every object without it.
    std::vector<DrawCommand> Drawn(bool marked) {
        still->SetComponentEnabled(marked);
        DrawList list;
        SceneRenderer::Build(list);
        still->SetComponentEnabled(true);
        return list.commands;
    }
    std::shared_ptr<Texture> tile;
    GameObject *canvas = nullptr, *fade = nullptr, *background = nullptr;
    CanvasGroup* group = nullptr;
    StillDrawing* still = nullptr;
    std::vector<GameObject*> tiles;
};

// Whatever changes that the mark leaves to the tree, the place or the pictures, the frame that
// follows draws what a walk of every object draws: a tile shown or hidden, made or freed, the
// background moved or resized, the screen resized, a fade above it, a tile's picture painted again.
TEST_F(StillDrawingTest, AFrameAfterAnyChangeTheMarkWatchesDrawsWhatAWalkOfEveryObjectDraws) {
    struct Case {
        std::string name;
        std::function<void()> change;
    };
    const std::vector<Case> cases = {
        {"nothing", [] {}},
        {"a tile hidden", [&] { tiles[1]->SetActive(false); }},
        {"the tile shown again", [&] { tiles[1]->SetActive(true); }},
        {"a tile made", [&] { tiles.push_back(AddTile(4)); }},
        {"a tile freed", [&] { DestroyImmediate(tiles[0]); }},
        {"a tile's picture disabled", [&] { tiles[2]->GetComponent<Image>()->SetComponentEnabled(false); }},
        {"the background moved", [&] { background->transform.anchoredPosition = {30, -20}; }},
        {"the background resized", [&] { background->transform.SetSize({420, 280}); }},
        {"the screen resized", [] { Engine::SetScreenSize({1080, 2520}); }},
        {"faded from above", [&] { group->alpha = 0.5f; }},
        {"the tiles' picture painted again", [&] { tile->Touch(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Drawn(true);  // what the next frame may repeat
        c.change();
        Frames(1);
        const std::vector<DrawCommand> marked = Drawn(true);
        // And the frame after it, drawn from what the mark kept this time.
        const std::vector<DrawCommand> again = Drawn(true);
        const std::vector<DrawCommand> walked = Drawn(false);
        EXPECT_EQ(marked, walked);
        EXPECT_EQ(again, walked);
    }
    // What the mark does not watch is not seen (the colour of a tile): the walk was indeed saved.
    Drawn(true);
    tiles[1]->GetComponent<Image>()->color = Color::Clear();
    const std::vector<DrawCommand> repeated = Drawn(true);
    EXPECT_NE(repeated, Drawn(false));
}

}  // namespace
