#pragma once

class GameObject;
class ReplayPlayer;

// The bar of a replay being watched, in place of the game's controls under the playing screen:
// a caption that says it is a replay (its speed, its score and date, then how it ended), a bar
// of the frames played, pause or play, 1x, 2x and 4x, and the way out.
namespace ReplayBar {

GameObject* Build(ReplayPlayer& player, GameObject* canvas);

}  // namespace ReplayBar
