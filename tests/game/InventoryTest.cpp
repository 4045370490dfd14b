// The inventory played through the real input path: the bar over a room, the presentation of
// a new item, the strip, the zoomed item and its menu, the questions, and the book.
#include <gtest/gtest.h>

#include "GameHarness.h"
#include "TestScenes.h"
#include "engine/display/TextField.h"
#include "game/ConfirmPanel.h"
#include "game/constants/ItemViewType.h"
#include "game/managers/AnimatedDisplayUtil.h"
#include "game/managers/ItemManager.h"
#include "game/managers/LineBreaks.h"
#include "game/navigation/Navigation.h"
#include "game/managers/Inventory.h"

namespace {

using game::ItemManager;
using game::ItemViewType;
using game::Navigation;
using Bar = ItemManager::BarState;

// The clip library is shared by the whole process, so the directory is loaded once however many
// tests ask. The path is taken from this source file's location, so the content folder must be
// there when the tests run.
void loadStandInIcons() {
    static bool loaded = false;
    if (loaded) return;
    loaded = true;
    eng::ClipLibrary::shared().loadDirectory(std::filesystem::path(__FILE__).parent_path() / "content");
}

// The booted game with a test room on screen and its item bar built.
struct Inventory : harness::BootedGame {
    std::shared_ptr<testscenes::TestRoom> room;

