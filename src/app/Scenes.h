#pragma once

// The game's three scenes by build index: what every scene change passes to CUtils::LoadScene, and
// where the scene setup registers each scene's builder.
struct Scenes {
    static constexpr int HOME = 0;
    static constexpr int SELECT_LEVEL = 1;
    static constexpr int GAME = 2;
};
