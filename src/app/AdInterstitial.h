#pragma once

// A full-screen ad of an ads provider. It is loaded with a request, reports when it has loaded,
// and is shown once; after showing it must be loaded again.
class AdInterstitial {
public:
    virtual ~AdInterstitial() = default;
    virtual void Load() = 0;
    virtual bool IsLoaded() const = 0;
    virtual void Show() = 0;
};
