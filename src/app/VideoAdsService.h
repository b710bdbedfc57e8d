#pragma once

#include <functional>
#include <string>

// The video-ads provider the advertising manager drives: full-screen videos on its default
// placement and rewarded videos on named placements, with the outcome of each rewarded one.
class VideoAdsService {
public:
    // How a rewarded video ended.
    enum class ShowResult { Failed, Skipped, Finished };
    using ResultCallback = std::function<void(ShowResult)>;

    virtual ~VideoAdsService() = default;
    // Starts (or starts again) the service for a game identifier.
    virtual void Initialize(const std::string& gameId, bool testMode) = 0;
    // Whether the default placement (or a named one) has an ad ready to show.
    virtual bool IsReady() const = 0;
    virtual bool IsReady(const std::string& placementId) const = 0;
    // Shows the default placement.
    virtual void Show() = 0;
    // Shows a placement and reports how it ended.
    virtual void Show(const std::string& placementId, ResultCallback onResult) = 0;
};
