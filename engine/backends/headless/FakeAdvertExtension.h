#pragma once
// A scriptable advert extension for tests: a test says whether the device is supported and
// which videos are ready, sends notices, and reads back what the game asked for.
#include <string>
#include <vector>

#include "engine/services/Adverts.h"

namespace eng {

class FakeAdvertExtension : public AdvertExtension {
public:
    bool supported = true;
    bool interstitialReady = false;
    bool rewardReady = false;
    // A shown video is used up, as a real one is: the next is ready only when a test says so.
    std::vector<std::string> calls;  // "setGameId <id>", "showInterstitial", "showRewardVideo"
    std::string gameId;
    int interstitialsShown = 0, rewardVideosShown = 0;

    bool isSupported() const override { return supported; }
    void setGameId(const std::string& id) override {
        gameId = id;
        calls.push_back("setGameId " + id);
    }
    void setListener(Listener listener) override { listener_ = std::move(listener); }
    bool hasListener() const { return bool(listener_); }
    bool isInterstitialReady() const override { return interstitialReady; }
    void showInterstitial() override {
        calls.push_back("showInterstitial");
        ++interstitialsShown;
        interstitialReady = false;
    }
    bool isRewardVideoReady() const override { return rewardReady; }
    void showRewardVideo() override {
        calls.push_back("showRewardVideo");
        ++rewardVideosShown;
        rewardReady = false;
    }
    // Sends a notice as the service would, on the frame thread.
    void notify(Notice n, const std::string& detail = {}) {
        if (listener_) listener_(n, detail);
    }

private:
    Listener listener_;
};

}  // namespace eng
