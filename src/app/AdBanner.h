#pragma once

// A banner of an ads provider: loaded with a request, then shown; destroying it takes it off
// the screen.
class AdBanner {
public:
    // Where a banner sits on the screen.
    enum class Position { Bottom, TopLeft };

    virtual ~AdBanner() = default;
    // Asks the provider for the banner's content with a new request.
    virtual void Load() = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual bool IsShowing() const = 0;
};
