#pragma once

class PrivacyHandler;

// The privacy notice of the home scene.
class PrivacyTemplates {
public:
    // Over the home screen, under the dialogs (900).
    static constexpr int SORTING_ORDER = 850;

    // Adds the notice and its handler to the scene being built, as a root of its own; the notice
    // shows only on the first launch. Call it from the home scene's builder.
    static PrivacyHandler* Install();
};
