#pragma once

#include "app/BaseController.h"

// The home scene's controller: the play button goes on with the mode chosen last.
class HomeController : public BaseController {
public:
    static inline HomeController* instance = nullptr;

    void OnCreate() override;
    void OnActivate() override;
    void OnDestroy() override;
    // Classic goes straight to the game at the stored difficulty, challenge to level selection.
    void OnPlayClick();
    // Clicks; the page it once opened is gone.
    void OnFacebookClick();
};