    // Touch is noted and the language set before the room is switched in, so the bar is built
    // under the conditions a test asks for. The game boots into its loader, which is the scene the
    // room replaces.
    explicit Inventory(const std::string& roomId = "House12", bool touch = false, const char* lang = "en") {
        loadStandInIcons();
        if (touch) eng::services().app->noteTouch();
        auto stageLayer = main->sceneStage();
        // The loader is taken from the bottom of the scene layer as a shared pointer, because
        // switchScene needs the outgoing scene as well as the new one.
        auto loader = std::dynamic_pointer_cast<game::Scene>(stageLayer->childPtr(stageLayer->getChildAt(0)));
        room = std::make_shared<testscenes::TestRoom>(roomId);
        game::GameStatus::getInstance().language = lang;
        game::SceneManager::getInstance().switchScene(loader, room);
        settle();
    }
    ItemManager& items() { return ItemManager::getInstance(); }
    game::Inventory& held() { return game::Inventory::getInstance(); }
    // Null while the bar is closed, and already null while it is closing. Fetch it again after
    // anything that may close the bar instead of keeping the pointer.
    Navigation* nav() { return items().navigation(); }
    void settle(int n = 60) { driver.advanceFrames(n); }
    // Puts keys straight at the back of the list, with no presentation and no check for
    // duplicates. newItem differs: it puts the new key at the front.
    void give(std::initializer_list<const char*> keys) {
        for (auto k : keys) held().itemList.push_back(k);
    }
    // Taps where the object can really be hit and returns false without tapping when it is null or
    // has no reachable point. Tests rely on that false to show that something is covered or
    // switched off.
    bool tapObject(eng::DisplayObject* o) {
        eng::Point p;
        if (!o || !driver.reachablePoint(o, p)) return false;
        driver.tap(p.x, p.y);
        return true;
    }
    bool tapItemButton() { return tapObject(items().itemButton()); }
    bool tapIcon(const std::string& key) { return tapObject(nav() ? nav()->navigatorFor(key) : nullptr); }
    bool choose(const std::string& action) {
        // Links in the menu are found by their action name; with no navigation or no menu the
        // result is false rather than a crash.
        return tapObject(nav() && nav()->menu ? nav()->menu->getChildByName(action) : nullptr);
    }
    // Looks the question up by name on the main layer, so null means that no question is open.
    game::ConfirmPanel* panel() { return dynamic_cast<game::ConfirmPanel*>(main->getChildByName("confirmPanel")); }
    bool confirm() { return tapObject(panel() ? panel()->confirmLink() : nullptr); }
    bool cancel() { return tapObject(panel() ? panel()->cancelLink() : nullptr); }
    // Returns nothing because it uses ASSERT. A failure here ends this helper but not the calling
    // test, which goes on with the bar in whatever state it was left.
    void openStrip() {
        ASSERT_TRUE(tapItemButton());
        settle(20);
        ASSERT_EQ(items().barState(), Bar::Open);
    }
    // Waits until the icon has grown and its menu has come; choose needs that menu.
    void zoom(const std::string& key) {
        ASSERT_TRUE(tapIcon(key));
        settle(40);
        ASSERT_TRUE(nav()->menu);
    }
    std::string subtitle() { return text().shownText(); }
};

// ---- the presentation ----

TEST(Inventory, APresentationLeftAloneClosesTheBarAtFrame97) {
    Inventory g;
    EXPECT_TRUE(game::PlayableScene::newItem("hook"));
    g.settle(7);  // the background opens
    ASSERT_EQ(g.items().barState(), Bar::Open);
    auto movie = g.nav()->newItemContainer;
    ASSERT_TRUE(movie);
    // The clip stands on frame 1 after the opening, so nine more frames bring it to frame 10,
    // where the name appears.
    g.driver.advanceFrames(9);
    EXPECT_EQ(movie->currentFrame(), 10);
    EXPECT_EQ(g.subtitle(), "A hook");
    // Runs on to frame 96, the last on which the bar is still open, so the single frame after it
    // pins the closing to exactly 97.
    g.driver.advanceFrames(96 - 10);
    EXPECT_EQ(g.items().barState(), Bar::Open);
    g.driver.frame();  // frame 97
    EXPECT_EQ(g.items().barState(), Bar::Closing);
    // The navigation is gone as soon as closing starts, before the bar reaches Closed.
    EXPECT_EQ(g.nav(), nullptr);
    EXPECT_EQ(g.subtitle(), "");
    g.settle(10);
    EXPECT_EQ(g.items().barState(), Bar::Closed);
    // The room's exits are visible again once the bar has closed.
    EXPECT_TRUE(g.room->getItemBtn("btn01")->visible());
}

// The start counts and the end does not: 10 and 87 open the item, 9 and 88 do not.
TEST(Inventory, OnlyATapBetweenFrames10And88OpensTheItem) {
    struct Case { int frame; bool opens; };
    for (Case c : {Case{5, false}, Case{9, false}, Case{10, true}, Case{50, true}, Case{87, true}, Case{88, false},
                   Case{92, false}}) {
        // A new game for each case, since a tap that opens the item ends the presentation.
        Inventory g;
        g.items().newItem("meat");
        g.settle(7);
        auto movie = g.nav()->newItemContainer;
        while (movie->currentFrame() < c.frame) g.driver.frame();
        g.driver.tap(300, 200);  // lands while the clip shows that frame
        if (c.opens) {
            EXPECT_EQ(g.nav()->newItemContainer, nullptr) << c.frame;
            g.settle(40);
            ASSERT_TRUE(g.nav()->menu) << c.frame;
            EXPECT_EQ(g.nav()->menu->actions(), (std::vector<std::string>{"use", "combine", "back"}));
            // The opened item keeps the view type NEW_ITEM although it now has the ordinary menu
            // of a zoomed item.
            EXPECT_EQ(g.nav()->itemViewType, ItemViewType::NEW_ITEM);
        } else if (g.nav()) {
            // Guarded because the navigation is null once the bar closes. While it is there, a tap
            // outside the window must leave the presentation running and bring no menu.
            EXPECT_TRUE(g.nav()->newItemContainer) << c.frame;
            EXPECT_FALSE(g.nav()->menu) << c.frame;
        }
    }
}

TEST(Inventory, NewItemRefusesAHeldKeyAndPresentsAtOnceOverAnOpenBar) {
    Inventory g;
    g.give({"hook"});
    g.openStrip();
    // A key already held is refused with a message and the list stays as it was. A key not held is
    // taken below with no wait for the bar, which is open already.
    EXPECT_FALSE(g.items().newItem("hook"));
    EXPECT_EQ(g.subtitle(), "You already have this item.");
    EXPECT_EQ(g.held().itemList.size(), 1u);
    EXPECT_TRUE(g.items().newItem("cup"));
    EXPECT_EQ(g.nav()->itemViewType, ItemViewType::NEW_ITEM);
    // A new item goes to the front of the list, before the hook held earlier.
    EXPECT_EQ(g.held().itemList.front(), "cup");
}

TEST(Inventory, AnEmptyBarSaysSo) {
    Inventory g;
    g.openStrip();
    EXPECT_EQ(g.subtitle(), "You have no item...");
    // The strip still exists when empty; it just has no icons.
    EXPECT_EQ(g.nav()->container->numChildren(), 0);
}

// ---- combining ----

TEST(Inventory, TheCombinationRule) {
    // The item a is zoomed first and b is tapped as its partner. Either order of meat and plate
    // gives meat_plate, which replaces both. A refused mixture uses up nothing, and neither does
    // one whose result is already held: the list stays meat_plate, meat, plate.
    struct Case { const char *a, *b; const char* held; std::vector<std::string> after; const char* said; };
    const Case cases[] = {
        {"meat", "plate", nullptr, {"meat_plate"}, ""},
        {"plate", "meat", nullptr, {"meat_plate"}, ""},
        {"wine", "meat_plate", nullptr, {"meat_plate_wine"}, ""},
        {"meat_plate", "wine", nullptr, {"meat_plate_wine"}, ""},
        {"meat", "wine", nullptr, {"meat", "wine"}, "You can't mix these two items."},
        {"meat", "hook", nullptr, {"meat", "hook"}, "You can't mix these two items."},
        {"meat", "plate", "meat_plate", {"meat_plate", "meat", "plate"}, "You already have this item."},
    };
    for (const Case& c : cases) {
        // The result is put in before the two parts, so the expected list in the last row starts
        // with it.
        Inventory g;
        if (c.held) g.give({c.held});
        g.give({c.a, c.b});
        g.openStrip();
        g.zoom(c.a);
        ASSERT_TRUE(g.choose("combine"));
        g.settle(30);
        ASSERT_TRUE(g.tapIcon(c.b)) << c.a << "+" << c.b;
        g.settle(15);
        ASSERT_TRUE(g.confirm());
        g.settle(12);
        EXPECT_EQ(g.held().itemList, c.after) << c.a << "+" << c.b;
        // An empty text in the table means that no message is asserted, not that the line must be
        // empty.
        if (*c.said) {
            EXPECT_EQ(g.subtitle(), c.said) << c.a << "+" << c.b;
        }
        EXPECT_EQ(g.panel(), nullptr);
    }
}

TEST(Inventory, AMixtureIsNamedThroughTheCombineTemplateInBothLanguages) {
    eng::ClipLibrary noIcons;
    harness::GameServices s;
    // With no clips in the library there is no icon for the mixture itself, so the key joins the
    // parts with ^ in a fixed order: plate and meat give meat^plate. With the test icons loaded
    // the same pair gives meat_plate. An empty key means that the two do not mix.
    EXPECT_EQ(ItemManager::combinedKey("plate", "meat", &noIcons), "meat^plate");
    EXPECT_EQ(ItemManager::combinedKey("meat", "wine", &noIcons), "");
    auto& t = game::TextContentManager::getInstance();
    game::GameStatus::getInstance().language = "en";
    const std::string en = t.getItemName("meat^plate");
    // Only the two part names are looked for, so the wording of the template around them can
    // change without breaking this.
    EXPECT_NE(en.find("A steak"), std::string::npos);
    EXPECT_NE(en.find("A plate"), std::string::npos);
    game::GameStatus::getInstance().language = "cn";
    const std::string cn = t.getItemName("meat^plate");
    EXPECT_NE(cn.find("一块肉排"), std::string::npos);
    EXPECT_NE(cn.find("一个盘子"), std::string::npos);
}

TEST(Inventory, RefusedCombinationBrowsesAgainInCombineMode) {
    Inventory g;
    g.give({"meat", "wine", "hook"});
    g.openStrip();
    g.zoom("meat");
    g.choose("combine");
    g.settle(30);
    auto meat = g.nav()->navigatorFor("meat");
    // The item being combined stays in the strip, faded to about 0.2, and cannot be chosen as its
    // own partner.
    EXPECT_NEAR(meat->alpha(), 0.2, 0.02);
    EXPECT_FALSE(g.tapIcon("meat"));  // the selected icon ignores taps
    ASSERT_TRUE(g.tapIcon("wine"));
    g.settle(15);
    g.confirm();
    g.settle(15);
    // A refusal does not leave combine mode: meat is still selected and another partner can be
    // tried without zooming it again.
    EXPECT_EQ(g.nav()->itemViewType, ItemViewType::READY_COMBINE);
    EXPECT_TRUE(g.nav()->complexMenu);
    EXPECT_TRUE(g.tapIcon("hook"));  // the strip takes taps again
    EXPECT_TRUE(g.panel());
}

// ---- dropping ----

TEST(Inventory, DroppingTheMiddleOfThreeSlidesTheRest) {
    Inventory g;
    g.give({"hook", "combine", "cup"});  // "combine" stands for a mixture's icon
    g.held().itemList[1] = "hook^cup";
    g.openStrip();
    // Both measures are taken before the drop, because the mixture's icon no longer exists
    // afterwards and the cup's place will have changed.
    const double cupX = g.nav()->navigatorFor("cup")->oriX;
    const double w = g.nav()->navigatorFor("hook^cup")->width();
    g.zoom("hook^cup");
    // A mixture joined with ^ offers abandon where a plain item that can be mixed offers combine.
    EXPECT_EQ(g.nav()->menu->actions(), (std::vector<std::string>{"use", "abandon", "back"}));
    g.choose("abandon");
    g.settle(15);
    ASSERT_TRUE(g.confirm());
    g.settle(40);
    EXPECT_EQ(g.held().itemList, (std::vector<std::string>{"hook", "cup"}));
    auto cup = g.nav()->navigatorFor("cup");
    EXPECT_EQ(g.nav()->navigatorFor("hook^cup"), nullptr);
    // The cup moves left by the width of the removed icon plus the gap of 50: a mixture 100 wide
    // would move it by 150. Its index drops from 2 to 1 to match the list.
    EXPECT_DOUBLE_EQ(cup->x(), cupX - w - 50);
    EXPECT_EQ(cup->index, 1);
    EXPECT_EQ(g.nav()->container->numChildren(), 2);
}

TEST(Inventory, ConfirmTappedTwiceQuicklyRunsItsActionOnce) {
    Inventory g;
    int runs = 0, closes = 0;
    auto panel = std::make_shared<game::ConfirmPanel>();
    // The action adds the number of its arguments, here one. So runs equal to 1 shows both that it
    // ran once and that its argument arrived; running twice would give 2.
    panel->create("?", [&](const game::ConfirmPanel::Args& a) { runs += int(a.size()); }, {"x"});
    auto c = panel->addEventListener(game::FadeSprite::CLOSE, [&](eng::Event&) {
        EXPECT_EQ(runs, 1);  // the action ran before the close event
        ++closes;
    });
    g.main->addChild(panel);
    g.settle(15);
    eng::Point p;
    ASSERT_TRUE(g.driver.reachablePoint(panel->confirmLink(), p));
    g.driver.tap(p.x, p.y);
    // No frame is run between the two taps, so the panel is still on screen and has to refuse the
    // second by itself.
    g.driver.tap(p.x, p.y);
    g.settle(15);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(panel->parent(), nullptr);
}

// The plate is as tall as its question: the links come right under the text, and a longer
// question makes a taller plate with the same margins.
TEST(Inventory, TheQuestionsPlateIsSizedToItsText) {
    Inventory g;
    struct Shown { double plateTop, plateBottom, textBottom, confirmTop, cancelBottom; };
    // Shows a question, measures it in stage coordinates after the fade-in, and removes it again
    // so that the next one is measured alone.
    auto show = [&](const std::string& text) {
        auto panel = std::make_shared<game::ConfirmPanel>();
        panel->create(text, nullptr);
        g.main->addChild(panel);
        g.settle(15);
        auto plate = panel->find("panel/plate")->getBounds(nullptr);
        auto tf = panel->findAs<eng::TextField>("panel/tf");
        // Uses the height of the text itself, not of its field, which may be taller than what is
        // written in it.
        const double textBottom = tf->getBounds(nullptr).y + tf->textHeight();
        Shown s{plate.y, plate.y + plate.height, textBottom, panel->confirmLink()->getBounds(nullptr).y,
                panel->cancelLink()->getBounds(nullptr).y + panel->cancelLink()->getBounds(nullptr).height};
        g.main->removeChild(panel.get());
        return s;
    };
    const Shown one = show("Are you sure to restart this game?");
    // The item names hold no-break spaces, as the game's own texts do, so that a line break does
    // not fall inside a name. The longer question wraps onto more lines.
    const Shown three = show("Are you sure to abandon \"Mixture of \"A\u00A0bottle\u00A0of\u00A0strong\u00A0wine\" "
                             "and \"A\u00A0steak\"\"?");
    for (const Shown& s : {one, three}) {
        EXPECT_GT(s.confirmTop, s.textBottom);
        EXPECT_LT(s.confirmTop - s.textBottom, 30);  // no empty room between text and links
        EXPECT_LT(s.cancelBottom, s.plateBottom);
        EXPECT_LT(s.plateBottom - s.cancelBottom, 35);
        EXPECT_NEAR((s.plateTop + s.plateBottom) / 2, 200, 8);  // centred (the fade-in slide aside)
    }
    // Fixed margins alone would also pass with a plate of constant height; this asks that the
    // longer question adds more than 20 units.
    EXPECT_GT(three.plateBottom - three.plateTop, one.plateBottom - one.plateTop + 20);
}

TEST(Inventory, NothingBelowAnOpenPanelTakesTaps) {
    Inventory g;
    g.give({"hook"});
    auto panel = std::make_shared<game::ConfirmPanel>();
    panel->create("?", nullptr);
    g.main->addChild(panel);
    // One frame is enough: the panel must block what is below it from the start, while it is still
    // fading in. The false results come from tapObject finding no reachable point.
    g.driver.frame();
    EXPECT_FALSE(g.tapItemButton());
    EXPECT_FALSE(g.tapObject(g.room->getItemBtn("btn01")));
}

// ---- menus ----

TEST(Inventory, MenusPerItemAndRoom) {
    using V = std::vector<std::string>;
    // The links depend on the item and on the room: key3 can be used in House32_1 but not in
    // House30, and for the folder it is the other way round. back is present in every row and
    // comes last.
    struct Case { const char* key; const char* room; V links; };
    const Case cases[] = {
        {"hook", "House12", {"use", "back"}},
        {"plane", "House12", {"open", "back"}},
        {"meat", "House12", {"use", "combine", "back"}},
        {"wine", "House12", {"combine", "back"}},
        {"diary", "House12", {"read", "back"}},
        {"silverkey", "House12", {"back"}},
        {"helppaper", "House12", {"back"}},
        {"key3", "House32_1", {"use", "back"}},
        {"key3", "House30", {"back"}},
        {"key0", "House32_2", {"back"}},
        {"folder", "House30", {"use", "back"}},
        {"folder", "House32_1", {"back"}},
        {"meat^wine", "House12", {"use", "abandon", "back"}},
    };
    for (const Case& c : cases) {
        // The room is given when the game is built, so each row starts its own.
        Inventory g(c.room);
        g.give({c.key});
        g.openStrip();
        g.zoom(c.key);
        EXPECT_EQ(g.nav()->menu->actions(), c.links) << c.key << " in " << c.room;
    }
}

TEST(Inventory, TheTitleNamesTheItemAndBackReturnsToTheStrip) {
    Inventory g("House12", false, "cn");
    g.give({"cup", "hook"});
    g.openStrip();
    g.zoom("hook");
    auto tf = g.nav()->itemTitle->findAs<eng::TextField>("panel/tf");
    EXPECT_EQ(tf->text(), "一把铁钩");
    g.choose("back");
    g.settle(40);
    EXPECT_FALSE(g.nav()->menu);
    EXPECT_FALSE(g.nav()->itemTitle);
    // Going back has to undo the zoom completely; an icon left at another scale would no longer
    // fit its place in the strip.
    EXPECT_DOUBLE_EQ(g.nav()->navigatorFor("hook")->scaleX(), 1);
    EXPECT_TRUE(g.tapIcon("cup"));
}

// ---- the strip ----

std::vector<const char*> manyKeys() {
    // Nine icons are used so that the strip is wider than the stage's 600 units; narrower strips
    // are centred and do not scroll.
    return {"hook", "diary", "meat", "plane", "wine", "plate", "cup", "key0", "key1"};
}

void giveMany(Inventory& g) {
    for (auto k : manyKeys()) g.held().itemList.push_back(k);
}

TEST(Inventory, ANarrowStripIsCentredAndCannotBeDragged) {
    Inventory g("House12", true);
    g.give({"hook", "cup"});
    g.openStrip();
    auto strip = g.nav()->container;
    g.settle(60);
    // The strip's origin is the middle of the stage, so half its width to the left centres it. A
    // strip 200 wide stands at -100.
    EXPECT_NEAR(strip->x(), -strip->width() / 2, 0.5);
    // There is nothing to scroll, so the drag listener is not attached at all.
    EXPECT_FALSE(g.nav()->activity().dragListening);
}

TEST(Inventory, OnTouchTheStripDragsCoastsAndSpringsBack) {
    Inventory g("House12", true);
    giveMany(g);
    g.openStrip();
    auto strip = g.nav()->container;
    const double w = strip->width();
    // The limits below depend on this: the strip rests between 300 - w, with its right end at the
    // stage's right edge, and -300, with its left end at the left edge.
    ASSERT_GT(w, 600);
    g.settle(40);
    EXPECT_NEAR(strip->x(), -300, 1);  // the left end at the stage's left edge
    // Drag left by 200 and let go: it coasts on a little.
    g.driver.press(500, 330);
    // Ten moves of 20 make 200 units, and the strip follows one to one, from -300 to -500.
    for (int i = 1; i <= 10; ++i) g.driver.move(500 - 20 * i, 330);
    const double atRelease = strip->x();
    EXPECT_NEAR(atRelease, -500, 1);
    g.driver.release(300, 330);
    g.settle(3);
    EXPECT_LT(strip->x(), atRelease);
    g.settle(80);
    EXPECT_GE(strip->x(), 300 - w - 0.5);
    EXPECT_LE(strip->x(), -300 + 0.5);
    // Past the right end: it springs back so no gap shows.
    g.driver.press(500, 330);
    // 800 units to the left is a longer pull than the strip's end allows, so the release has to
    // bring it back.
    for (int i = 1; i <= 20; ++i) g.driver.move(500 - 40 * i, 330);
    g.driver.release(-300, 330);
    g.settle(80);
    EXPECT_NEAR(strip->x(), 300 - w, 0.5);
    // Past the left end.
    g.driver.press(20, 330);
    for (int i = 1; i <= 20; ++i) g.driver.move(20 + 40 * i, 330);
    g.driver.release(820, 330);
    g.settle(80);
    EXPECT_NEAR(strip->x(), -300, 0.5);
    EXPECT_FALSE(g.nav()->isScrolling);
    // A drag that starts on an icon carries it along under the finger: the release over it
    // opens nothing.
    eng::Point on;
    ASSERT_TRUE(g.driver.reachablePoint(strip->getChildAt(1), on));
    g.driver.press(on.x, on.y);
    for (int i = 1; i <= 10; ++i) g.driver.move(on.x - 20 * i, on.y);
    g.driver.release(on.x - 200, on.y);
    g.settle(80);
    // Without a distinction between drag and tap, the icon under the finger at the release would
    // count as tapped and start to zoom.
    EXPECT_FALSE(g.nav()->menu);
    EXPECT_FALSE(g.nav()->highLightNavi);
}

TEST(Inventory, WithoutTouchThePointerScrollsTheStrip) {
    Inventory g;
    giveMany(g);
    g.openStrip();
    auto strip = g.nav()->container;
    const double w = strip->width();
    EXPECT_TRUE(g.nav()->isScrolling);
    EXPECT_TRUE(g.nav()->activity().dragListening);  // a mouse drags it too
    // 300 is the middle of the stage, where the scroll speed is zero, so this gives a resting
    // position to measure from.
    g.driver.move(300, 330);
    g.settle(30);
    const double still = strip->x();
    g.settle(5);
    EXPECT_NEAR(strip->x(), still, 1e-9);  // the middle holds it
    // Moving the pointer also runs a frame, so the strip has already taken one step when it is
    // read. The step is -(500 - 300) / 10 = -20.
    g.driver.move(500, 330);
    const double before = strip->x();
    EXPECT_NEAR(before - still, -20, 1e-9);  // a tenth of the distance, against the pointer's side
    g.driver.frame();
    EXPECT_NEAR(strip->x() - before, -20, 1e-9);  // a tenth of the distance, against the pointer's side
    g.settle(200);
    // Pushed against the right end, it is held just past it by the scroll speed.
    EXPECT_NEAR(strip->x(), 300 - w - 20, 0.5);
    // At the left edge the speed is -(0 - 300) / 10 = 30, so the strip ends up held 30 beyond its
    // resting place of -300.
    g.driver.move(0, 330);
    g.settle(200);
    EXPECT_NEAR(strip->x(), -300 + 30, 0.5);
    EXPECT_TRUE(g.nav()->activity().stripStep);  // the step keeps running while browsing
}

// Under a mouse the pointer aims and scrolls at once; these are driven as a hand does it: the
// pointer arrives, a few frames pass, the button goes down, a few more, and it comes up.
eng::Point centreOf(eng::DisplayObject* o) { return o->getBounds(nullptr).center(); }

// Scrolls the strip by the pointer (below the icons) until the icon stands near the middle.
void bringNear(Inventory& g, const std::string& key) {
    // The pointer at 100 or 500 moves the strip by 20 a frame, which cannot jump over the 200-unit
    // window around the middle. The height 340 lies below the icons, as resting on one would stop
    // the scrolling. The number of tries is limited, so an icon that cannot get there ends the
    // loop without an error.
    for (int i = 0; i < 400; ++i) {
        const double x = centreOf(g.nav()->navigatorFor(key)).x;
        if (x > 200 && x < 400) break;
        g.driver.move(x < 200 ? 100 : 500, 340);
    }
}

// The frames between arriving, pressing and releasing matter: in them a strip that still scrolled
// would slide the icon away from under the pointer.
void mouseClick(Inventory& g, eng::Point at) {
    g.driver.move(at.x, at.y);
    g.settle(3);
    g.driver.press(at.x, at.y);
    g.settle(3);
    g.driver.release(at.x, at.y);
}

TEST(Inventory, UnderAMouseCombiningAsksAboutThePartnerUnderThePointerWhenPressed) {
    Inventory g;
    giveMany(g);
    g.openStrip();
    bringNear(g, "plate");
    g.zoom("plate");
    ASSERT_TRUE(g.choose("combine"));
    g.settle(40);
    bringNear(g, "meat");
    // Aimed just inside the edge that a strip scrolling by the pointer would pull away.
    const eng::Rect meat = g.nav()->navigatorFor("meat")->getBounds(nullptr);
    // An icon right of the middle makes the strip scroll left, so its right edge leaves the
    // pointer first. Left of the middle it is the other edge.
    const bool right = meat.center().x > 300;
    mouseClick(g, {right ? meat.x + meat.width - 2 : meat.x + 2, meat.center().y});
    g.settle(15);
    ASSERT_TRUE(g.panel());
    // The zoomed item is named first and the partner second. Had the strip slid by one icon, the
    // second name would be different.
    EXPECT_EQ(game::linebreaks::readable(g.panel()->text()), "Are you sure to mix \"A plate\" and \"A steak\"?");
}

TEST(Inventory, UnderAMouseTheStripHoldsStillOnAnItemAndScrollsElsewhere) {
    Inventory g;
    giveMany(g);
    g.openStrip();
    auto strip = g.nav()->container;
    bringNear(g, "plane");
    const eng::Point plane = centreOf(g.nav()->navigatorFor("plane"));
    // Away from the middle the pointer would normally scroll, so an unmoved strip shows that
    // resting on the icon is what holds it.
    g.driver.move(plane.x + 40, plane.y);  // off the centre, on the icon
    const double held = strip->x();
    g.settle(30);
    EXPECT_DOUBLE_EQ(strip->x(), held);
    EXPECT_TRUE(g.nav()->pointerOnIcon());
    g.driver.move(plane.x + 40, 340);  // below it, in the same column
    g.settle(1);
    // Two steps, one run by the move and one by settle. With the plane at 300 the pointer is at
    // 340, and each step is -4, so the strip moves by -8.
    EXPECT_NEAR(strip->x() - held, -(plane.x + 40 - 300) / 10 * 2, 1e-9);
}

TEST(Inventory, UnderAMouseADragMovesTheStripAsAFingerDoesAndTheWheelScrollsIt) {
    Inventory g;
    giveMany(g);
    g.openStrip();
    auto strip = g.nav()->container;
    const double w = strip->width();
    // The pointer rests in the middle first, so no scrolling by pointer is mixed into the distance
    // measured for the drag.
    g.driver.move(300, 200);
    g.settle(40);
    // A 500-unit drag to the left, starting on an icon: the strip follows the pointer, and the
    // release opens nothing.
    const double start = strip->x();
    g.driver.press(300, 200);
    for (int i = 1; i <= 10; ++i) g.driver.move(300 - 50 * i, 200);
    // Exact to 1e-9: while the button is down the strip follows the pointer and the scrolling by
    // pointer adds nothing.
    EXPECT_NEAR(strip->x() - start, -500, 1e-9);
    g.driver.release(-200, 200);
    g.settle(80);
    EXPECT_FALSE(g.nav()->menu);
    EXPECT_FALSE(g.nav()->highLightNavi);
    EXPECT_GE(strip->x(), 300 - w - 0.5);
    // The release must not throw the strip back towards where it started; coasting and the end
    // limit may change the distance by up to 50.
    EXPECT_LE(strip->x(), start - 450);
    // The wheel, with the pointer resting on an item: a notch on moves the strip left, and it
    // stops at either end.
    const eng::Point on = centreOf(g.nav()->navigatorFor("cup"));
    const double before = strip->x();
    g.driver.wheel(on.x, on.y, 1);
    // A notch is 60 units, cut short when less than that is left before the right end.
    EXPECT_NEAR(strip->x(), std::max(before - 60, 300 - w), 1e-9);
    // Forty notches are 2400 units, more than enough to reach the end. Unlike scrolling by
    // pointer, the wheel stops exactly on the limit.
    for (int i = 0; i < 40; ++i) g.driver.wheel(300, 200, 1);
    EXPECT_DOUBLE_EQ(strip->x(), 300 - w);
    for (int i = 0; i < 40; ++i) g.driver.wheel(300, 200, -1);
    EXPECT_DOUBLE_EQ(strip->x(), -300);
}

// ---- idle and resume ----

TEST(Inventory, FinishedIdleGivesBackExactlyWhatIdleStopped) {
    // Each case brings the bar into a different state, and activity() is compared before and
    // after, so that idling is checked for what it gives back and not just for what it stops.
    struct Case {
        const char* name;
        bool touch;
        std::function<void(Inventory&)> reach;
    };
    const Case cases[] = {
        {"browsing by pointer", false, [](Inventory& g) { g.settle(5); }},
        {"browsing by touch", true, [](Inventory& g) { g.settle(2); }},
        {"zooming", false, [](Inventory& g) { g.tapIcon("meat"); g.settle(3); }},
        {"viewing", false, [](Inventory& g) { g.zoom("meat"); }},
        {"returning", false, [](Inventory& g) { g.zoom("meat"); g.choose("back"); g.settle(2); }},
        {"combine mode", false, [](Inventory& g) { g.zoom("meat"); g.choose("combine"); g.settle(40); }},
        {"burn mode", true, [](Inventory& g) { g.zoom("meat"); g.nav()->itemViewType = "READY_BURN"; g.choose("back"); g.nav()->itemViewType = "READY_BURN"; g.settle(40); }},
        {"reading", false, [](Inventory& g) { g.zoom("diary"); g.choose("read"); g.settle(20); }},
        {"fading back from the book", false, [](Inventory& g) {
             g.zoom("diary");
             g.choose("read");
             g.settle(20);
             // One frame after the tap the book is still fading out, which leaves an animation in
             // progress for idling to interrupt.
             g.tapObject(g.nav()->book->backBtn.get());
             g.driver.frame();
         }},
    };
    for (const Case& c : cases) {
        Inventory g("House12", c.touch);
        giveMany(g);
        g.openStrip();
        c.reach(g);
        // A copy, so it keeps the state from before idling while the navigation changes.
        const Navigation::Activity before = g.nav()->activity();
        g.items().idleNavigation(true);
        // A default Activity is the state with nothing running or listening.
        EXPECT_EQ(g.nav()->activity(), Navigation::Activity{}) << c.name;
        g.settle(5);
        // Repeated idling must not save the stopped state over the saved one, or resuming would
        // give back nothing.
        g.items().idleNavigation(true);  // a second question changes nothing
        g.items().idleNavigation(false);
        EXPECT_EQ(g.nav()->activity(), before) << c.name;
        // A second resume must not attach listeners or start steps again on top of those already
        // restored.
        g.items().idleNavigation(false);  // nor does a second answer
        EXPECT_EQ(g.nav()->activity(), before) << c.name;
    }
}

TEST(Inventory, AfterResumingAZoomTheMenuStillComes) {
    Inventory g;
    giveMany(g);
    g.openStrip();
    g.tapIcon("hook");
    g.settle(2);
    g.items().idleNavigation(true);
    // Long enough for the zoom to have finished had it kept running; the missing menu shows that
    // it really was halted.
    g.settle(30);
    EXPECT_FALSE(g.nav()->menu);
    g.items().idleNavigation(false);
    g.settle(30);
    EXPECT_TRUE(g.nav()->menu);
}

// ---- switching from the bar ----

TEST(Inventory, ADeferredSwitchWaitsForTheBarAndCannotBeReplaced) {
    Inventory g;
    g.give({"hook"});
    g.openStrip();
    auto next = std::make_shared<testscenes::TestRoom>("House13");
    auto other = std::make_shared<testscenes::TestRoom>("House14");
    // The first request is accepted and waits for the bar to close. A second one is refused with
    // false and leaves the first target in place.
    EXPECT_TRUE(g.items().quitToScene(next, "1", "1"));
    EXPECT_FALSE(g.items().quitToScene(other));
    EXPECT_EQ(g.items().barState(), Bar::Closing);
    EXPECT_EQ(game::SceneManager::getInstance().currentSceneId(), "House12");
    // While it closes, neither the room's exits nor the restart button take taps.
    g.driver.frame();
    // These points are tapped directly because tapObject sends no tap to something it cannot
    // reach, and here the tap has to be sent to show that it has no effect.
    auto centre = [](eng::DisplayObject* o) { return o->getBounds(nullptr).center(); };
    const eng::Point exit = centre(g.room->getItemBtn("btn01")), restart = centre(g.items().restartButton());
    // The exit is on screen again already, so the absence of an exit tap below is not explained by
    // a hidden button.
    ASSERT_TRUE(g.room->getItemBtn("btn01")->visible());
    g.driver.tap(exit.x, exit.y);
    g.driver.tap(restart.x, restart.y);
    g.settle(15);
    EXPECT_EQ(g.room->exitTaps, 0);
    EXPECT_EQ(g.panel(), nullptr);
    g.settle(10);
    EXPECT_EQ(game::SceneManager::getInstance().currentSceneId(), "House13");
    // Gives the new room time to come in before its bar is tried.
    g.settle(60);
    EXPECT_EQ(g.items().barState(), Bar::Closed);
    EXPECT_TRUE(g.tapObject(g.items().restartButton()));  // the new room's bar is live
}

TEST(Inventory, RestartFromTheBarPlaysTheOutroFromFrame17AndEmptiesTheLists) {
    Inventory g;
    g.give({"hook"});
    // Something is put in the set-aside list too, so that the restart is seen to empty both lists.
    g.held().savedItemList = {"cup"};
    g.settle(5);
    ASSERT_TRUE(g.tapObject(g.items().restartButton()));
    g.settle(15);
    ASSERT_TRUE(g.panel());
    EXPECT_EQ(g.panel()->text(), "Are you sure to restart this game?");
    ASSERT_TRUE(g.cancel());
    g.settle(15);
    // Cancelling leaves the items alone, and the restart button can be tapped again afterwards.
    EXPECT_EQ(g.held().itemList.size(), 1u);
    ASSERT_TRUE(g.tapObject(g.items().restartButton()));
    g.settle(15);
    ASSERT_TRUE(g.confirm());
    EXPECT_EQ(g.room->mainMovie()->currentFrame(), 17);
    // The loader is current as soon as the restart is confirmed, while the old room is still
    // playing its outro. The lists are emptied at that moment too, not when the outro ends.
    EXPECT_EQ(game::SceneManager::getInstance().currentSceneId(), "LoadScene");
    EXPECT_TRUE(g.held().itemList.empty());
    EXPECT_TRUE(g.held().savedItemList.empty());
    g.settle(40);
    EXPECT_EQ(g.items().itemClip(), nullptr);
}

TEST(Inventory, SetAsideItemsComeBackAfterTheNewOnes) {
    Inventory g;
    g.give({"hook", "cup"});
    // Setting items aside empties the list in use. Loading them later appends them, so wire,
    // picked up in between, stays in front of hook and cup.
    g.held().saveItem();
    EXPECT_TRUE(g.held().itemList.empty());
    g.held().itemList = {"wire"};
    game::PlayableScene::loadItem();
    EXPECT_EQ(g.held().itemList, (std::vector<std::string>{"wire", "hook", "cup"}));
    EXPECT_TRUE(game::PlayableScene::hasItem("cup"));
}

TEST(Inventory, ShowingTwiceInARowStillFadesOverFiveFrames) {
    harness::BootedGame g;
    auto s = std::make_shared<eng::Sprite>();
    g.main->addChild(s);
    game::AnimatedDisplayUtil::animatedShow(*s);
    g.driver.frame();
    // The second call comes when the fade is one frame in. It must neither start again from zero
    // nor run a second fade beside the first: alpha stays at 0.2 and goes on by 0.2 a frame to
    // 1.0.
    game::AnimatedDisplayUtil::animatedShow(*s);
    EXPECT_NEAR(s->alpha(), 0.2, 1e-9);
    for (double want : {0.4, 0.6, 0.8, 1.0}) {
        g.driver.frame();
        EXPECT_NEAR(s->alpha(), want, 1e-9);
    }
}

// ---- icons ----

TEST(Inventory, TheHelpNoteShowsThePaperPasswordWithItsLeadingZero) {
    harness::GameServices s;
    loadStandInIcons();
    // Stored as text, since a number would lose the leading zero and the note would show 42051.
    game::GameStatus::getInstance().set(game::Flags::pswdOnPaper, std::string("042051"));
    game::Navigator note("helppaper");
    EXPECT_EQ(note.icon()->findAs<eng::TextField>("codetxt")->text(), "042051");
    game::Navigator coin("coin");
    // The first flip gives SIDE1 and the second SIDE2, so the side follows from the number of
    // flips.
    coin.doAction("flip");
    EXPECT_EQ(coin.icon()->currentLabel(), "SIDE1");
    coin.doAction("flip");
    EXPECT_EQ(coin.icon()->currentLabel(), "SIDE2");
    game::Navigator mixture("meat^wine");
    // A mixture with no icon of its own is drawn with the general clip named combine.
    EXPECT_EQ(mixture.icon()->timeline().name, "combine");
}

}  // namespace
