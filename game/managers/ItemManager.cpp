/*
 * Drives the item bar as a state machine whose slow steps are animations. expand and fold only
 * start the background's intro or outro; the events at their ends call openingFinished and
 * closingFinished, which complete the change of state_. Pick-ups, taps and scene switches look at
 * state_ and either act at once or leave a note (waiting_, expandAfterClose_) that those two
 * methods pick up. Questions go through ask, which runs the confirmed action later. initStage has
 * to come before create, and without a living item layer create, lock, unlock and ask do nothing.
 */
#include "game/managers/ItemManager.h"

#include <cctype>
#include <utility>

#include "engine/content/ClipLibrary.h"
#include "engine/services/Trace.h"
#include "game/ConfirmPanel.h"
#include "game/constants/Game.h"
#include "game/content/ClipRules.h"
#include "game/events/VelmontEvent.h"
#include "game/managers/Inventory.h"
#include "game/managers/SceneManager.h"
#include "game/managers/GameStatus.h"
#include "game/managers/LineBreaks.h"
#include "game/managers/TextContentManager.h"
#include "game/utils/Effects.h"
#include "game/navigation/BarHelp.h"
#include "game/navigation/Navigation.h"
#include "game/scenes/LoadScene.h"
#include "game/utils/SoundManager.h"

