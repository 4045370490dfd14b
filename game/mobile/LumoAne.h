#pragma once
// The phone platform's services behind one object: the display set-up, the video adverts
// (an interstitial at the start of a game, a reward video before the walkthrough) and, on
// Android, the background handling of NE. Every call returns at once: an advert may cover the
// game, but the game never waits for one, and without an advert service nothing happens.
// Progress goes to the trace, never on screen.
#include <memory>
#include <string>

#include "engine/services/Adverts.h"
#include "game/utils/Singleton.h"

namespace game {

class LumoAne : public Singleton<LumoAne> {
public:
    static LumoAne& getIns() { return getInstance(); }
    ~LumoAne();

    // Sets the display up and starts the advert service; a second call only traces.
    void initUnityAds(const std::string& androidGameId, const std::string& iosGameId);
    // Counts a chance for an interstitial; every `frequency`-th chance shows one if it is ready.
    void showUnityAdVideo(unsigned frequency = 1);
    // Shows a reward video if one is ready, and tells the broadcaster that it has started.
    void showUnityRewardVideo();

    void setFullScreen();
    void setDisplayQuality(const std::string& quality = "best");
    // The platform of the build, decided when it was built.
    static bool isIOS();
    static bool isAndroid();
    static bool isWindows();  // the desktop build
    void log(const std::string& message);

    unsigned interAd_show_count = 0;
    bool started() const { return extension_ != nullptr; }
    const std::string& lastMessage() const { return lastMessage_; }
    const std::string& displayQuality() const { return quality_; }
    bool fillsScreen() const { return fillsScreen_; }

private:
    friend class Singleton<LumoAne>;
    LumoAne();
    void subscribe();

    std::shared_ptr<eng::AdvertExtension> extension_;
    std::string lastMessage_;
    std::string quality_;
    bool fillsScreen_ = false;
};

}  // namespace game
