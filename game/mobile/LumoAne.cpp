#include "game/mobile/LumoAne.h"

#include <stdexcept>

#include "dh/BuildSettings.h"
#include "engine/services/Services.h"
#include "engine/services/Trace.h"
#include "game/event/EventBroadcaster.h"
#include "game/event/GlobalEvent.h"
#include "game/mobile/android/NE.h"

namespace game {

namespace {
bool platformIs(const char* name) { return std::string_view(dh::build::kPlatform) == name; }
}  // namespace

LumoAne::LumoAne() {
    if (exists()) throw std::logic_error("LumoAne ins exists already");
}

LumoAne::~LumoAne() {
    if (extension_) extension_->setListener(nullptr);
}

bool LumoAne::isIOS() { return platformIs("IOS"); }
bool LumoAne::isAndroid() { return platformIs("ANDROID"); }
bool LumoAne::isWindows() { return platformIs("DESKTOP"); }

void LumoAne::log(const std::string& message) {
    eng::trace("adverts", message);
    lastMessage_ = message;
}

void LumoAne::initUnityAds(const std::string& androidGameId, const std::string& iosGameId) {
    if (extension_) {
        log("initUnityAds: already started");
        return;
    }
    log("initUnityAds...");
    extension_ = eng::services().adverts;
    setFullScreen();
    setDisplayQuality("best");
    if (isAndroid()) {
        NE::getIns().init();
        log("initAndroid...");
    }
    if (!extension_->isSupported()) {
        log("not support device");
        return;
    }
    log("support device");
    if (isIOS()) {
        extension_->setGameId(iosGameId);
        log("iOSGameID set");
    } else {
        extension_->setGameId(androidGameId);
        log("androidGameID set");
    }
    subscribe();
}

void LumoAne::subscribe() {
    using Notice = eng::AdvertExtension::Notice;
    // The extension lives in the service hub, longer than this object may: the destructor
    // takes the listener back.
    extension_->setListener([this](Notice n, const std::string& detail) {
        switch (n) {
            case Notice::VideoLoaded: log("onAdReceived " + detail); break;
            case Notice::ServiceError:
            case Notice::BannerError: log("onadFail " + detail); break;
            case Notice::VideoStateChanged:
                log("onadFail " + detail);
                log("u3d_onVideoCompleted...");
                break;
            case Notice::VideoCompleted: log("u3d_onVideoCompleted..."); break;
        }
    });
}

void LumoAne::setFullScreen() {
    // The desktop window keeps the stage's own shape; a phone fills its screen and turns with it.
    fillsScreen_ = !isWindows();
    if (fillsScreen_) log("setFullScreen: the stage fills the screen and follows its orientation");
}

void LumoAne::setDisplayQuality(const std::string& quality) {
    quality_ = (quality == "best" || quality == "high" || quality == "medium" || quality == "low") ? quality : "best";
    log("setDisplayQuality...");
}

void LumoAne::showUnityAdVideo(unsigned frequency) {
    if (frequency == 0) frequency = 1;
    ++interAd_show_count;
    log("interAd_show_count " + std::to_string(interAd_show_count));
    // At or past the frequency (a caller may lower it between calls), the chance is taken,
    // whether or not a video is ready.
    if (interAd_show_count < frequency) return;
    if (extension_ && extension_->isSupported() && extension_->isInterstitialReady()) {
        extension_->showInterstitial();
        log("interAd_show_count:" + std::to_string(interAd_show_count));
    }
    log("showUnityAdVideo...展示unity广告，并且重置interAd_show_count");
    interAd_show_count = 0;
}

void LumoAne::showUnityRewardVideo() {
    log("showUnityRewardVideo...");
    auto ext = extension_ ? extension_ : eng::services().adverts;
    if (!ext->isRewardVideoReady()) return;
    ext->showRewardVideo();
    // Sent as the video starts; nothing in the game hands out a reward for it.
    GlobalEvent e(GlobalEvent::VIDEO_REWARDED);
    EventBroadcaster::getIns().dispatchEvent(e);
}

}  // namespace game
