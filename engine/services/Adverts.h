#pragma once
// The video advert extension: interstitial and reward videos from an advert service, where the
// device has one. The game only asks; it never waits for a video, and nothing it does depends
// on one being shown. Notices (a video loaded, a failure, a finished video) arrive on the frame
// thread through the listener.
//
// Desktop builds have no advert service: the stand-in of the service hub answers that the
// device is not supported and that no video is ever ready. Tests script a fake
// (engine/backends/headless/FakeAdvertExtension.h).
#include <functional>
#include <string>

namespace eng {

class AdvertExtension {
public:
    enum class Notice { VideoLoaded, ServiceError, BannerError, VideoStateChanged, VideoCompleted };
    using Listener = std::function<void(Notice, const std::string& detail)>;

    virtual ~AdvertExtension() = default;
    virtual bool isSupported() const = 0;
    // The advert service's identifier of this game.
    virtual void setGameId(const std::string& id) = 0;
    // One listener; an empty one stops the notices.
    virtual void setListener(Listener listener) = 0;
    virtual bool isInterstitialReady() const = 0;
    // Starts the video over the game and returns at once.
    virtual void showInterstitial() = 0;
    virtual bool isRewardVideoReady() const = 0;
    virtual void showRewardVideo() = 0;
};

// No advert service on this device: nothing is ever ready, nothing is shown.
class UnsupportedAdverts : public AdvertExtension {
public:
    bool isSupported() const override { return false; }
    void setGameId(const std::string&) override {}
    void setListener(Listener) override {}
    bool isInterstitialReady() const override { return false; }
    void showInterstitial() override {}
    bool isRewardVideoReady() const override { return false; }
    void showRewardVideo() override {}
};

}  // namespace eng
