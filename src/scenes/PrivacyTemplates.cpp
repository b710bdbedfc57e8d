/*
 * Builds a canvas root that carries the handler, with a dimmed full-screen notice under it holding
 * a card of text and an OK button. The back action and the button take the same path: a click
 * sound, then FncButtonOk on the handler. The handler sits on the root and not on the notice, so
 * it stays on an active object while the notice is hidden.
 */
#include "scenes/PrivacyTemplates.h"

#include "app/BackPanel.h"
#include "app/PrivacyHandler.h"
#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Text.h"
#include "scenes/GameArt.h"
#include "scenes/HintArt.h"
#include "scenes/MenuKit.h"
#include "ui/MyButton.h"

namespace {

constexpr Vector2 CARD_SIZE{620, 700};
constexpr const char* MESSAGE =
    "Brickwell keeps your scores, stars and settings on this device only.\n\n"
    "It collects no personal data and sends nothing over the network. "
    "The ads you may see between levels are the game's own, shown offline.";

}  // namespace

PrivacyHandler* PrivacyTemplates::Install() {
    // Filled in by the builder lambda through a reference, so the return below relies on
    // Instantiate having run the builder before it comes back.
    PrivacyHandler* handler = nullptr;
    Instantiate(
        [&handler](GameObject*) {
            GameObject* root = GameObject::Create("Privacy");
            root->transform.Stretch();
            root->AddComponent<Canvas>()->sortingOrder = SORTING_ORDER;
            handler = root->AddComponent<PrivacyHandler>();

            GameObject* notice = MenuKit::Fill("PrivacyPolicy", root);
            notice->AddComponent<Image>()->color = MenuKit::DIM;
            // Escape reads the notice as OK, before anything under it hears the key.
            notice->AddComponent<BackPanel>()->onBack = [h = handler] {
                MyButton::PlayClick();
                h->FncButtonOk();
            };
            notice->SetActive(false);
            handler->PrivacyPolicy = notice;

            GameObject* card = MenuKit::Node("Card", notice, {0.5f, 0.5f}, {0, 0}, CARD_SIZE);
            MenuKit::Picture(card, GameArt::Panel(0), Color::White(), true);
            HintArt::Icon(card, "check", {0.5f, 1}, {0, -80}, 72, MenuKit::GOLD);
            MenuKit::Label(card, "Title", "YOUR PRIVACY", 44, MenuKit::GOLD, {0.5f, 1}, {0, -140}, {560, 64});
            Text* body = MenuKit::Label(card, "Message", MESSAGE, 28, MenuKit::VALUE, {0.5f, 1}, {0, -220},
                                        {540, 300}, Text::Align::Top, false);
            // The message is far longer than one 540-unit line, so the label has to wrap; longer
            // text must still fit its 300 units of height above the button.
            body->wrap = true;
            Button* ok = MenuKit::WideButton(card, "privacyOkBtn", GameArt::Face::Warm, "check", "OK", 36, {0.5f, 0}, {0, 50}, {300, 100},
                                [h = handler] {
                                    MyButton::PlayClick();
                                    h->FncButtonOk();
                                });
            ok->primary = true;
            return root;
        },
        nullptr);
    return handler;
}
