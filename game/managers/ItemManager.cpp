#include "game/managers/ItemManager.h"

#include <algorithm>
#include <cctype>

#include "engine/content/ClipLibrary.h"
#include "engine/services/Trace.h"
#include "game/ConfirmPanel.h"
#include "game/constants/Game.h"
#include "game/events/VelmontEvent.h"
#include "game/managers/SceneManager.h"
#include "game/managers/TextContentManager.h"
#include "game/navigation/BarHelp.h"
#include "game/navigation/Navigation.h"
#include "game/scenes/LoadScene.h"
#include "game/utils/SoundManager.h"

namespace game {

namespace {
std::string lower(std::string s) {
    for (auto& c : s) c = char(std::tolower((unsigned char)c));
    return s;
}
}  // namespace

ItemManager::~ItemManager() {
    // The bar goes with the manager; nothing it built may call back into it.
    clipRemoved_.disconnect();
    if (itemClip_ && itemClip_->parent()) itemClip_->parent()->removeChild(itemClip_.get());
}

// ---- the item layer ----

void ItemManager::initStage(eng::DisplayObjectContainer* itemStage) {
    itemStage_ = itemStage;
    stageKeep_ = itemStage ? itemStage->weak_from_this() : std::weak_ptr<eng::DisplayObject>{};
}

void ItemManager::create() {
    if (!itemStage_ || stageKeep_.expired()) return;
    unlock();
    if (restartButton_) restartButton_->setMouseEnabled(true);
    if (itemClip_) return;
    itemClip_ = std::make_shared<eng::Sprite>();
    itemClip_->setName("itemClip");
    clipRemoved_ = itemClip_->addEventListener(eng::events::REMOVED_FROM_STAGE, [this](eng::Event& e) {
        if (!itemClip_ || e.target != itemClip_.get()) return;
        // Everything of the bar goes with its clip; the lists stay.
        auto keep = itemClip_;
        clipRemoved_.disconnect();
        clipAdded_.disconnect();
        buttonTap_.disconnect();
        restartTap_.disconnect();
        bgIntro_.disconnect();
        bgOutro_.disconnect();
        naviOut_.disconnect();
        keep->removeChildren();
        itemButton_.reset();
        restartButton_.reset();
        background_.reset();
        navigation_.reset();
        itemClip_.reset();
        state_ = BarState::Closed;
        isItemExpanded = false;
        expandAfterClose_ = false;
    });
    itemStage_->addChild(itemClip_);
    if (itemClip_->stage()) {
        buildButtons();
    } else {
        clipAdded_ = itemClip_->addEventListener(eng::events::ADDED_TO_STAGE, [this](eng::Event& e) {
            if (itemClip_ && e.target == itemClip_.get()) {
                clipAdded_.disconnect();
                buildButtons();
            }
        });
    }
}

void ItemManager::buildButtons() {
    auto& lib = eng::ClipLibrary::shared();
    itemButton_ = lib.createClip("AssetItemButton");
    itemButton_->setName("itemBtn");
    itemButton_->setMouseChildren(false);
    itemClip_->addChild(itemButton_);
    itemButton_->setPosition(0, Game::STAGE_HEIGHT - itemButton_->height());
    buttonTap_ = itemButton_->addEventListener(eng::events::CLICK, [this](eng::Event&) { itemButtonTapped(); });

    restartButton_ = lib.create("quitbtn");
    restartButton_->setName("quitbtn");
    itemClip_->addChild(restartButton_);
    restartButton_->setPosition(Game::STAGE_WIDTH - restartButton_->height() / 2 - 10,
                                Game::STAGE_HEIGHT - restartButton_->width() / 2 - 10);
    restartTap_ = restartButton_->addEventListener(eng::events::CLICK, [this](eng::Event&) { restartTapped(); });
}

void ItemManager::remove() {
    if (itemClip_ && itemClip_->parent()) itemClip_->parent()->removeChild(itemClip_.get());
}

void ItemManager::lock() {
    if (!itemStage_ || stageKeep_.expired()) return;
    itemStage_->setMouseEnabled(false);
    itemStage_->setMouseChildren(false);
}

void ItemManager::unlock() {
    if (!itemStage_ || stageKeep_.expired()) return;
    itemStage_->setMouseEnabled(true);
    itemStage_->setMouseChildren(true);
}

// ---- the lists ----

bool ItemManager::newItem(const std::string& key) {
    if (hasItem(key)) {
        TextContentManager::getInstance().updateDiaSubtitle("item_exist");
        return false;
    }
    itemList.insert(itemList.begin(), key);
    newItemId = key;
    switch (state_) {
        case BarState::Closed: expand(); break;
        case BarState::Opening: break;  // presented when the bar is open
        case BarState::Open:
            removeNavigation();
            createNavigation();
            break;
        case BarState::Closing: expandAfterClose_ = true; break;
    }
    return true;
}

void ItemManager::removeItem(const std::string& key) {
    auto it = std::find(itemList.begin(), itemList.end(), key);
    if (it != itemList.end()) itemList.erase(it);
}

bool ItemManager::hasItem(const std::string& key) const {
    return std::find(itemList.begin(), itemList.end(), key) != itemList.end();
}

void ItemManager::saveItem() {
    savedItemList = itemList;
    itemList.clear();
}

void ItemManager::loadItem() {
    itemList.insert(itemList.end(), savedItemList.begin(), savedItemList.end());
    savedItemList.clear();
}

void ItemManager::clear() {
    itemList.clear();
    savedItemList.clear();
}

// ---- opening and closing ----

void ItemManager::itemButtonTapped() {
    if (state_ == BarState::Open) {
        fold();
    } else if (state_ == BarState::Closed) {
        newItemId.clear();
        expand();
    }
}

void ItemManager::expand() {
    if (state_ != BarState::Closed || !itemClip_ || !itemButton_) return;
    state_ = BarState::Opening;
    background_ = eng::ClipLibrary::shared().createClip("AssetItemExpand");
    background_->setName("itemBg");
    bgIntro_ = background_->addEventListener("FINISHED_INTRO", [this](eng::Event&) { openingFinished(); });
    bgOutro_ = background_->addEventListener("FINISHED_OUTRO", [this](eng::Event&) { closingFinished(); });
    itemClip_->addChildAt(background_, 0);
    itemButton_->setVisible(false);
    if (restartButton_) restartButton_->setVisible(false);
    SceneManager::getInstance().hideArrows();
}

void ItemManager::openingFinished() {
    if (state_ != BarState::Opening) return;
    state_ = BarState::Open;
    if (itemList.empty()) TextContentManager::getInstance().updateDiaSubtitle("no_item");
    isItemExpanded = true;
    if (itemButton_) {
        itemButton_->setVisible(true);
        itemButton_->gotoAndPlay("EXPAND");
    }
    if (nextScene) {
        fold();  // a switch asked for while the bar was opening
        return;
    }
    createNavigation();
    help_ = std::make_shared<BarHelp>(*itemClip_);
}

void ItemManager::createNavigation() {
    if (!itemClip_) return;
    navigation_ = std::make_shared<Navigation>(newItemId);
    navigation_->setPosition(Game::STAGE_WIDTH / 2, Game::STAGE_HEIGHT / 2);
    naviOut_ = navigation_->addEventListener(VelmontEvent::NAVIGATION_OUT, [this](eng::Event&) { fold(); });
    int above = background_ ? itemClip_->getChildIndex(background_.get()) + 1 : 0;
    itemClip_->addChildAt(navigation_, above);
}

void ItemManager::removeNavigation() {
    naviOut_.disconnect();
    if (navigation_) {
        auto keep = navigation_;
        navigation_.reset();
        if (keep->parent()) keep->parent()->removeChild(keep.get());
    }
}

void ItemManager::fold() {
    if (state_ != BarState::Open) return;
    state_ = BarState::Closing;
    newItemId.clear();
    if (restartButton_) {
        restartButton_->setVisible(true);
        restartButton_->setMouseEnabled(!nextScene);
    }
    if (itemButton_) itemButton_->setVisible(false);
    if (background_) background_->gotoAndPlay("OUTRO");
    help_.reset();
    removeNavigation();
    TextContentManager::getInstance().updatePlaneSubtitle();
    SceneManager::getInstance().showArrows();
    if (nextScene) setSceneInput(false);  // the room is leaving: its exits take no taps
}

void ItemManager::closingFinished() {
    if (state_ != BarState::Closing) return;
    state_ = BarState::Closed;
    isItemExpanded = false;
    if (itemButton_) {
        itemButton_->setVisible(true);
        itemButton_->gotoAndPlay("FOLD");
    }
    bgIntro_.disconnect();
    bgOutro_.disconnect();
    if (background_) {
        auto keep = background_;
        background_.reset();
        if (keep->parent()) keep->parent()->removeChild(keep.get());
    }
    if (nextScene) {
        ScenePtr scene = std::move(nextScene);
        nextScene.reset();
        std::string outId = std::move(quitSceneId), inId = std::move(inSceneId);
        quitSceneId.clear();
        inSceneId.clear();
        expandAfterClose_ = false;
        if (!SceneManager::getInstance().switchDirect(scene, outId, inId)) {
            setSceneInput(true);  // refused: the room stays, and so do its exits
            if (restartButton_) restartButton_->setMouseEnabled(true);
        }
        return;
    }
    if (expandAfterClose_) {
        expandAfterClose_ = false;
        std::string pending = itemList.empty() ? std::string() : itemList.front();
        expand();
        newItemId = pending;
    }
}

bool ItemManager::quitToScene(ScenePtr scene, const std::string& outId, const std::string& inId) {
    if (!scene) return false;
    if (nextScene) {
        eng::trace("items", "a switch to ", nextScene->id(), " already waits; ", scene->id(), " is refused");
        return false;
    }
    nextScene = std::move(scene);
    quitSceneId = outId;
    inSceneId = inId;
    if (state_ == BarState::Open) {
        fold();
    } else if (state_ == BarState::Closed) {
        // Nothing to close: switch at once.
        ScenePtr s = std::move(nextScene);
        nextScene.reset();
        quitSceneId.clear();
        inSceneId.clear();
        return SceneManager::getInstance().switchDirect(s, outId, inId);
    } else {
        setSceneInput(false);
        if (restartButton_) restartButton_->setMouseEnabled(false);
    }
    return true;
}

void ItemManager::setSceneInput(bool on) {
    if (on) {
        if (auto s = lockedScene_.lock()) s->setMouseChildren(true);
        lockedScene_.reset();
        return;
    }
    auto& current = SceneManager::getInstance().inScene();
    if (!current) return;
    current->setMouseChildren(false);
    lockedScene_ = current;
}

// ---- questions ----

void ItemManager::ask(const std::string& text, std::function<void()> action, bool resume) {
    if (!itemStage_ || stageKeep_.expired()) return;
    auto root = itemStage_->parent();
    if (!root) return;
    auto panel = std::make_shared<ConfirmPanel>();
    panel->setName("confirmPanel");
    panel->create(text, [action](const ConfirmPanel::Args&) { action(); });
    if (resume) {
        auto conn = std::make_shared<eng::Connection>();
        *conn = panel->addEventListener(FadeSprite::CLOSE, [conn](eng::Event&) {
            conn->disconnect();
            if (exists()) getInstance().idleNavigation(false);
        });
        idleNavigation(true);
    }
    root->addChild(panel);
}

void ItemManager::combineItems(const std::string& selected, const std::string& partner) {
    auto& t = TextContentManager::getInstance();
    std::string text = replacePlaceholder(t.getDiaSubtitle("confirm_mix"), "{a}", t.getItemName(selected));
    text = replacePlaceholder(text, "{b}", t.getItemName(partner));
    ask(text, [selected, partner] { getInstance().combine(selected, partner); }, true);
}

void ItemManager::burnItem(const std::string& key) {
    auto& t = TextContentManager::getInstance();
    ask(replacePlaceholder(t.getDiaSubtitle("confirm_burn"), "{a}", t.getItemName(key)),
        [key] {
            auto& m = getInstance();
            if (m.burnItemRule) m.burnItemRule(key);
            else TextContentManager::getInstance().updateDiaSubtitle("item_cannt_burn");
        },
        true);
}

void ItemManager::abandonItem(const std::string& key) {
    auto& t = TextContentManager::getInstance();
    ask(replacePlaceholder(t.getDiaSubtitle("confirm_abandon"), "{a}", t.getItemName(key)),
        [key] {
            auto& m = getInstance();
            m.removeItem(key);
            if (m.navigation_) m.navigation_->abandonCurrentItem();
        },
        true);
}

void ItemManager::idleNavigation(bool idle) {
    if (!navigation_) return;
    if (idle) navigation_->idle();
    else navigation_->finishedIdle();
}

void ItemManager::useItem(const std::string& key) {
    if (useItemRule) useItemRule(key);
    else TextContentManager::getInstance().updateDiaSubtitle("item_cannt_use");
}

// ---- combining ----

std::string ItemManager::combinedKey(const std::string& a, const std::string& b, const eng::ClipLibrary* icons) {
    auto items = TextContentManager::getInstance().xmllist().child("items");
    const std::string ta = items.child(a.c_str()).attribute("type").value();
    const std::string tb = items.child(b.c_str()).attribute("type").value();
    // Items without a type never combine, not even with each other.
    if (ta.empty() || ta != tb) return {};
    std::string first = a, second = b;
    if (lower(second) < lower(first)) std::swap(first, second);
    std::string joined = first + "_" + second;
    if ((icons ? *icons : eng::ClipLibrary::shared()).has(joined)) return joined;
    return first + "^" + second;
}

void ItemManager::combine(const std::string& a, const std::string& b) {
    const std::string key = combinedKey(a, b);
    if (key.empty()) {
        TextContentManager::getInstance().updateDiaSubtitle("item_combine_notmatch");
        return;
    }
    if (!newItem(key)) return;  // already held: both sources stay
    removeItem(a);
    removeItem(b);
}

// ---- restart ----

void ItemManager::restartTapped() {
    if (nextScene) return;  // a switch is on its way
    ask(TextContentManager::getInstance().getDiaSubtitle("confirm_restart"), [] { getInstance().restart(); }, false);
}

void ItemManager::restart() {
    auto& sound = SoundManager::getInstance();
    if (!sound.currentId.empty()) sound.fade(sound.currentId, -1, 0);
    SceneManager::getInstance().switchDirect(std::make_shared<LoadScene>());
}

}  // namespace game
