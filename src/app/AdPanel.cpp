/*
 * Counts an ad panel down and redraws its caption, bar and buttons from the remaining time each
 * frame until it runs out. Closing destroys the panel and reports whether the countdown had ended.
 */
#include "app/AdPanel.h"

#include <cmath>
#include <string>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Text.h"
#include "engine/Time.h"

void AdPanel::OnCreate() {
    remaining = countdown;
    Refresh();
}

void AdPanel::OnFrame() {
    if (closed || remaining <= 0) return;
    Engine::StayAwake();  // the countdown on screen goes by the frames' time
    remaining -= Time::unscaledDeltaTime;
    Refresh();
}

void AdPanel::Refresh() {
    const bool over = remaining <= 0;
    if (countdownText) {
        // Rounded up, so 2.4 s left reads 3 and 0 appears only at the end.
        const int seconds = int(std::ceil(std::fmax(0.f, remaining)));
        if (over)
            countdownText->text = rewarded ? "Reward earned!" : "";
        else
            countdownText->text = (rewarded ? "Reward in " : "Close in ") + std::to_string(seconds);
    }
    // With 0.75 s left of 3 the bar is at 0.75; a zero countdown counts as full, avoiding the
    // division.
    if (progress) progress->fillAmount = countdown > 0 ? std::fmin(1.f, std::fmax(0.f, 1 - remaining / countdown)) : 1;
    if (closeButton) closeButton->SetActive(rewarded || over);
    if (closeLabel) closeLabel->text = (rewarded && !over) ? "SKIP" : "CLOSE";
}

void AdPanel::Close() {
    if (closed || (!rewarded && remaining > 0)) return;
    // Set before the callback runs, so a repeated Close returns early.
    closed = true;
    auto done = std::move(onClosed);
    onClosed = nullptr;
    const bool watched = remaining <= 0;
    Destroy(gameObject);
    if (done) done(watched);
}
