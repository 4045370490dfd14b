#include "game/Main.h"

#include "dh/BuildSettings.h"
#include "engine/services/Services.h"
#include "game/constants/Game.h"
#include "game/managers/GameStatus.h"
#include "game/managers/ItemManager.h"
#include "game/managers/ItemUseManager.h"
#include "game/managers/SaveAndLoadManager.h"
#include "game/managers/SceneManager.h"
#include "game/managers/ServerManager.h"
#include "game/managers/TextContentManager.h"
#include "game/managers/VoiceManager.h"
#include "game/mobile/LumoAne.h"
#include "game/mobile/MobileEventManager.h"
#include "game/scenes/LoadScene.h"
#include "game/utils/Effects.h"
#include "game/utils/FindingAid.h"
#include "game/utils/MusicClip.h"
#include "game/utils/Singleton.h"
#include "game/utils/SoundManager.h"
#include "game/utils/SoundType.h"
#include "game/utils/WindowTitle.h"

namespace game {

thread_local Main* Game::MainApp = nullptr;

Main::Main() {
    setName("main");
    addedConn_ = addEventListener(eng::events::ADDED_TO_STAGE, [this](eng::Event& e) {
        if (e.target == this) onAdd();
    });
}

Main::~Main() {
    findingAid_.reset();
    if (Game::MainApp == this) Game::MainApp = nullptr;
}

void Main::onAdd() {
    addedConn_.disconnect();
    reset();
    initGame();
}

void Main::reset() { resetGameSingletons(); }

void Main::initGame() {
    Game::initMainApp(this);
    // The adverts first: on Android they bring the background handling, which needs the root.
    LumoAne::getIns().initUnityAds(dh::build::kAdsAndroidGameId, dh::build::kAdsIosGameId);
    MobileEventManager::getInstance().init(this);
    TextContentManager::reset();
    SaveAndLoadManager::checkExtra();
    // The end of the credits ends the game: its save goes.
    VoiceManager::getInstance().create();
    createSubtitle();
    createSceneStage();
    createItemStage();
    registerSounds();
    // Bottom to top, above the mask: the backdrop, the scenes, the item bar, the subtitles.
    backdrop_ = std::make_shared<eng::Shape>();
    backdrop_->graphics().fillRect(0, 0, Game::STAGE_WIDTH, Game::STAGE_HEIGHT, 0x000000);
    addChild(backdrop_);
    addChild(sceneStage_);
    addChild(itemStage_);
    addChild(subtitle_);
    WindowTitle::show();
    if (eng::Stage* s = stage()) findingAid_ = std::make_unique<FindingAid>(*s);
    // The first run after installation is reported, after the loader's own tracking call;
    // the marker is written at once.
    if (!SaveAndLoadManager::checkInstall()) ServerManager::create()->trackingOS();
}

void Main::createSubtitle() {
    subtitle_ = std::make_shared<eng::Sprite>();
    subtitle_->setName("subtitle");
    subtitle_->setPosition(Game::STAGE_WIDTH / 2, Game::STAGE_HEIGHT);
    TextContentManager::getInstance().init(subtitle_.get());
}

void Main::createSceneStage() {
    sceneStage_ = std::make_shared<eng::Sprite>();
    sceneStage_->setName("scenes");
    // The loader goes on directly; its clip plays its intro by itself.
    auto loader = std::make_shared<LoadScene>();
    loader->accepted();
    sceneStage_->addChild(loader);
    sceneMask_ = std::make_shared<eng::Shape>();
    sceneMask_->setName("sceneMask");
    sceneMask_->graphics().fillRect(0, 0, Game::STAGE_WIDTH, Game::STAGE_HEIGHT, 0x000000);
    addChild(sceneMask_);
    sceneStage_->setMask(sceneMask_);
}

void Main::createItemStage() {
    itemStage_ = std::make_shared<eng::Sprite>();
    itemStage_->setName("items");
    ItemManager::getInstance().initStage(itemStage_.get());
    ItemUseManager::install();  // the bar's "Use", "Open" and burn act on the room
}

void Main::registerSounds() {
    auto& sm = SoundManager::getInstance();
    auto self = std::dynamic_pointer_cast<SoundSource>(weak_from_this().lock());
    sm.registerSound(self, "application", false, true, 1);
    const std::pair<const char*, const char*> loops[] = {
        {"StartSound", "start"}, {"SceneSound01", "house"}, {"EndingSound", "credit"}};
    for (auto& [clip, id] : loops) {
        auto music = std::make_shared<MusicClip>(clip);
        music_.push_back(music);
        sm.registerSound(music, id, false, true, 1, "application");
    }
    sm.fade("application", -1, 1);
    soundCueConn_ = addEventListener(eng::events::SOUND_CUE,
                                     [](eng::Event& e) { playEffect(e.paramAs<std::string>()); });
}

double Main::soundVolume() const { return volume_; }
void Main::setSoundVolume(double v) { volume_ = eng::clampVolume(v); }
std::string Main::soundKind() const { return SoundType::DISPLAY_OBJECT; }

}  // namespace game
