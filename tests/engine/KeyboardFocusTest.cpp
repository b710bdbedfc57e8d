#include <algorithm>
#include <map>

#include "EngineFixture.h"
#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/DrawList.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Input.h"
#include "engine/KeyboardClaim.h"
#include "engine/KeyboardFocus.h"
#include "engine/SceneRenderer.h"
#include "engine/Toggle.h"

namespace {

struct Counts {
    int clicks = 0, presses = 0, releases = 0;
};

class KeyboardFocusTest : public EngineFixture {
protected:
    GameObject* MakeCanvas(int order = 0) {
        auto* root = GameObject::Create(order ? "Dialog" : "Canvas");
        root->transform.Stretch();
        root->AddComponent<Canvas>()->sortingOrder = order;
        return root;
    }
    Button* MakeButton(GameObject* parent, const std::string& name, Vector2 at, Vector2 size = {160, 100}) {
        auto* o = GameObject::Create(name, parent);
        o->transform.SetSize(size);
        o->transform.SetLocalPosition(at);
        o->AddComponent<Image>();
        auto* b = o->AddComponent<Button>();
        b->onClick.Add([this, name] { ++counts[name].clicks; });
        b->onPress.Add([this, name] { ++counts[name].presses; });
        b->onRelease.Add([this, name] { ++counts[name].releases; });
        return b;
    }
    // A key goes down (or up) before a frame, as a backend delivers it.
    void Key(KeyCode key, bool down) {
        Input::KeyEvent(key, down);
        Frames(1);
        Input::BeginFrame();
    }
    void Tap(KeyCode key) {
        Key(key, true);
        Key(key, false);
    }
    std::string FocusName() {
        GameObject* o = KeyboardFocus::Focused();
        return o ? o->name : "";
    }
    std::vector<std::string> Names(const std::vector<GameObject*>& objects) {
        std::vector<std::string> names;
        for (auto* o : objects) names.push_back(o->name);
        return names;
    }
    int RingFills() {
        DrawList list;
        SceneRenderer::Build(list);
        // The ring is drawn in eight parts of its rounded picture (the middle stays clear).
        return int(std::count_if(list.commands.begin(), list.commands.end(), [](const DrawCommand& c) {
            return c.kind == DrawCommand::Kind::Sprite && c.texture && c.texture->Name().rfind("focusRing", 0) == 0;
        }));
    }
    std::map<std::string, Counts> counts;
};

// A menu of two rows of two, a wide button under them, and three buttons nobody can use.
class MenuTest : public KeyboardFocusTest {
protected:
    void SetUp() override {
        KeyboardFocusTest::SetUp();
        canvas = MakeCanvas();
        MakeButton(canvas, "b", {100, 300});
        MakeButton(canvas, "a", {-100, 310});  // a little higher, still the same row
        MakeButton(canvas, "c", {-100, 150});
        MakeButton(canvas, "d", {100, 150});
        MakeButton(canvas, "wide", {0, -50}, {400, 100});
        MakeButton(canvas, "hidden", {0, -200})->gameObject->SetActive(false);
        MakeButton(canvas, "off", {0, -350})->interactable = false;
        MakeButton(canvas, "covered", {0, -500});
        auto* cover = GameObject::Create("cover", canvas);
        cover->transform.SetSize({300, 200});
        cover->transform.SetLocalPosition({0, -500});
        cover->AddComponent<Image>();
        MakeButton(canvas, "offscreen", {2000, 0});
        Frames(1);
    }
    GameObject* canvas = nullptr;
};

TEST_F(MenuTest, TargetsAreTheUsableControlsInReadingOrder) {
    EXPECT_EQ(Names(KeyboardFocus::Targets()), (std::vector<std::string>{"a", "b", "c", "d", "wide"}));
}

TEST_F(MenuTest, TheFirstKeyShowsTheRingThenKeysMoveIt) {
    EXPECT_FALSE(KeyboardFocus::Visible());
    int plain = RingFills();
    Tap(KeyCode::Down);
    EXPECT_TRUE(KeyboardFocus::Visible());
    EXPECT_EQ(FocusName(), "a");
    EXPECT_EQ(RingFills(), plain + 8);

    struct Step {
        KeyCode key;
        bool shift;
        const char* then;
    };
    const Step steps[] = {
        {KeyCode::Right, false, "b"},
        {KeyCode::Down, false, "d"},
        {KeyCode::Left, false, "c"},
        {KeyCode::Down, false, "wide"},
        {KeyCode::Up, false, "c"},
        {KeyCode::Tab, false, "d"},
        {KeyCode::Tab, false, "wide"},
        {KeyCode::Tab, false, "a"},  // Tab wraps round
        {KeyCode::Tab, true, "wide"},
        {KeyCode::Up, false, "c"},
        {KeyCode::Up, false, "a"},
        // Nothing lies that way: the arrow falls back on reading order.
        {KeyCode::Left, false, "wide"},
        {KeyCode::Right, false, "d"},
        {KeyCode::Right, false, "wide"},
    };
    for (const Step& s : steps) {
        if (s.shift) Input::KeyEvent(KeyCode::LeftShift, true);
        Tap(s.key);
        if (s.shift) Key(KeyCode::LeftShift, false);
        EXPECT_EQ(FocusName(), s.then) << "after " << Input::KeyName(s.key);
    }
    EXPECT_EQ(counts["a"].clicks + counts["b"].clicks + counts["wide"].clicks, 0);
}

TEST_F(MenuTest, EnterAndSpacePressTheFocusedButtonAsAFingerWould) {
    Tap(KeyCode::Tab);
    Tap(KeyCode::Return);  // down and up in separate frames
    EXPECT_EQ(counts["a"].presses, 1);
    EXPECT_EQ(counts["a"].clicks, 1);
    EXPECT_EQ(counts["a"].releases, 1);

    Tap(KeyCode::Tab);
    Key(KeyCode::Space, true);
    Frames(5);
    EXPECT_TRUE(KeyboardFocus::Focused()->GetComponent<Button>()->IsPressed()) << "held while the key is";
    EXPECT_EQ(counts["b"].clicks, 0);
    Key(KeyCode::Space, false);
    EXPECT_EQ(counts["b"].clicks, 1);

    // A quick tap inside one frame is a whole click.
    Input::KeyEvent(KeyCode::Return, true);
    Input::KeyEvent(KeyCode::Return, false);
    Frames(1);
    Input::BeginFrame();
    EXPECT_EQ(counts["b"].clicks, 2);
    EXPECT_EQ(counts["b"].releases, 2);
}

// Around a rounded face the ring rounds with it: its outer corner is the face's rounding plus the
// ring's distance from the face, so the band keeps one width all round.
TEST_F(MenuTest, TheRingsCornersFollowTheFocusedFacesRounding) {
    for (float radius : {12.f, 30.f}) {
        SCOPED_TRACE(radius);
        auto face = Sprite::Whole(std::make_shared<Texture>("face", 80, 80));
        for (float& b : face->border) b = 32;
        face->cornerRadius = radius;
        GameObject* a = canvas->FindChild("a");
        auto* image = a->GetComponent<Image>();
        image->sprite = face;
        image->type = Image::Type::Sliced;
        Tap(KeyCode::Down);
        ASSERT_EQ(FocusName(), "a");
        DrawList list;
        SceneRenderer::Build(list);
        auto corner = std::find_if(list.commands.begin(), list.commands.end(), [](const DrawCommand& c) {
            return c.kind == DrawCommand::Kind::Sprite && c.texture && c.texture->Name().rfind("focusRing", 0) == 0;
        });
        ASSERT_NE(corner, list.commands.end());
        const Rect faceRect = SceneRenderer::ScreenRect(a);
        const float onScreen = radius * SceneRenderer::ScaleFor(a);
        const float distance = faceRect.x - corner->dest.x;  // from the face to the ring's outside
        EXPECT_GT(distance, 0);
        EXPECT_NEAR(corner->dest.w, onScreen + distance, 1) << "the top-left corner part";
        EXPECT_NEAR(corner->dest.h, onScreen + distance, 1);
        Input::Pointer({1, PointerEvent::Phase::Down, {1, 1}});  // hides the ring for the next round
        Input::Pointer({1, PointerEvent::Phase::Up, {1, 1}});
        Frames(1);
        Input::BeginFrame();
    }
}

TEST_F(MenuTest, APointerPressHidesTheRing) {
    Tap(KeyCode::Tab);
    Input::Pointer({0, PointerEvent::Phase::Down, {5, 5}});
    Input::Pointer({0, PointerEvent::Phase::Up, {5, 5}});
    Frames(1);
    EXPECT_FALSE(KeyboardFocus::Visible());
    // The next key shows it again where it was.
    Input::BeginFrame();
    Tap(KeyCode::Tab);
    EXPECT_EQ(FocusName(), "a");
}

// A screen or a dialog whose main answer is marked starts the ring there, not at the top left.
TEST_F(MenuTest, TheRingStartsOnTheMainAnswer) {
    SceneManager::Find("d")->GetComponent<Button>()->primary = true;
    Tap(KeyCode::Tab);
    EXPECT_EQ(FocusName(), "d");
    GameObject* dialog = MakeCanvas(10);
    dialog->AddComponent<Image>();
    MakeButton(dialog, "no", {-100, 0});
    MakeButton(dialog, "yes", {100, 0})->primary = true;
    Frames(1);
    EXPECT_EQ(FocusName(), "yes");
}

// Enter or Space as the first key presses the main answer the ring starts on (a default button);
// with no main answer the first key only shows the ring.
TEST_F(MenuTest, TheFirstEnterPressesTheMainAnswerOnly) {
    Tap(KeyCode::Return);
    EXPECT_EQ(FocusName(), "a");
    EXPECT_EQ(counts["a"].clicks, 0) << "no main answer: the first key only shows the ring";

    KeyboardFocus::Reset();
    SceneManager::Find("d")->GetComponent<Button>()->primary = true;
    Tap(KeyCode::Return);
    EXPECT_EQ(FocusName(), "d");
    EXPECT_EQ(counts["d"].clicks, 1);
    Tap(KeyCode::Right);
    EXPECT_EQ(counts["d"].clicks + counts["wide"].clicks, 1) << "arrows only move";
}

TEST_F(MenuTest, ADialogTakesTheFocusAndGivesItBackWhenItCloses) {
    Tap(KeyCode::Tab);
    Tap(KeyCode::Tab);
    ASSERT_EQ(FocusName(), "b");
    GameObject* dialog = MakeCanvas(10);
    dialog->AddComponent<Image>();  // the cover that keeps fingers off the menu
    MakeButton(dialog, "yes", {-100, 0});
    auto* toggle = GameObject::Create("switch", dialog);
    toggle->transform.SetSize({100, 100});
    toggle->transform.SetLocalPosition({100, 0});
    toggle->AddComponent<Image>();
    auto* sw = toggle->AddComponent<Toggle>();
    Frames(1);
    EXPECT_EQ(Names(KeyboardFocus::Targets()), (std::vector<std::string>{"yes", "switch"}));
    EXPECT_EQ(FocusName(), "yes");
    Tap(KeyCode::Right);
    Tap(KeyCode::Return);
    EXPECT_TRUE(sw->IsOn());
    EXPECT_EQ(counts["b"].clicks, 0);

    Destroy(dialog);
    Frames(2);
    EXPECT_EQ(FocusName(), "b");
}

TEST_F(MenuTest, ClaimsLeaveTheirKeysToTheScene) {
    auto* claim = GameObject::Create("controls")->AddComponent<KeyboardClaim>();
    Frames(1);
    int plain = RingFills();
    Tap(KeyCode::Tab);
    Tap(KeyCode::Return);
    EXPECT_FALSE(KeyboardFocus::Visible());
    EXPECT_EQ(RingFills(), plain);
    EXPECT_EQ(counts["a"].clicks, 0);
    EXPECT_FALSE(KeyboardFocus::DrivesMenus());

    // A game screen keeps the arrows and Space; Tab and Enter still work its menus.
    claim->scope = KeyboardClaim::Scope::ArrowsAndSpace;
    Tap(KeyCode::Down);
    Tap(KeyCode::Space);
    EXPECT_FALSE(KeyboardFocus::Visible());
    Tap(KeyCode::Tab);
    Tap(KeyCode::Tab);
    EXPECT_EQ(FocusName(), "b");
    Tap(KeyCode::Right);
    Tap(KeyCode::Space);
    EXPECT_EQ(FocusName(), "b");
    EXPECT_EQ(counts["b"].clicks, 0);
    Tap(KeyCode::Return);
    EXPECT_EQ(counts["b"].clicks, 1);
    EXPECT_TRUE(KeyboardFocus::DrivesMenus());
    EXPECT_FALSE(KeyboardFocus::ArrowsMove());

    Destroy(claim->gameObject);
    Frames(1);
    EXPECT_TRUE(KeyboardFocus::ArrowsMove());
}

TEST_F(KeyboardFocusTest, KeysPassThroughWhenThereIsNothingToFocus) {
    MakeCanvas();
    Frames(1);
    Input::KeyEvent(KeyCode::Space, true);
    Frames(1);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));
    EXPECT_FALSE(KeyboardFocus::Visible());
    EXPECT_FALSE(KeyboardFocus::DrivesMenus());
}

}  // namespace
