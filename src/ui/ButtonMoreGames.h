#pragma once

#include <string>

#include "ui/MyButton.h"

// Opens the maker's pages in the system browser: more games or the rating page, and the privacy
// policy when asked for.
class ButtonMoreGames : public MyButton {
public:
    std::string MoreGamesUrl;
    std::string RateUsUrl;
    std::string PrivacyPolicy;
    bool IsRateUs = false;
    bool IsPrivacy = false;

    void OnButtonClick() override;
};