namespace game {

namespace {
// The cast to unsigned char matters: std::tolower is undefined for negative values, which a plain
// char above 127 can give.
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
    // The raw pointer is used for calls, the weak one only tells whether the layer still lives.
    // Methods that touch the layer test both.
    itemStage_ = itemStage;
    stageKeep_ = itemStage ? itemStage->weak_from_this() : std::weak_ptr<eng::DisplayObject>{};
}

void ItemManager::create() {
    if (!itemStage_ || stageKeep_.expired()) return;
    // Runs even when the bar exists already, so a repeated create gives input back to a locked
    // layer and to the restart button without building a second bar.
    unlock();
    if (restartButton_) restartButton_->setMouseEnabled(true);
    if (itemClip_) return;
    itemClip_ = std::make_shared<eng::Sprite>();
    itemClip_->setName("itemClip");
    clipRemoved_ = itemClip_->addEventListener(eng::events::REMOVED_FROM_STAGE, [this](eng::Event& e) {
        // Only the removal of the bar's own clip counts, not an event aimed at something inside
        // it.
        if (!itemClip_ || e.target != itemClip_.get()) return;
        // Everything of the bar goes with its clip; the lists stay.
        auto keep = itemClip_;
        // The listeners go before the children do, so nothing taken apart below can call fold or
        // closingFinished on a half-dismantled bar. The local reference keeps the clip alive after
        // itemClip_ is reset.
        clipRemoved_.disconnect();
        clipAdded_.disconnect();
        buttonTap_.disconnect();
        restartTap_.disconnect();
        bgIntro_.disconnect();
        bgOutro_.disconnect();
        naviOut_.disconnect();
        // A switch that waited for this bar is overtaken by the screen that took it away.
        dropWaitingSwitch("the item bar was taken off the stage");
        keep->removeChildren();
        itemButton_.reset();
        restartButton_.reset();
        background_.reset();
        navigation_.reset();
        itemClip_.reset();
        // The outro that would have led back to Closed will not be heard any more, so the state is
        // set by hand. Otherwise the next bar could not expand.
        state_ = BarState::Closed;
        isItemExpanded = false;
        expandAfterClose_ = false;
    });
    itemStage_->addChild(itemClip_);
    // If the layer is on the stage, the clip is there as soon as it is added and a listener set
    // now would come too late, so the buttons are built directly. Otherwise they wait for the clip
    // to arrive.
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
    // Placed by its own height, so its lower edge meets the bottom of the stage if its origin is
    // at the top.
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
    // Only takes the clip off; the listener set in create does the clearing up when the clip
    // leaves the stage.
    if (itemClip_ && itemClip_->parent()) itemClip_->parent()->removeChild(itemClip_.get());
}

void ItemManager::lock() {
    if (!itemStage_ || stageKeep_.expired()) return;
    // Both switches are needed: the first stops the layer itself from taking the mouse, the second
    // everything inside it. Question panels hang on the layer's parent and are not covered.
    itemStage_->setMouseEnabled(false);
    itemStage_->setMouseChildren(false);
}

void ItemManager::unlock() {
    if (!itemStage_ || stageKeep_.expired()) return;
    itemStage_->setMouseEnabled(true);
    itemStage_->setMouseChildren(true);
}

// ---- picking up ----

bool ItemManager::newItem(const std::string& key) {
    // The list is changed before anything is shown, so the item is held whatever state the bar is
    // in, even when there is no bar to expand.
    if (!Inventory::getInstance().addItem(key)) {
        TextContentManager::getInstance().updateDiaSubtitle("item_exist");
        return false;
    }
    newItemId = key;
    playEffect(combining_ ? "combine" : "pickup");
    switch (state_) {
        case BarState::Closed: expand(); break;
        case BarState::Opening: break;  // presented when the bar is open
        case BarState::Open:
            // The overlay receives newItemId only when it is constructed, so an open bar needs a
            // fresh one to present the item.
            removeNavigation();
            createNavigation();
            break;
        // fold has already begun; closingFinished reads the flag and opens the bar again.
        case BarState::Closing: expandAfterClose_ = true; break;
    }
    return true;
}

// ---- opening and closing ----

void ItemManager::itemButtonTapped() {
    // Taps while the bar is opening or closing fall through both branches and are ignored.
    if (state_ == BarState::Open) {
        fold();
    } else if (state_ == BarState::Closed) {
        // Opened by hand, the bar has no pick-up to present, so an id left from an earlier one
        // must not reach the overlay.
        newItemId.clear();
        expand();
    }
}

void ItemManager::expand() {
    if (state_ != BarState::Closed || !itemClip_ || !itemButton_) return;
    // Set before anything else, so that a second call during the intro returns at the guard
    // instead of adding another background.
    state_ = BarState::Opening;
    playEffect("baropen");
    background_ = eng::ClipLibrary::shared().createClip("AssetItemExpand");
    background_->setName("itemBg");
    bgIntro_ = background_->addEventListener(clips::kFinishedIntro, [this](eng::Event&) { openingFinished(); });
    bgOutro_ = background_->addEventListener(clips::kFinishedOutro, [this](eng::Event&) { closingFinished(); });
    // Index 0 puts the background behind both buttons, which were added to the clip earlier.
    itemClip_->addChildAt(background_, 0);
    itemButton_->setVisible(false);
    if (restartButton_) restartButton_->setVisible(false);
    SceneManager::getInstance().hideArrows();
}

void ItemManager::openingFinished() {
    // Guards against an intro event that arrives when the bar is no longer opening.
    if (state_ != BarState::Opening) return;
    state_ = BarState::Open;
    if (Inventory::getInstance().itemList.empty()) TextContentManager::getInstance().updateDiaSubtitle("no_item");
    isItemExpanded = true;
    if (itemButton_) {
        itemButton_->setVisible(true);
        itemButton_->gotoAndPlay("EXPAND");
    }
    // state_ is Open by now, which fold requires. No overlay or help has been made yet, and fold
    // copes with their absence.
    if (waiting_) {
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
    // The overlay goes directly above the background and below the buttons: with the background at
    // index 0 it gets index 1. Without a background it goes to the very back.
    int above = background_ ? itemClip_->getChildIndex(background_.get()) + 1 : 0;
    itemClip_->addChildAt(navigation_, above);
}

void ItemManager::removeNavigation() {
    // Disconnected first, so that an overlay on its way out cannot ask for another fold.
    // navigation_ is emptied before the removal, while the local reference keeps the object alive
    // until it is off its parent.
    naviOut_.disconnect();
    if (navigation_) {
        auto keep = navigation_;
        navigation_.reset();
        if (keep->parent()) keep->parent()->removeChild(keep.get());
    }
}

void ItemManager::fold() {
    if (state_ != BarState::Open) return;
    // Leaving Open at once makes a second fold, from the overlay or a tap, return at the guard.
    state_ = BarState::Closing;
    playEffect("barclose");
    // Cleared here, at the start of closing, so an id set by a pick-up during the outro is not
    // wiped.
    newItemId.clear();
    if (restartButton_) {
        restartButton_->setVisible(true);
        // The button is shown again, but takes no taps while a switch waits, since a restart would
        // compete with it.
        restartButton_->setMouseEnabled(!waiting_);
    }
    if (itemButton_) itemButton_->setVisible(false);
    // Closing goes on in closingFinished once this outro has ended. The overlay and help do not
    // wait for it and go right away.
    if (background_) background_->gotoAndPlay("OUTRO");
    help_.reset();
    removeNavigation();
    TextContentManager::getInstance().updatePlaneSubtitle();
    SceneManager::getInstance().showArrows();
    if (waiting_) setSceneInput(false);  // the room is leaving: its exits take no taps
}

void ItemManager::closingFinished() {
    // Only a closing that fold began may finish here; everything below relies on the overlay being
    // gone already.
    if (state_ != BarState::Closing) return;
    state_ = BarState::Closed;
    isItemExpanded = false;
    if (itemButton_) {
        itemButton_->setVisible(true);
        itemButton_->gotoAndPlay("FOLD");
    }
    // This runs inside an event of the background itself. Its listeners are cut, then the local
    // reference holds it until it has left its parent.
    bgIntro_.disconnect();
    bgOutro_.disconnect();
    if (background_) {
        auto keep = background_;
        background_.reset();
        if (keep->parent()) keep->parent()->removeChild(keep.get());
    }
    if (waiting_) {
        // Taken out of waiting_ before it is carried out. The effects may add an item or the
        // switch may remove the bar, and neither should meet this request as still waiting;
        // dropWaitingSwitch then finds nothing to drop.
        WaitingSwitch next = std::move(*waiting_);
        waiting_.reset();
        // The switch goes first, so a pick-up made during the outro is not presented; it stays in
        // the list.
        expandAfterClose_ = false;
        if (!takeSwitch(std::move(next))) {
            setSceneInput(true);  // refused: the room stays, and so do its exits
            if (restartButton_) restartButton_->setMouseEnabled(true);
        }
        return;
    }
    if (expandAfterClose_) {
        expandAfterClose_ = false;
        // The front of the list is the newest item. With hook held, picking up meat and then cup
        // while the bar closes gives {cup, meat, hook}, and the reopened bar presents cup. An
        // emptied list presents nothing.
        const auto& held = Inventory::getInstance().itemList;
        std::string pending = held.empty() ? std::string() : held.front();
        expand();
        newItemId = pending;
    }
}

bool ItemManager::quitToScene(ScenePtr scene, const std::string& outId, const std::string& inId) {
    if (!scene) return false;
    // The id is copied out and the lambda holds the scene, so a ready-made scene stays alive while
    // the bar closes.
    std::string id = scene->id();
    return quitToScene(WaitingSwitch{std::move(id), nullptr, [scene] { return scene; }, outId, inId});
}

bool ItemManager::quitToScene(WaitingSwitch next) {
    // An empty builder is refused here, before the bar or the room's input is touched.
    if (!next.build) return false;
    if (waiting_) {
        eng::trace("items", "a switch to ", waiting_->sceneId, " already waits; ", next.sceneId, " is refused");
        return false;
    }
    // Here the answer is the outcome of the switch itself; further down, true only means that the
    // request was accepted and waits.
    if (state_ == BarState::Closed) return takeSwitch(std::move(next));  // nothing to close: at once
    // Stored before fold, which reads waiting_ to disable the restart button and the room's input.
    waiting_ = std::move(next);
    if (state_ == BarState::Open) {
        fold();
    } else {
        // While opening, fold comes later, and while closing it has already run without a waiting
        // switch. So the room and the restart button are locked here.
        setSceneInput(false);
        if (restartButton_) restartButton_->setMouseEnabled(false);
    }
    return true;
}

// Answers false when another switch runs, when the builder gives no scene, or when the scene
// manager declines. closingFinished uses that answer to give the room its input back.
bool ItemManager::takeSwitch(WaitingSwitch next) {
    auto& scenes = SceneManager::getInstance();
    if (scenes.switching()) {
        // Nothing of it has happened yet, so nothing is lost: the item is still held.
        eng::trace("items", "the switch to ", next.sceneId, " is refused: another switch is running");
        return false;
    }
    if (next.effects) next.effects();
    ScenePtr scene = next.build();
    if (!scene) {
        eng::trace("items", next.sceneId, " could not be built; the room stays");
        return false;
    }
    return scenes.switchDirect(std::move(scene), next.outId, next.inId);
}

void ItemManager::dropWaitingSwitch(const char* why) {
    if (!waiting_) return;
    eng::trace("items", "the switch to ", waiting_->sceneId, " is dropped: ", why);
    waiting_.reset();
    // waiting_ is empty by now; setSceneInput itself checks whether the locked room is still the
    // one shown.
    setSceneInput(true);
}

void ItemManager::setSceneInput(bool on) {
    if (on) {
        // The room gives its exits back only while it is still the one shown: a room that
        // another switch is taking away stays as its outro left it.
        auto locked = lockedScene_.lock();
        lockedScene_.reset();
        if (locked && locked == SceneManager::getInstance().inScene()) locked->setMouseChildren(true);
        return;
    }
    auto& current = SceneManager::getInstance().inScene();
    if (!current) return;
    // Only the room's children stop taking the mouse. The room is remembered weakly, so the lock
    // does not keep a room alive that has left.
    current->setMouseChildren(false);
    lockedScene_ = current;
}

// ---- questions ----

void ItemManager::ask(const std::string& text, std::function<void()> action, bool resume) {
    if (!itemStage_ || stageKeep_.expired()) return;
    // The panel is added to the layer's parent, outside the layer, so lock does not reach it.
    // Without a parent no question is asked and the action never runs.
    auto root = itemStage_->parent();
    if (!root) return;
    auto panel = std::make_shared<ConfirmPanel>();
    panel->setName("confirmPanel");
    panel->create(text, [action](const ConfirmPanel::Args&) { action(); });
    playEffect("panel");
    if (resume) {
        // The listener has to disconnect itself, but its connection exists only after it is
        // registered. The shared holder is captured empty and filled by the assignment.
        auto conn = std::make_shared<eng::Connection>();
        *conn = panel->addEventListener(FadeSprite::CLOSE, [conn](eng::Event&) {
            conn->disconnect();
            // The panel may close after the manager is gone, so the listener captures no this and
            // asks exists() first.
            if (exists()) getInstance().idleNavigation(false);
        });
        idleNavigation(true);
    }
    root->addChild(panel);
}

void ItemManager::combineItems(const std::string& selected, const std::string& partner) {
    auto& t = TextContentManager::getInstance();
    const std::string text = linebreaks::fillQuestion(
        t.getDiaSubtitle("confirm_mix"), {{"{a}", t.getQuotedItemName(selected)}, {"{b}", t.getQuotedItemName(partner)}}, GameStatus::getInstance().language);
    // The keys are captured by value, because the answer comes long after these references may
    // have ended.
    ask(text, [selected, partner] { getInstance().combine(selected, partner); }, true);
}

void ItemManager::burnItem(const std::string& key) {
    auto& t = TextContentManager::getInstance();
    ask(linebreaks::fillQuestion(t.getDiaSubtitle("confirm_burn"), {{"{a}", t.getQuotedItemName(key)}}, GameStatus::getInstance().language),
        [key] {
            auto& m = getInstance();
            // The rule is looked up when the player confirms, not when the question is put.
            if (m.burnItemRule) m.burnItemRule(key);
            else TextContentManager::getInstance().updateDiaSubtitle("item_cannt_burn");
        },
        true);
}

void ItemManager::abandonItem(const std::string& key) {
    auto& t = TextContentManager::getInstance();
    ask(linebreaks::fillQuestion(t.getDiaSubtitle("confirm_abandon"), {{"{a}", t.getQuotedItemName(key)}}, GameStatus::getInstance().language),
        [key] {
            auto& m = getInstance();
            // The list changes first, then the overlay is told. If the bar has folded meanwhile,
            // the list alone changes.
            Inventory::getInstance().removeItem(key);
            if (m.navigation_) m.navigation_->abandonCurrentItem();
        },
        true);
}

void ItemManager::idleNavigation(bool idle) {
    // Acts on whichever overlay exists at the moment of the call, or on none if the bar has folded
    // since the question was put.
    if (!navigation_) return;
    if (idle) navigation_->idle();
    else navigation_->finishedIdle();
}

void ItemManager::useItem(const std::string& key) {
    // Unlike burning and dropping, use asks no question first.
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
    // Sorting without regard to case makes the order of choosing irrelevant: plate with meat and
    // meat with plate both give meat_plate. The keys keep their own spelling in the result.
    if (lower(second) < lower(first)) std::swap(first, second);
    std::string joined = first + "_" + second;
    // The icon decides the joint: meat_plate if the library has a clip of that name, otherwise
    // meat^plate.
    if ((icons ? *icons : eng::ClipLibrary::shared()).has(joined)) return joined;
    return first + "^" + second;
}

void ItemManager::combine(const std::string& a, const std::string& b) {
    const std::string key = combinedKey(a, b);
    if (key.empty()) {
        TextContentManager::getInstance().updateDiaSubtitle("item_combine_notmatch");
        return;
    }
    // newItem reads the flag while it runs, so it is raised for just this one call.
    combining_ = true;  // the new item is heard as a combination, not a pick-up
    const bool made = newItem(key);
    combining_ = false;
    if (!made) return;  // already held: both sources stay
    // Removed only after the new item is in, so a refused combination costs the player nothing.
    Inventory::getInstance().removeItem(a);
    Inventory::getInstance().removeItem(b);
}

// ---- restart ----

void ItemManager::restartTapped() {
    if (waiting_) return;  // a switch is on its way
    // No overlay has to be idled for this question: expand hides the restart button and it returns
    // in fold, which also removes the overlay.
    ask(TextContentManager::getInstance().getDiaSubtitle("confirm_restart"), [] { getInstance().restart(); }, false);
}

void ItemManager::restart() {
    auto& sound = SoundManager::getInstance();
    if (!sound.currentId.empty()) sound.fade(sound.currentId, -1, 0);
    // Goes straight to the scene manager, not through quitToScene, so it does not wait for the bar
    // to close.
    SceneManager::getInstance().switchDirect(std::make_shared<LoadScene>());
}

}  // namespace game
