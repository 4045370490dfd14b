/*
 * Shows the player's items as a horizontal strip, zooms one with its menu, title and book, and can
 * first present a new item. One frame listener drives the motion, and setStep switches it between
 * strip, zoom, return and fade. A tap runs through iconTapped, createViewItem and zoomStep to
 * buildMenu; back runs through returnStep to activateListMove. itemViewType decides what a tap
 * does and which icons the return leaves open to one. stopAllMotion clears the way for a new
 * phase, while idle and finishedIdle save and restore the current one.
 */
#include "game/navigation/Navigation.h"

#include <algorithm>
#include <cmath>

#include "engine/content/ClipLibrary.h"
#include "engine/display/Stage.h"
#include "engine/display/TextField.h"
#include "engine/services/Trace.h"
#include "game/FadeSprite.h"
#include "game/constants/ItemViewType.h"
#include "game/content/ClipRules.h"
#include "game/events/VelmontEvent.h"
#include "game/managers/GameStatus.h"
#include "game/managers/Inventory.h"
#include "game/managers/ItemManager.h"
#include "game/managers/TextContentManager.h"

namespace game {

namespace {
constexpr double kStripGap = 50;
constexpr double kZoomScale = 1.4;
constexpr double kOtherScale = 0.5;
// How far a mouse may move between press and release and still tap (stage units).
constexpr double kMouseTapSlop = 8;
// How far one notch of the mouse wheel moves the strip.
constexpr double kWheelStep = 60;

// Covers one part in division of the remaining gap per call, so the value nears its target without
// landing on it; zoomStep and returnStep finish with a tolerance test.
void easeScale(eng::DisplayObject& o, double target) {
    o.setScale(o.scaleX() + (target - o.scaleX()) / Navigation::division);
}
void easeAlpha(eng::DisplayObject& o, double target) {
    o.setAlpha(o.alpha() + (target - o.alpha()) / Navigation::division);
}
}  // namespace

// An empty key opens the list at once; any other key is first presented as a new item.
Navigation::Navigation(std::string key)
    : itemViewType(key.empty() ? ItemViewType::LIST_ITEMS : ItemViewType::NEW_ITEM), newItemId(std::move(key)) {
    setName("navigation");
    addedConn_ = addEventListener(eng::events::ADDED_TO_STAGE, [this](eng::Event& e) {
        // The target test ignores the same event arriving from a child, which would otherwise
        // build the content again.
        if (e.target == this) addedHandler();
    });
    removedConn_ = addEventListener(eng::events::REMOVED_FROM_STAGE, [this](eng::Event& e) {
        if (e.target == this) removedHandler();
    });
}

Navigation::~Navigation() = default;

void Navigation::addedHandler() {
    if (itemViewType == ItemViewType::NEW_ITEM) startPresentation();
    else buildStrip(true);
}

double Navigation::stagePointerX() const {
    auto s = stage();
    // 300 is the neutral value: stripStep turns it into a speed of zero.
    return s ? s->pointerPosition().x : 300;
}

Navigator* Navigation::navigatorFor(const std::string& key) const {
    if (!container) return nullptr;
    for (auto& c : container->children())
        if (auto n = dynamic_cast<Navigator*>(c.get()); n && n->id == key) return n;
    return nullptr;
}

// ---- the strip ----

void Navigation::buildStrip(bool browsing) {
    if (container) {
        // The tap handlers hold raw pointers to the old icons, so they go before the strip does.
        iconTaps_.clear();
        removeChild(container.get());
    }
    container = std::make_shared<eng::Sprite>();
    container->setName("strip");
    const auto& keys = Inventory::getInstance().itemList;
    Navigator* prev = nullptr;
    for (size_t i = 0; i < keys.size(); ++i) {
        auto n = std::make_shared<Navigator>(keys[i]);
        n->index = int(i);
        container->addChild(n);
        // After a presentation the first icon starts large and the others unseen, ready for the
        // zoom that follows. The scale is set before the placing below, which reads the width.
        if (!browsing) {
            if (i == 0) n->setScale(1.5);
            else n->setAlpha(0);
        }
        // Icons are placed by their centres with 50 units between edges. Widths of 100 and 80 give
        // x = 50 and 50 + 50 + 50 + 40 = 190.
        n->setX(prev ? prev->x() + prev->width() / 2 + kStripGap + n->width() / 2 : n->width() / 2);
        n->setY(0);
        // The resting place, from which returnStep works out the shift when an icon to the left is
        // abandoned.
        n->oriX = n->x();
        Navigator* raw = n.get();
        iconTaps_ += n->addEventListener(eng::events::CLICK, [this, raw](eng::Event&) {
            // releaseDrag may have dealt with this press already; its click is then dropped.
            if (!releaseTookTap()) iconTapped(raw);
        });
        prev = raw;
    }
    auto first = container->numChildren() ? container->getChildAt(0) : nullptr;
    // Moves the strip left by half the first icon, which puts that icon's centre on the origin.
    container->setPosition(first ? -first->width() / 2 : 0, 0);
    addChild(container);
    // The mask is made once and added again for each new strip. It spans x from -300 to 300, the
    // window that the bounds in stripStep work with.
    if (!maskClip) {
        maskClip = std::make_shared<eng::Shape>();
        maskClip->setName("mask");
        maskClip->graphics().fillRect(-300, -200, 600, 400, 0x000000, 0);
    }
    addChild(maskClip);
    container->setMask(maskClip);
    // Without browsing the strip stays still, and presentationTapped starts the zoom instead.
    if (browsing) activateListMove();
}

void Navigation::activateListMove() {
    idle_.reset();
    if (itemViewType == ItemViewType::LIST_ITEMS) {
        // For combining and burning the highlighted icon is kept: it is the first item of the
        // pair, and the prompt's back link returns to it.
        highLightNavi.reset();
    } else if (itemViewType == ItemViewType::READY_COMBINE || itemViewType == ItemViewType::READY_BURN) {
        showComplexMenu();
    }
    // A strip narrower than 600 fits the window, so it needs neither drag nor pointer scrolling;
    // stripStep just centres it.
    if (container && container->width() >= 600) {
        // A mouse drags the strip as a finger does, and between drags the pointer scrolls it.
        isScrolling = !GameStatus::getInstance().isTouch();
        setDragListening(true);
    }
    setStep(Step::Strip);
    setIconsTakeTaps(true);
}

void Navigation::setStep(Step s) {
    // Dropping the old listener first keeps the steps exclusive, so no two of them move the same
    // icons in one frame.
    stepConn_.disconnect();
    step_ = s;
    if (s == Step::None) return;
    stepConn_ = addEventListener(eng::events::ENTER_FRAME, [this](eng::Event&) {
        switch (step_) {
            case Step::Strip: stripStep(true); break;
            case Step::Zoom: zoomStep(); break;
            case Step::Return: returnStep(); break;
            case Step::Fade: fadeStep(); break;
            case Step::None: break;
        }
    });
}

bool Navigation::pointerOnIcon() const {
    auto s = stage();
    if (!s || !container) return false;
    const eng::Point p = s->pointerPosition();
    for (auto& c : container->children())
        if (c->visible() && c->alpha() > 0 && c->hitTestPoint(p.x, p.y, false)) return true;
    return false;
}

void Navigation::stripStep(bool fromFrame) {
    if (!container) return;
    // The strip moves in one of two ways: steered by the mouse pointer, or running free with
    // friction and spring after a drag.
    const bool byPointer = isScrolling && !coasting_;
    if (byPointer && pointerOnIcon()) {
        xspeed = 0;  // held still, even just past a bound, while the player aims
        return;
    }
    // The speed grows with the distance from the middle: a pointer at 400 moves the strip 10 units
    // left per frame, one at 0 moves it 30 right.
    if (byPointer) xspeed = -(stagePointerX() - 300) / 10;
    const double w = container->width();
    double upper, lower;
    // A strip 1000 wide may have its x between -700 and -300. One that fits has a single allowed
    // place, the centred one.
    if (w > 600) {
        upper = -300;       // the left end at the stage's left edge
        lower = 300 - w;    // the right end at the stage's right edge
    } else {
        upper = lower = -(w / 2);
    }
    const double x = container->x();
    // Steered by the pointer, the overshoot is taken off the speed: 20 past the bound at speed 5
    // gives -15. Running free, the strip springs back by a third of the overshoot each frame.
    if (x > upper) {
        if (byPointer) xspeed += upper - x;
        else xspeed = (upper - x) / 3;
    } else if (x < lower) {
        if (byPointer) xspeed += lower - x;
        else xspeed = (lower - x) / 3;
    } else if (!byPointer) {
        // Friction: a speed of 10 becomes 9, then 8.1.
        xspeed *= 0.9;
    }
    container->setX(x + xspeed);
    if (coasting_ && std::abs(xspeed) < 0.1) coasting_ = false;  // the pointer takes over again
    // returnStep passes false, so a strip at rest cannot end the return while the icons are still
    // scaling. Pointer scrolling keeps the step running, since the pointer may move at any time.
    if (fromFrame && !isScrolling && std::abs(xspeed) < 0.1) setStep(Step::None);
}

void Navigation::setIconsTakeTaps(bool on) {
    if (container) container->setMouseChildren(on);
}

void Navigation::setDragListening(bool on) {
    // All drag state is cleared before listening again, so a repeated call neither doubles the
    // listeners nor keeps a half-finished drag.
    dragConns_.clear();
    moveConn_.disconnect();
    dragging_ = false;
    mousePress_ = false;
    pressedIcon_.reset();
    coasting_ = false;
    if (!on) return;
    auto s = stage();
    if (!s) return;
    dragConns_ += s->addEventListener(eng::events::MOUSE_DOWN, [this](eng::Event& e) { press(e); });
    dragConns_ += s->addEventListener(eng::events::MOUSE_UP, [this](eng::Event&) { releaseDrag(); });
    dragConns_ += s->addEventListener(eng::events::MOUSE_WHEEL, [this](eng::Event& e) { wheel(e); });
}

void Navigation::press(eng::Event& e) {
    auto s = stage();
    if (!s) return;
    oldMouseX = pressX_ = s->pointerPosition().x;
    // The strip must not drift on its own while it is held. Other steps are left running.
    if (step_ == Step::Strip) setStep(Step::None);
    dragging_ = true;
    coasting_ = false;
    // Only a mouse press is judged at its release in releaseDrag; a touch tap comes through the
    // icon's click.
    mousePress_ = isScrolling;
    pressedIcon_.reset();
    if (mousePress_ && container && container->mouseChildren()) {
        // The icon the press went down on, whatever lies under the pointer at the release.
        for (auto* o = dynamic_cast<eng::DisplayObject*>(e.target); o; o = o->parent())
            if (o->parent() == container.get()) {
                pressedIcon_ = std::dynamic_pointer_cast<Navigator>(container->childPtr(o));
                break;
            }
    }
    moveConn_ = s->addEventListener(eng::events::MOUSE_MOVE, [this](eng::Event&) { dragMove(); });
}

void Navigation::dragMove() {
    if (!container) return;
    const double px = stagePointerX();
    // The last movement stays behind as the speed for coasting: 12 units here make the first free
    // frame move 10.8.
    xspeed = px - oldMouseX;
    container->setX(container->x() + xspeed);
    oldMouseX = px;
}

void Navigation::releaseDrag() {
    if (!dragging_) return;
    dragging_ = false;
    moveConn_.disconnect();
    // Only the distance between press and release counts, not the path. Exactly 8 units is still a
    // tap.
    const bool dragged = std::abs(stagePointerX() - pressX_) > kMouseTapSlop;
    // A finger carries the icon it went down on along: the click that ends the drag over that
    // icon is no tap.
    if (dragged)
        if (auto s = stage()) mouseReleaseFrame_ = s->framesRun();
    if (mousePress_) {
        mousePress_ = false;
        // Set for a mouse tap too: the icon is tapped from here, and a click in the same frame
        // would tap it a second time.
        if (auto s = stage()) mouseReleaseFrame_ = s->framesRun();
        // The strip may have been rebuilt since the press, so the icon must still exist and,
        // below, still belong to this strip.
        auto icon = pressedIcon_.lock();
        pressedIcon_.reset();
        if (dragged) {
            coasting_ = true;
        } else {
            // The strip step starts before the tap is passed on. The other way round, it would
            // replace the zoom that the tap has just begun.
            setStep(Step::Strip);
            if (icon && icon->parent() == container.get()) iconTapped(icon.get());
            return;
        }
    }
    setStep(Step::Strip);  // coasts with friction and springs back inside the bounds
}

bool Navigation::releaseTookTap() const {
    auto s = stage();
    // Only a click in the very frame of the release is swallowed; from the next frame on, clicks
    // count again.
    return s && mouseReleaseFrame_ == s->framesRun();
}

void Navigation::wheel(eng::Event& e) {
    auto* w = dynamic_cast<eng::WheelEvent*>(&e);
    if (!w || !container || dragging_) return;
    const double width = container->width();
    // Beyond 600 the lower bound 300 - width stays below -300, as the clamp further down requires.
    if (width <= 600) return;
    coasting_ = false;
    xspeed = 0;
    // Two steps move the strip from -300 to -420. The clamp holds it inside the bounds, so no
    // spring back follows.
    container->setX(std::clamp(container->x() - w->steps * kWheelStep, 300 - width, -300.0));
}

// Also ends a drag in progress and turns pointer scrolling off, so activateListMove or
// finishedIdle has to set both up again.
void Navigation::stopAllMotion() {
    setStep(Step::None);
    isScrolling = false;
    setDragListening(false);
    setIconsTakeTaps(false);
}

Navigation::Activity Navigation::activity() const {
    Activity a;
    a.stripStep = step_ == Step::Strip || dragging_;  // a drag ends by coasting
    a.zoomStep = step_ == Step::Zoom;
    a.returnStep = step_ == Step::Return;
    a.fadeStep = step_ == Step::Fade;
    a.pointerScroll = isScrolling;
    a.dragListening = !dragConns_.empty();
    a.iconsTakeTaps = container && container->mouseChildren();
    return a;
}

void Navigation::idle() {
    if (idle_) return;  // a second question keeps what the first one stopped
    // The state is read before everything stops; afterwards there would be nothing left to record.
    Activity before = activity();
    stopAllMotion();
    idle_ = before;
}

void Navigation::finishedIdle() {
    // createViewItem, back and activateListMove drop the saved state, so a phase begun in the
    // meantime is not overwritten by the older one.
    if (!idle_) return;
    Activity a = *idle_;
    idle_.reset();
    if (a.stripStep) setStep(Step::Strip);
    else if (a.zoomStep) setStep(Step::Zoom);
    else if (a.returnStep) setStep(Step::Return);
    else if (a.fadeStep) setStep(Step::Fade);
    isScrolling = a.pointerScroll;
    setDragListening(a.dragListening);
    setIconsTakeTaps(a.iconsTakeTaps);
}

// ---- zooming and the menu ----

void Navigation::iconTapped(Navigator* n) {
    if (!n) return;
    // An item cannot be its own partner: in the combine and burn modes a tap on the highlighted
    // icon does nothing.
    const bool partner = highLightNavi && n != highLightNavi.get();
    if (itemViewType == ItemViewType::LIST_ITEMS) {
        createViewItem(n);
    } else if (itemViewType == ItemViewType::READY_COMBINE && partner) {
        ItemManager::getInstance().combineItems(highLightNavi->id, n->id);
    } else if (itemViewType == ItemViewType::READY_BURN && partner) {
        ItemManager::getInstance().burnItem(n->id);
    }
}

void Navigation::createViewItem(Navigator* n) {
    stopAllMotion();
    idle_.reset();
    if (!n || !container) return;
    // Null when the icon is not a direct child of the current strip; no zoom starts then.
    highLightNavi = std::dynamic_pointer_cast<Navigator>(container->childPtr(n));
    if (!highLightNavi) return;
    setStep(Step::Zoom);
}

void Navigation::zoomStep() {
    if (!highLightNavi || !container) {
        setStep(Step::None);
        return;
    }
    // Brings the chosen icon's centre to 80 left of the middle: an icon at 190 needs the strip at
    // -270.
    const double target = -highLightNavi->x() - 80;
    container->setX(container->x() + (target - container->x()) / division);
    for (auto& c : container->children()) {
        const bool sel = c == highLightNavi;
        easeScale(*c, sel ? kZoomScale : kOtherScale);
        easeAlpha(*c, sel ? 1 : 0);
    }
    // The chosen icon's scale alone decides the end. All values are then set exactly, and the menu
    // is built only once the icon stands still.
    if (std::abs(highLightNavi->scaleX() - kZoomScale) < 0.01) {
        for (auto& c : container->children()) {
            const bool sel = c == highLightNavi;
            c->setScale(sel ? kZoomScale : kOtherScale);
            c->setAlpha(sel ? 1 : 0);
        }
        container->setX(target);
        setStep(Step::None);
        buildMenu();
    }
}

void Navigation::buildMenu() {
    if (!stage() || !highLightNavi) return;
    menu = std::make_shared<ItemMenu>();
    menu->setName("menu");
    menu->create(highLightNavi->id);
    addChild(menu);
    // The menu starts 60 units right of the icon's edge: at width 200 the edge is at 20 and the
    // menu at 80. It is centred by its height, so its links must exist first.
    menu->setPosition(highLightNavi->width() / 2 - 20, -(menu->height() / 2));
    menuConn_ = menu->addEventListener(VelmontEvent::ITEM_MENU_CLICK, [this](eng::Event& e) {
        menuClicked(e.paramAs<std::string>());
    });
    buildTitle();
}

void Navigation::buildTitle() {
    if (!highLightNavi) return;
    if (itemTitle) removeChild(itemTitle.get());
    itemTitle = eng::ClipLibrary::shared().createClip("titleText");
    itemTitle->setName("title");
    itemTitle->setMouseEnabled(false);
    itemTitle->setMouseChildren(false);
    if (auto tf = itemTitle->findAs<eng::TextField>("panel/tf"))
        tf->setText(TextContentManager::getInstance().getItemName(highLightNavi->id));
    addChild(itemTitle);
    // For a clip centred on its origin this leaves 10 units above the title: a height of 40 gives
    // y = -170.
    itemTitle->setY(-200 + itemTitle->height() / 2 + 10);
}

void Navigation::removeMenuAndTitle() {
    if (menu) {
        menuConn_.disconnect();
        removeChild(menu.get());
        menu.reset();
        // Done only if a menu was open, so a return without one leaves the subtitle alone.
        TextContentManager::getInstance().updatePlaneSubtitle();
    }
    if (itemTitle) {
        removeChild(itemTitle.get());
        itemTitle.reset();
    }
}

void Navigation::menuClicked(const std::string& action) {
    if (!highLightNavi) return;
    // A copy of the id, so the calls below do not depend on the icon staying highlighted.
    const std::string key = highLightNavi->id;
    if (action == "use" || action == "open") {
        ItemManager::getInstance().useItem(key);
    } else if (action == "read") {
        openBook();
    } else if (action == "combine") {
        // The mode is set before back, because returnStep reads it to choose which icons light up.
        itemViewType = ItemViewType::READY_COMBINE;
        back();
    } else if (action == "burn") {
        itemViewType = ItemViewType::READY_BURN;
        back();
    } else if (action == "abandon") {
        itemViewType = ItemViewType::READY_ABANDON;
        // The menu stays up here; abandonCurrentItem is what takes it down and closes the gap.
        ItemManager::getInstance().abandonItem(key);
    } else if (action == "flip") {
        highLightNavi->doAction("flip");
    } else if (action == "back") {
        itemViewType = ItemViewType::LIST_ITEMS;
        back();
    }
}

// ---- back to the strip ----

void Navigation::back() {
    removeMenuAndTitle();
    stopAllMotion();
    idle_.reset();
    // Comes after stopAllMotion, which would otherwise cancel the return at once.
    setStep(Step::Return);
}

void Navigation::returnStep() {
    // The strip moves back inside its bounds while the icons change size.
    stripStep(false);
    if (!container) {
        setStep(Step::None);
        return;
    }
    // The width at normal scale: 140 at a scale of 1.4 gives 100. The gap to close is measured in
    // that size.
    const double selWidth = highLightNavi ? highLightNavi->width() / highLightNavi->scaleX() : 0;
    const int selIndex = highLightNavi ? highLightNavi->index : -1;
    auto& texts = TextContentManager::getInstance();
    for (auto& c : container->children()) {
        auto n = std::static_pointer_cast<Navigator>(c);
        const bool sel = n == highLightNavi;
        easeScale(*n, 1);
        // Icons that cannot be picked in the current mode stay dim and take no mouse input.
        double target = 0.2;
        bool taps = false;
        // Tested before the list mode, which abandoning also uses and which would light the
        // leaving icon up again.
        if (isAbandoning && sel) {
            target = 0;
        } else if (itemViewType == ItemViewType::LIST_ITEMS) {
            target = 1, taps = true;
        } else if (itemViewType == ItemViewType::READY_COMBINE && !sel) {
            target = 1, taps = true;
        } else if (itemViewType == ItemViewType::READY_BURN && !sel &&
                   std::string(texts.xmllist().child("items").child(n->id.c_str()).attribute("burnable").value()) ==
                       "true") {
            // Only the exact value "true" counts as burnable; an item without the attribute stays
            // dim.
            target = 1, taps = true;
        }
        easeAlpha(*n, target);
        n->setMouseEnabled(taps);
        if (isAbandoning && n->index > selIndex) {
            // Later icons slide left by the lost icon and one gap: after an icon 100 wide, one at
            // 190 goes to 40.
            const double goal = n->oriX - selWidth - kStripGap;
            n->setX(n->x() + (goal - n->x()) / division);
        }
    }
    // The highlighted icon's scale times the whole return; with none highlighted the return ends
    // in its first frame.
    if (highLightNavi && std::abs(highLightNavi->scaleX() - 1) >= 0.01) return;
    for (auto& c : container->children()) c->setScale(1);
    if (isAbandoning && highLightNavi) {
        for (auto& c : container->children()) {
            auto n = std::static_pointer_cast<Navigator>(c);
            if (n->index <= selIndex) continue;
            n->setX(n->oriX - selWidth - kStripGap);
            // Place and index are renewed together, so that the next abandoned item is measured
            // from the closed-up strip.
            n->oriX = n->x();
            n->index -= 1;
        }
        isAbandoning = false;
        // Removed only after the loop, which walks the same list of children.
        container->removeChild(highLightNavi.get());
        highLightNavi.reset();
    }
    setStep(Step::None);
    activateListMove();
}

void Navigation::abandonCurrentItem() {
    isAbandoning = true;
    // Back to the list mode, so that returnStep lights up the remaining icons and activateListMove
    // lets go of the highlight.
    itemViewType = ItemViewType::LIST_ITEMS;
    back();
}

// ---- the book ----

void Navigation::openBook() {
    if (!stage() || !highLightNavi) return;
    book = std::make_shared<Book>();
    book->setName("book");
    bookConn_ = book->addEventListener(FadeSprite::CLOSE, [this](eng::Event&) { bookClosed(); });
    book->createBook(highLightNavi->id);
    addChild(book);
    // The menu is only hidden, so bookClosed can fade it in again; the title is removed and built
    // anew after the fade.
    if (menu) menu->setVisible(false);
    highLightNavi->setVisible(false);
    if (itemTitle) {
        removeChild(itemTitle.get());
        itemTitle.reset();
    }
}

void Navigation::bookClosed() {
    bookConn_.disconnect();
    if (book) {
        auto keep = book;
        removeChild(book.get());
        book.reset();
    }
    if (highLightNavi) {
        highLightNavi->setVisible(true);
        // Icon and menu both start at zero, where fadeStep picks them up.
        highLightNavi->setAlpha(0);
    }
    if (menu) {
        menu->setVisible(true);
        menu->setAlpha(0);
    }
    setStep(Step::Fade);
}

void Navigation::fadeStep() {
    if (!highLightNavi) {
        setStep(Step::None);
        return;
    }
    double a = highLightNavi->alpha() + (1 - highLightNavi->alpha()) / division;
    const bool done = std::abs(1 - a) < 0.01;
    if (done) a = 1;
    highLightNavi->setAlpha(a);
    // The menu follows the icon's alpha, so the two appear together.
    if (menu) menu->setAlpha(a);
    if (done) {
        setStep(Step::None);
        buildTitle();
    }
}

// ---- the prompt bar ----

void Navigation::showComplexMenu() {
    if (complexMenu) {
        complexConn_.disconnect();
        removeChild(complexMenu.get());
    }
    // The prompt takes the first item's id and the mode; with nothing highlighted the id is empty.
    complexMenu = std::make_shared<ComplexMenu>(highLightNavi ? highLightNavi->id : std::string(), itemViewType);
    complexMenu->setName("prompt");
    complexMenu->setY(-200);
    complexConn_ = complexMenu->addEventListener(FadeSprite::CLOSE, [this](eng::Event&) { complexMenuBack(); });
    addChild(complexMenu);
}

void Navigation::complexMenuBack() {
    complexConn_.disconnect();
    if (complexMenu) {
        auto keep = complexMenu;
        removeChild(complexMenu.get());
        complexMenu.reset();
    }
    // Leads back to the first item's zoom and menu, not to the list.
    if (highLightNavi) createViewItem(highLightNavi.get());
}

// ---- the presentation of a new item ----

void Navigation::startPresentation() {
    newItemContainer = eng::ClipLibrary::shared().createClip("NewItemActionMovie");
    newItemContainer->setName("presentation");
    newItemContainer->setMouseEnabled(false);
    newItemContainer->setMouseChildren(false);
    if (auto holder = newItemContainer->findAs<eng::DisplayObjectContainer>("container")) {
        // The clip's first child gives way to the icon of the new item.
        if (holder->numChildren() > 0) holder->removeChildAt(0);
        holder->addChild(std::make_shared<Navigator>(newItemId));
    } else {
        eng::trace("items", "NewItemActionMovie has no \"container\"");
    }
    presentationConns_ += newItemContainer->addEventListener(clips::kNewItem, [this](eng::Event&) {
        if (!newItemContainer) return;
        // Clicks are let through only between this event and kFinishedNewItem, so the presentation
        // cannot be tapped away before or after.
        newItemContainer->setMouseEnabled(true);
        TextContentManager::getInstance().updateItemSubtitle(newItemId);
    });
    presentationConns_ += newItemContainer->addEventListener(clips::kFinishedNewItem, [this](eng::Event&) {
        if (!newItemContainer) return;
        newItemContainer->setMouseEnabled(false);
        TextContentManager::getInstance().updatePlaneSubtitle();
    });
    presentationConns_ += newItemContainer->addEventListener(clips::kQuitNewItem, [this](eng::Event&) {
        if (!stage()) return;
        VelmontEvent e(VelmontEvent::NAVIGATION_OUT);
        dispatchEvent(e);
    });
    presentationConns_ += newItemContainer->addEventListener(eng::events::CLICK, [this](eng::Event&) {
        presentationTapped();
    });
    addChild(newItemContainer);
}

void Navigation::presentationTapped() {
    if (!newItemContainer) return;
    // Cleared first, so no later event of the clip, such as the quit that sends NAVIGATION_OUT,
    // takes effect once the strip is shown.
    presentationConns_.clear();
    // Holds the clip until this function ends, since it was called from the clip's own click.
    auto keep = newItemContainer;
    removeChild(newItemContainer.get());
    newItemContainer.reset();
    buildStrip(false);
    if (container && container->numChildren() > 0)
        createViewItem(static_cast<Navigator*>(container->getChildAt(0)));
    TextContentManager::getInstance().updatePlaneSubtitle();
}

// ---- leaving ----

void Navigation::removedHandler() {
    // Motion and listeners end before the children are released, so no step or tap meets an icon
    // that is gone.
    stopAllMotion();
    idle_.reset();
    presentationConns_.clear();
    iconTaps_.clear();
    menuConn_.disconnect();
    bookConn_.disconnect();
    complexConn_.disconnect();
    removeChildren();
    container.reset();
    newItemContainer.reset();
    book.reset();
    complexMenu.reset();
    menu.reset();
    itemTitle.reset();
    // itemViewType and newItemId are kept, so adding this object again starts in the mode it was
    // left in.
    highLightNavi.reset();
}

}  // namespace game
