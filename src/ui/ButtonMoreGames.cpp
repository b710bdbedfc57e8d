#include "ui/ButtonMoreGames.h"

#include "engine/Platform.h"

void ButtonMoreGames::OnButtonClick() {
    MyButton::OnButtonClick();
    // Links go to the platform's own URL call as they are, never through a shell.
    Platform::OpenUrl(IsRateUs ? RateUsUrl : MoreGamesUrl);
    if (IsPrivacy) {
        Platform::Log("hello");
        Platform::OpenUrl(PrivacyPolicy);
    }
}
