#pragma once

// The rewarded-video handle of an ads provider. The game keeps it but shows rewarded videos
// through the video-ads service.
class AdRewardedVideo {
public:
    virtual ~AdRewardedVideo() = default;
    virtual bool IsLoaded() const = 0;
};
