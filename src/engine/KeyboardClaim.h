#pragma once

#include "engine/Behaviour.h"

// Marks a part of a scene that reads keys itself. While an object with a claim is active, the
// keyboard focus of the menus leaves the claimed keys to the scene: all of them (the controls of a
// running game), or only the arrows and Space (a game screen whose pieces answer those keys even
// while its menus show; Tab and Enter then still move and press the focus).
class KeyboardClaim : public Behaviour {
public:
    // Ordered from narrowest to widest; `None` is what Active() says when nothing claims a key.
    enum class Scope { None, ArrowsAndSpace, Everything };
    Scope scope = Scope::Everything;

    void OnCreate() override;
    void OnDestroy() override;
    ~KeyboardClaim() override;

    // The widest scope of the claims active now.
    static Scope Active();
};
