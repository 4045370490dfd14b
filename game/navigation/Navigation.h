#pragma once
// The overlay over the open item bar, at the stage centre: the presentation of a new item,
// the strip of every held item, the zoomed item with its menu, the prompt bar of the
// combine and burn modes, and the book. Every motion steps once a frame and eases a third of
// the way to its target.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/display/MovieClip.h"
#include "game/navigation/Book.h"
#include "game/navigation/ComplexMenu.h"
#include "game/navigation/ItemMenu.h"
#include "game/navigation/Navigator.h"

namespace game {

class Navigation : public eng::Sprite {
public:
    explicit Navigation(std::string newItemId = {});
    ~Navigation() override;

    std::string itemViewType;
    std::string newItemId;
    std::shared_ptr<eng::Sprite> container;
    std::shared_ptr<eng::Shape> maskClip;
    std::shared_ptr<Navigator> highLightNavi;
    std::shared_ptr<ItemMenu> menu;
    eng::MovieClipPtr itemTitle;
    std::shared_ptr<Book> book;
    std::shared_ptr<ComplexMenu> complexMenu;
    eng::MovieClipPtr newItemContainer;
    double xspeed = 0;
    double oldMouseX = 0;
    static constexpr double division = 3;
    bool isAbandoning = false;
    bool isScrolling = false;

    // Stops every motion and the strip's taps; finishedIdle gives back exactly what it stopped.
    void idle();
    void finishedIdle();
    bool isIdle() const { return idle_.has_value(); }
    // Slides the zoomed icon out of the strip after its item was dropped.
    void abandonCurrentItem();

    // What runs at the moment, for tests and script steps.
    struct Activity {
        bool stripStep = false, zoomStep = false, returnStep = false, fadeStep = false;
        bool pointerScroll = false, dragListening = false, iconsTakeTaps = false;
        bool operator==(const Activity&) const = default;
    };
    Activity activity() const;
    Navigator* navigatorFor(const std::string& key) const;
    // One strip frame step, as the frame runs it.
    void stripStep(bool fromFrame = false);
    // Whether the pointer rests on an icon of the strip: pointer-position scrolling holds the
    // strip still there, so that what the player aims at stays under the pointer.
    bool pointerOnIcon() const;

private:
    enum class Step { None, Strip, Zoom, Return, Fade };
    void addedHandler();
    void removedHandler();
    void buildStrip(bool browsing);
    void activateListMove();
    void setStep(Step s);
    void stopAllMotion();
    void iconTapped(Navigator* n);
    void createViewItem(Navigator* n);
    void zoomStep();
    void buildMenu();
    void buildTitle();
    void removeMenuAndTitle();
    void menuClicked(const std::string& action);
    void back();
    void returnStep();
    void openBook();
    void bookClosed();
    void fadeStep();
    void showComplexMenu();
    void complexMenuBack();
    void startPresentation();
    void presentationTapped();
    void press(eng::Event& e);
    void dragMove();
    void releaseDrag();
    void wheel(eng::Event& e);
    bool releaseTookTap() const;
    void setDragListening(bool on);
    void setIconsTakeTaps(bool on);
    double stagePointerX() const;

    Step step_ = Step::None;
    bool dragging_ = false;
    // A press of the mouse on a strip that scrolls by the pointer: the icon under it then, and
    // where it went down. Its release is the tap, on that icon, unless the mouse dragged.
    bool mousePress_ = false;
    std::weak_ptr<Navigator> pressedIcon_;
    double pressX_ = 0;
    // The frame whose mouse release was taken as a tap: the click of the same release is not
    // a second one.
    std::optional<uint64_t> mouseReleaseFrame_;
    // After a mouse drag the strip coasts as after a finger's, then the pointer scrolls again.
    bool coasting_ = false;
    std::optional<Activity> idle_;
    eng::ScopedConnection addedConn_, removedConn_, stepConn_, menuConn_, bookConn_, complexConn_;
    eng::Connections dragConns_, iconTaps_, presentationConns_;
    eng::ScopedConnection moveConn_;
};

}  // namespace game
