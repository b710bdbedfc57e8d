/*
 * Runs the base click, then loads the configured scene through CUtils.
 */
#include "ui/ButtonPlay.h"

#include "app/CUtils.h"

void ButtonPlay::OnButtonClick() {
    MyButton::OnButtonClick();
    CUtils::LoadScene(gotoIndex, useScreenFader);
}
