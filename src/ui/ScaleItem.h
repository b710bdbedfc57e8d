#pragma once

// How a pager enlarges the page in focus: off by default, pages at `scaleNormal`, the page in
// focus at `scaleTo`, changed over `time` seconds.
struct ScaleItem {
    bool enabled = false;
    float scaleNormal = 1.0f;
    float scaleTo = 1.2f;
    float time = 0.3f;
};
