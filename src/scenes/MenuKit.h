#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/Math.h"
#include "engine/Text.h"
#include "engine/Texture.h"
#include "scenes/GameArt.h"

class Button;
class GameObject;
class Image;

// The building blocks the two menu screens share, as a scene editor's prefabs would be: the
// fitted canvas with its tiled background and covers, pictures, texts and buttons in the game's
// look. Sizes and positions are in design pixels.
namespace MenuKit {

// Colours of the menus, matched to the game screen.
// The tiles' own ground colour, so the screen past the last tile reads as the same background.
constexpr Color BACKGROUND = Color::Hex(0x121A3F);
constexpr Color CAPTION = Color::Hex(0x8FA6E8);
constexpr Color VALUE = Color::Hex(0xFFFFFF);
constexpr Color GOLD = Color::Hex(0xFFD23A);
constexpr Color SHADOW = Color(0.02f, 0.03f, 0.1f, 0.85f);
constexpr Color DIM = Color(0.02f, 0.03f, 0.09f, 0.78f);

// A kind of text of the game's screens: its size and colour, centred and bold unless it says.
struct TextStyle {
    int size;
    Color color;
    Text::Align align = Text::Align::Center;
    bool bold = true;
};
// The caption over a number or a box (SCORE, HOLD, GOAL), the number under it, and the smaller
// captions of the result panel.
constexpr TextStyle CAPTION_TEXT{20, CAPTION};
constexpr TextStyle NUMBER_TEXT{34, VALUE};
constexpr TextStyle SMALL_CAPTION_TEXT{18, CAPTION};

// The parts every menu scene starts with.
struct Screen {
    // The root canvas, fitted by its UICamera.
    GameObject* canvas;
    // The design area, sized to the fit; menus lay their content out in it.
    GameObject* area;
};
// The fitted canvas, the tiled background over the whole screen, the design area and the covers
// over whatever lies outside it.
Screen MakeScreen(const std::string& canvasName);

// An object anchored and pivoted at a fraction of its parent, placed and sized in design pixels.
GameObject* Node(const std::string& name, GameObject* parent, Vector2 anchor, Vector2 pos, Vector2 size);
// An object filling its parent.
GameObject* Fill(const std::string& name, GameObject* parent);
// A picture that lets presses through; `sliced` keeps a frame's corners at their size.
Image* Picture(GameObject* o, std::shared_ptr<Sprite> sprite, Color color = Color::White(), bool sliced = false);
// A text in the game's font with a dark outline.
Text* Label(GameObject* parent, const std::string& name, const std::string& value, int size, Color color,
            Vector2 anchor, Vector2 pos, Vector2 box, Text::Align align = Text::Align::Center, bool bold = true);
// A text in one of the styles above.
Text* Label(GameObject* parent, const std::string& name, const std::string& value, const TextStyle& style,
            Vector2 anchor, Vector2 pos, Vector2 box);

// A raised button face that clicks `action`. The action plays the
// click itself, as every handler of the game does.
Button* FaceButton(GameObject* parent, const std::string& name, GameArt::Face face, Vector2 anchor, Vector2 pos, Vector2 size,
                   std::function<void()> action);
// A face with one icon in the middle.
Button* IconButton(GameObject* parent, const std::string& name, GameArt::Face face, const std::string& icon, Vector2 anchor,
                   Vector2 pos, Vector2 size, std::function<void()> action);
// A wide face with an icon and a caption.
Button* WideButton(GameObject* parent, const std::string& name, GameArt::Face face, const std::string& icon,
                   const std::string& caption, int fontSize, Vector2 anchor, Vector2 pos, Vector2 size,
                   std::function<void()> action);
// A wide answer of the game's panels: the icon at the left edge and the caption after it, its size
// by the face's height unless `fontSize` is given.
Button* PanelButton(GameObject* parent, const std::string& name, GameArt::Face face, const std::string& icon,
                    const std::string& caption, Vector2 anchor, Vector2 pos, Vector2 size, int fontSize = 0);
// The look every sound and music switch shares, on the screens and in the dialogs alike: on, a
// filled cool face with the white icon; off, a dim neutral face with the slashed icon in grey.
constexpr GameArt::Face SWITCH_ON_FACE = GameArt::Cool;
constexpr GameArt::Face SWITCH_OFF_FACE = GameArt::Neutral;
constexpr Color SWITCH_OFF_TINT = Color(1, 1, 1, 0.5f);
constexpr Color SWITCH_OFF_ICON = Color::Hex(0x8A93A6);
// Keeps `face` and `icon` in the switch look of what `isOn` says (the icon's picture is the
// switch's own).
void FollowSwitch(Image* face, Image* icon, std::function<bool()> isOn);
// Keeps `text` in the words of the input in use: `keys` after a key or the mouse, `touch` after a
// finger (and, before any press, on a touch screen).
void WordsForInput(Text* text, std::string keys, std::string touch);
// Shows `object` only while keys are in use: a key's name means nothing on a touch screen.
void ShownForKeys(GameObject* object);
// Makes `card` pop in each time it comes on screen, as the dialogs do: from a smaller size with a
// small overshoot, fading in, over the dialogs' showing time.
void PopIn(GameObject* card);
// Keeps a step arrow usable only while `usable` says so: at the end of its range it is off and
// looks it (a greyed face and a faint icon), so a player sees there is nothing further that way.
void UsableWhile(Button* button, std::function<bool()> usable);
// The sound and music switches, side by side, ending at `pos` from the top-right corner.
void AudioSwitches(GameObject* parent, Vector2 pos);
// A thin frame of four bars around its parent, outside it by `gap`.
GameObject* Frame(const std::string& name, GameObject* parent, float thickness, float gap, Color color);

}  // namespace MenuKit
