#pragma once
// The item bar: the item button in the bottom-left corner, the restart button in the
// bottom-right corner, the background that opens behind the open bar, and the overlay over
// it, showing what the player holds (Inventory). Also the questions for combining, burning,
// dropping and restarting, the combination rule, and the scene switch that waits for the bar
// to close.
//
// The bar is Closed, Opening, Open or Closing. A pick-up while it opens is presented when it
// is open; one while it closes opens the bar again once it has closed (unless a switch waits).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/content/ClipLibrary.h"
#include "engine/display/MovieClip.h"
#include "engine/display/SimpleButton.h"
#include "game/Scene.h"
#include "game/utils/Singleton.h"

namespace game {

class Navigation;
class ConfirmPanel;
class BarHelp;

class ItemManager : public Singleton<ItemManager> {
public:
    ~ItemManager();

    std::string newItemId;
    bool isItemExpanded = false;

    // A scene switch that waits for the bar to close. What it changes (the flags and items of
    // an item rule) is done only once the scene manager can take the switch, and the scene is
    // built after that, so that a room entered anew reads the changed flags. A switch that
    // cannot be taken leaves the game as it was: the player may use the item again.
    struct WaitingSwitch {
        std::string sceneId;                // the id of the scene it leads to
        std::function<void()> effects;      // may be empty
        std::function<ScenePtr()> build;    // the incoming scene; null: no switch after all
        std::string outId, inId;
    };

    void initStage(eng::DisplayObjectContainer* itemStage);
    void create();
    void remove();
    void lock();
    void unlock();

    // Adds an item at the front and presents it; false (and "item_exist") when already held.
    bool newItem(const std::string& key);

    void combineItems(const std::string& selected, const std::string& partner);
    void burnItem(const std::string& key);
    void abandonItem(const std::string& key);
    void idleNavigation(bool idle);

    void expand();
    void fold();
    void quit() { fold(); }
    // Closes the bar, then switches. Answers false when a switch already waits: the first
    // request stands.
    bool quitToScene(WaitingSwitch next);
    bool quitToScene(ScenePtr scene, const std::string& outId = {}, const std::string& inId = {});

    // The item rules: what "use" and "open" do, and what a confirmed burn does. They are
    // plugged in by the rules; without them the overlay only says the item can't be used.
    std::function<void(const std::string&)> useItemRule;
    std::function<void(const std::string&)> burnItemRule;
    void useItem(const std::string& key);

    // The combination rule, run when the player confirms a mix.
    void combine(const std::string& a, const std::string& b);
    // The key two items combine into: their sorted keys joined with "_", or with "^" when
    // no icon exists for that (a mixture). Empty when their types do not match.
    static std::string combinedKey(const std::string& a, const std::string& b,
                                   const eng::ClipLibrary* icons = nullptr);

    enum class BarState { Closed, Opening, Open, Closing };
    BarState barState() const { return state_; }
    bool switchWaiting() const { return waiting_.has_value(); }
    const WaitingSwitch* waitingSwitch() const { return waiting_ ? &*waiting_ : nullptr; }
    eng::DisplayObjectContainer* itemStage() const { return itemStage_; }
    eng::DisplayObjectContainer* itemClip() const { return itemClip_.get(); }
    eng::MovieClip* itemButton() const { return itemButton_.get(); }
    eng::DisplayObject* restartButton() const { return restartButton_.get(); }
    eng::MovieClip* background() const { return background_.get(); }
    Navigation* navigation() const { return navigation_.get(); }
    BarHelp* help() const { return help_.get(); }

private:
    ItemManager() = default;
    friend class Singleton<ItemManager>;
    friend struct std::default_delete<ItemManager>;
    void buildButtons();
    void itemButtonTapped();
    void openingFinished();
    void closingFinished();
    void createNavigation();
    void removeNavigation();
    void ask(const std::string& text, std::function<void()> action, bool resume);
    void restartTapped();
    void restart();
    void setSceneInput(bool on);
    bool takeSwitch(WaitingSwitch next);
    void dropWaitingSwitch(const char* why);

    eng::DisplayObjectContainer* itemStage_ = nullptr;
    std::weak_ptr<eng::DisplayObject> stageKeep_;
    std::shared_ptr<eng::Sprite> itemClip_;
    eng::MovieClipPtr itemButton_;
    std::shared_ptr<eng::DisplayObject> restartButton_;
    eng::MovieClipPtr background_;
    std::shared_ptr<Navigation> navigation_;
    std::shared_ptr<BarHelp> help_;  // while the bar is open
    BarState state_ = BarState::Closed;
    bool expandAfterClose_ = false;
    bool combining_ = false;  // while a combination arrives
    std::optional<WaitingSwitch> waiting_;
    std::weak_ptr<Scene> lockedScene_;
    eng::ScopedConnection clipAdded_, clipRemoved_, buttonTap_, restartTap_, bgIntro_, bgOutro_, naviOut_;
    eng::Connections panels_;
};

}  // namespace game
