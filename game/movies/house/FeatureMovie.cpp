/*
 * Builds a screen of text and links that leads back to the loader. initButtons wires the controls
 * and fills in the text for the current language. A click on a link goes through open, which gets
 * the address from pageOf and hands it to the system's browser, while back switches to a new
 * LoadScene. The listeners capture this, so links_ holds their connections until removedHandler
 * drops them.
 */
#include "game/movies/house/FeatureMovie.h"

#include "dh/BuildSettings.h"
#include "engine/content/ClipLibrary.h"
#include "engine/display/TextField.h"
#include "engine/services/Services.h"
#include "engine/services/Trace.h"
#include "game/managers/GameStatus.h"
#include "game/managers/SceneManager.h"
#include "game/managers/ServerManager.h"
#include "game/managers/TextContentManager.h"
#include "game/navigation/TextLink.h"
#include "game/scenes/LoadScene.h"
#include "game/utils/SoundManager.h"

namespace game {

FeatureMovie::FeatureMovie() : FeatureMovieBase() {
    initScene("FeatureMovie", eng::ClipLibrary::shared().createClip("AssetFeatureMovie"));
}

FeatureMovie::~FeatureMovie() = default;

std::string FeatureMovie::storePageFor(const std::string& os) {
    if (os == "ANDROID") return dh::build::kStoreAndroid;
    if (os == "IOS") return dh::build::kStoreIos;
    if (os == "BROWSER") return dh::build::kStoreBrowser;
    // An unknown or empty constant gets the desktop page too.
    return dh::build::kStoreDesktop;
}

std::string FeatureMovie::pageOf(const std::string& control) {
    if (control == "link0") return dh::build::kPageAbout;
    if (control == "link1") return dh::build::kPageGroup;
    if (control == "link2") return dh::build::kPageForum;
    if (control == "s2") return storePageFor(ServerManager::OS);
    // An unknown control has no page: the empty string fails the address check in open, so nothing
    // is opened.
    return {};
}

void FeatureMovie::initButtons() {
    FeatureMovieBase::initButtons();
    const std::string& language = GameStatus::getInstance().language;
    auto& text = TextContentManager::getInstance();

    if (eng::MovieClip* clip = getClip("backLink")) {
        auto wrapped = std::static_pointer_cast<eng::MovieClip>(clip->shared_from_this());
        backLink_ = std::make_shared<TextLink>("", wrapped);
        backLink_->setLabel(text.getLabel("back"));
        links_ += backLink_->addEventListener(eng::events::CLICK, [this](eng::Event&) { back(); });
    }
    // The listener copies the pointer, not the text. It points to a string literal, so it is still
    // valid when the click comes.
    for (const char* name : {"link0", "link1", "link2"}) {
        if (eng::SimpleButton* b = getBtn(name))
            links_ += b->addEventListener(eng::events::CLICK, [this, name](eng::Event&) { open(name); });
    }
    for (const char* name : {"s2", "heading"}) {
        if (eng::MovieClip* c = getClip(name)) {
            // A clip without a label for the language stops on its current frame instead of
            // playing on.
            if (c->hasLabel(language)) c->gotoAndStop(language);
            else c->stop();
        }
    }
    if (eng::MovieClip* s2 = getClip("s2"))
        links_ += s2->addEventListener(eng::events::CLICK, [this](eng::Event&) { open("s2"); });
    if (auto* field = dynamic_cast<eng::TextField*>(mainMovie_->getChildByName("contenttext"))) {
        // Drawn once: the walkthrough keeps its line breaks and does not change while shown.
        field->setCacheAsBitmap(true);
        field->setHtmlText(text.getMovieText(kMovieId));
    }
}

void FeatureMovie::playIntro(const std::string& inId) {
    FeatureMovieBase::playIntro(inId);
    SoundManager::getInstance().cross("start");
}

void FeatureMovie::open(const std::string& control) {
    const std::string url = pageOf(control);
    if (control == "s2") eng::trace("feature", "the game's page: ", url);
    if (!eng::isHttpUrl(url)) {
        eng::trace("feature", control, ": \"", url, "\" is not an http or https page; not opened");
        return;
    }
    if (!eng::services().urls->open(url)) eng::trace("feature", control, ": the browser did not take ", url);
}

void FeatureMovie::back() {
    // Taking the mouse from the children first keeps a second click on the link from starting
    // another switch.
    setMouseChildren(false);
    auto& sound = SoundManager::getInstance();
    sound.fade(sound.currentId, -1, 0);
    auto self = std::static_pointer_cast<Scene>(shared_from_this());
    SceneManager::getInstance().switchScene(self, std::make_shared<LoadScene>());
}

void FeatureMovie::removedHandler() {
    // The connections go first, before the link they listen to is released and the base class
    // cleans up.
    links_.clear();
    backLink_.reset();
    FeatureMovieBase::removedHandler();
}

}  // namespace game
