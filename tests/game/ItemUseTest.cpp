// Using items in the rooms of the house, through the real input path: the bar opened by its
// button, the item zoomed by a tap on its icon, "Use" (or "Open") chosen in its menu. The
// cutscenes are small stand-ins registered under the cutscenes' names for the length of a test.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "HouseHarness.h"
#include "TestScenes.h"
#include "game/ConfirmPanel.h"
#include "game/managers/ItemUseManager.h"
#include "game/navigation/ItemMenu.h"
#include "game/navigation/Navigation.h"
#include "game/managers/Inventory.h"

namespace {

using game::ItemManager;
using game::ItemUseManager;
using Bar = ItemManager::BarState;
using Strings = std::vector<std::string>;

// A cutscene stand-in: plain intro and outro, then it rests. Registered under a cutscene's name.
class StandInMovie : public testscenes::TestScreen {
public:
    StandInMovie(std::string name, std::string qualified) : TestScreen(std::move(name)), q_(std::move(qualified)) {}
    std::string qualifiedName() const override { return q_; }

private:
    std::string q_;
};

// Puts stand-ins in the cutscenes' places and gives the places back afterwards.
struct StandInMovies {
    std::map<std::string, game::SceneRegistry::Factory> previous;
    explicit StandInMovies(Strings names = {game::Scenes::HookMovie.qualifiedName(), game::Scenes::EatMovie.qualifiedName(),
                                            game::Scenes::DogDrunkMovie.qualifiedName(), game::Scenes::GetWaterMovie.qualifiedName()}) {
        auto& r = game::SceneRegistry::getInstance();
        for (auto& q : names) {
            previous[q] = r.remove(q);
            const std::string id = q.substr(q.find("::") + 2);
            r.add(q, [id, q](const std::string&) { return std::make_shared<StandInMovie>(id, q); });
        }
    }
    // For a test of a cutscene that does not exist (yet): takes the name away.
    void withdraw(const std::string& q) { game::SceneRegistry::getInstance().remove(q); }
    ~StandInMovies() {
        auto& r = game::SceneRegistry::getInstance();
        for (auto& [q, f] : previous) {
            r.remove(q);
            if (f) r.add(q, f);
        }
    }
};

struct Uses : house::House {
    StandInMovies movies;
    Uses() { status().language = "en"; }

    ItemManager& items() { return ItemManager::getInstance(); }
    game::Inventory& held() { return game::Inventory::getInstance(); }
    game::Navigation* nav() { return items().navigation(); }
    void settle(int n) { driver.advanceFrames(n); }
    bool tapObject(eng::DisplayObject* o) {
        eng::Point p;
        if (!o || !driver.reachablePoint(o, p)) return false;
        driver.tap(p.x, p.y);
        return true;
    }
    // Flags as "isX" (true), "!isX" (false) or "name=number".
    void setFlags(const Strings& flags) {
        for (auto& f : flags) {
            auto eq = f.find('=');
            if (eq != std::string::npos) status().setField(f.substr(0, eq), std::stoi(f.substr(eq + 1)));
            else if (f[0] == '!') set(f.substr(1), false);
            else set(f);
        }
    }
    std::string flagFaults(const Strings& flags) {
        std::string faults;
        for (auto& f : flags) {
            auto eq = f.find('=');
            bool ok = eq != std::string::npos
                          ? status().field(f.substr(0, eq)).asNumber() == std::stod(f.substr(eq + 1))
                          : status().field(f[0] == '!' ? f.substr(1) : f).asBool() == (f[0] != '!');
            if (!ok) faults += " " + f;
        }
        return faults;
    }
    // Enters the room holding the items (front first), opens the bar and zooms the item.
    void zoomIn(const std::string& room, const Strings& keys, const std::string& item, const std::string& arg = {}) {
        ASSERT_TRUE(enter(room, "1", arg)) << room;
        held().itemList = keys;
        ASSERT_TRUE(tapObject(items().itemButton()));
        settle(20);
        ASSERT_EQ(items().barState(), Bar::Open);
        ASSERT_TRUE(tapObject(nav()->navigatorFor(item))) << item;
        settle(40);
        ASSERT_TRUE(nav()->menu) << item;
    }
    bool choose(const std::string& action) {
        return tapObject(nav() && nav()->menu ? nav()->menu->getChildByName(action) : nullptr);
    }
};

// Every use rule and its refusals: (item, room, flags) → (flags after, items after, the line
// said, and the switch: the scene entered, the outro of the room, the intro of the scene and
// its entry argument).
TEST(ItemUse, EveryUseRule) {
    struct Case {
        const char* item;
        const char* room;
        Strings flags, held;
        Strings flagsAfter, heldAfter;
        const char* said;  // text key, or "" when the rule says nothing
        const char* to;    // scene id, or null when the bar stays open
        const char *out = "", *in = "", *arg = "";
    };
    const char* no = nullptr;
    const Case cases[] = {
        // The plane opens anywhere and becomes the help note.
        {"plane", "House12", {}, {"hook", "plane"}, {}, {"helppaper", "hook"}, "", no},
        {"plane", "House30", {}, {"plane"}, {}, {"helppaper"}, "", no},
        // The hook, on the plane in the tree only.
        {"hook", "House12_0", {"isPlaneOnTree"}, {"hook"}, {"isPlaneOnTree"}, {"hook"}, "", "HookMovie", "1", "", ""},
        {"hook", "House12_0", {"!isPlaneOnTree", "isPlaneOnGround"}, {"hook"}, {}, {"hook"}, "item_cannt_use", no},
        {"hook", "House12", {"isPlaneOnTree"}, {"hook"}, {}, {"hook"}, "item_cannt_use", no},
        // The lighter lights the dark kitchen room once and stays.
        {"lighter1", "House18", {"!isKichenBright"}, {"lighter1"}, {"isKichenBright"}, {"lighter1"}, "", "House18",
         "2", "2", ""},
        {"lighter1", "House18", {"isKichenBright"}, {"lighter1"}, {}, {"lighter1"}, "item_cannt_use", no},
        {"lighter1", "House17", {"!isKichenBright"}, {"lighter1"}, {"!isKichenBright"}, {"lighter1"}, "item_cannt_use", no},
        // Food for the dog, while it is out and awake; the plate comes back first, unpresented.
        {"meat", "House13", {"isDogOut", "!isDogDown"}, {"wine", "meat"}, {"!isDogDown"}, {"wine"}, "", "EatMovie",
         "3", "", ""},
        {"meat_plate", "House13", {"isDogOut"}, {"wine", "meat_plate"}, {"!isDogDown"}, {"plate", "wine"}, "",
         "EatMovie", "3", "", ""},
        {"meat_plate_wine", "House13", {"isDogOut"}, {"hook", "meat_plate_wine"}, {}, {"plate", "hook"}, "",
         "DogDrunkMovie", "3", "", ""},
        {"meat_plate_wine", "House13", {"!isDogOut"}, {"meat_plate_wine"}, {}, {"meat_plate_wine"}, "item_cannt_use", no},
        {"meat", "House13", {"isDogOut", "isDogDown"}, {"meat"}, {}, {"meat"}, "item_cannt_use", no},
        {"meat", "House18", {"isDogOut"}, {"meat"}, {}, {"meat"}, "item_cannt_use", no},
        // The cup at the tap.
        {"cup", "House19_0", {}, {"cup"}, {}, {}, "", "GetWaterMovie", "1", "", ""},
        {"cup", "House19", {}, {"cup"}, {}, {"cup"}, "item_cannt_use", no},
        // The stone man into its slot.
        {"stoneman", "House32_2", {}, {"key0", "stoneman"}, {"isStoneManIn"}, {"key0"}, "", "House32_2", "1", "1", ""},
        {"stoneman", "House32", {}, {"stoneman"}, {"!isStoneManIn"}, {"stoneman"}, "item_cannt_use", no},
        // Water and then the folder for the old man, each once he has asked for it.
        {"cup_water", "House30", {"isOldGuyOnBed", "isWaterRequest"}, {"cup_water"}, {"isWaterUsed"}, {}, "",
         "House30", "1", "1", ""},
        {"cup_water", "House30", {"isOldGuyOnBed", "!isWaterRequest"}, {"cup_water"}, {"!isWaterUsed"},
         {"cup_water"}, "item_cannt_use", no},
        {"cup_water", "House30", {"isOldGuyOnBed", "isWaterRequest", "isWaterUsed"}, {"cup_water"}, {},
         {"cup_water"}, "item_cannt_use", no},
        {"folder", "House30", {"isOldGuyOnBed", "isWaterUsed", "isFolderRequest"}, {"folder"}, {"isFolderUsed"}, {},
         "", "House30", "1", "1", ""},
        {"folder", "House30", {"isOldGuyOnBed", "!isWaterUsed", "isFolderRequest"}, {"folder"}, {"!isFolderUsed"},
         {"folder"}, "item_cannt_use", no},
        {"folder", "House30", {"isOldGuyOnBed", "isWaterUsed", "!isFolderRequest"}, {"folder"}, {"!isFolderUsed"},
         {"folder"}, "item_cannt_use", no},
        {"folder", "House30", {"!isOldGuyOnBed", "isWaterUsed", "isFolderRequest"}, {"folder"}, {"!isFolderUsed"},
         {"folder"}, "item_cannt_use", no},
        // The wire at the telephone.
        {"wire", "House14_0", {}, {"wire"}, {"isWireUsed"}, {}, "", "House14_0", "1", "1", ""},
        {"wire", "House14", {}, {"wire"}, {"!isWireUsed"}, {"wire"}, "item_cannt_use", no},
        // A mixture has no rule anywhere.
        {"meat^wine", "House13", {"isDogOut"}, {"meat^wine"}, {}, {"meat^wine"}, "item_cannt_use", no},
        // Keys, offered in the keyholes only: the stone man first, then the light.
        {"key3", "House32_1", {"!isStoneManIn", "isMirrorLightOn"}, {"key3"}, {"selectedKey=0"}, {"key3"}, "confused", no},
        {"key3", "House32_1", {"!isStoneManIn", "!isMirrorLightOn"}, {"key3"}, {}, {"key3"}, "confused", no},
        {"key3", "House32_1", {"isStoneManIn", "!isMirrorLightOn"}, {"key3"}, {"selectedKey=0"}, {"key3"}, "too_dark", no},
        {"key4", "House32_1", {"isStoneManIn", "isMirrorLightOn"}, {"key4", "key5"}, {"selectedKey=6"},
         {"key4", "key5"}, "", "House32_1", "1", "1", "use_key"},
    };
    ASSERT_EQ(Uses().line("item_cannt_use"), "You can't use this item.");
    for (const Case& c : cases) {
        const std::string what = std::string(c.item) + " in " + c.room;
        SCOPED_TRACE(what);
        Uses g;
        g.setFlags(c.flags);
        g.zoomIn(c.room, c.held, c.item);
        if (HasFatalFailure()) return;
        const std::string action = std::string(c.item) == "plane" ? "open" : "use";
        const game::ItemMenu* menu = g.nav()->menu.get();
        ASSERT_TRUE(g.choose(action));
        EXPECT_EQ(g.subtitle(), *c.said ? g.line(c.said) : "");
        if (!c.to) {
            EXPECT_EQ(g.flagFaults(c.flagsAfter), "");
            EXPECT_EQ(g.held().itemList, c.heldAfter);
            // The bar stays open on the item, or presents what the item became.
            EXPECT_FALSE(g.items().switchWaiting());
            ASSERT_EQ(g.items().barState(), Bar::Open);
            ASSERT_TRUE(g.nav());
            if (action == "open") {
                EXPECT_EQ(g.items().newItemId, "helppaper");
                EXPECT_TRUE(g.nav()->newItemContainer);
            } else {
                EXPECT_EQ(g.nav()->menu.get(), menu);  // untouched: the player can go on
            }
            g.settle(30);
            EXPECT_EQ(g.current(), c.room);
            continue;
        }
        // The bar closes first; the room is left once it has closed, and only then does the
        // item change anything.
        ASSERT_TRUE(g.items().switchWaiting());
        EXPECT_EQ(g.items().barState(), Bar::Closing);
        EXPECT_EQ(g.nav(), nullptr);
        EXPECT_EQ(g.items().waitingSwitch()->sceneId, c.to);
        EXPECT_EQ(g.items().waitingSwitch()->outId, c.out);
        EXPECT_EQ(g.items().waitingSwitch()->inId, c.in);
        EXPECT_EQ(g.current(), c.room);
        EXPECT_EQ(g.flagFaults(c.flags), "");
        EXPECT_EQ(g.held().itemList, c.held);
        g.driver.runUntilIdle();
        EXPECT_EQ(g.flagFaults(c.flagsAfter), "");
        EXPECT_EQ(g.current(), c.to);
        ASSERT_TRUE(g.shown());
        EXPECT_EQ(g.shown()->roomId(), c.arg);
        EXPECT_EQ(g.status().getText(game::Flags::currentSceneInId), c.in);
        EXPECT_EQ(g.held().itemList, c.heldAfter);
    }
}

// Each key goes into the keyholes under its slot value, and the keyholes are entered ready to
// take it; a slot value gives back the same key.
TEST(ItemUse, EachKeyIsOfferedToTheKeyholesUnderItsSlotValue) {
    const std::pair<const char*, int> slots[] = {{"key0", 1}, {"key1", 2}, {"key2", 3}, {"key3", 4},
                                                 {"key4", 6}, {"key5", 5}, {"key6", 7}};
    for (auto [key, value] : slots) {
        SCOPED_TRACE(key);
        EXPECT_EQ(ItemUseManager::slotValue(key), value);
        EXPECT_EQ(ItemUseManager::keyForSlot(value), key);
        Uses g;
        g.setFlags({"isStoneManIn"});
        g.zoomIn("House32_1", {"hook", key}, key);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(g.choose("use"));
        g.driver.runUntilIdle();
        EXPECT_EQ(g.status().getNumber(game::Flags::selectedKey), value);
        EXPECT_EQ(g.current(), "House32_1");
        EXPECT_EQ(g.shown()->roomId(), "use_key");
        EXPECT_EQ(g.status().getText(game::Flags::currentSceneRoomId), "use_key");
        EXPECT_TRUE(g.held().hasItem(key));  // until it is put into a hole
    }
    EXPECT_EQ(ItemUseManager::slotValue("silverkey"), 0);
    EXPECT_EQ(ItemUseManager::keyForSlot(0), "");
    EXPECT_EQ(ItemUseManager::keyForSlot(8), "");
}

// Nothing burns: a confirmed burn says so and keeps the item. No shipped item is burnable, so
// the strip never offers one; the question is asked as the overlay asks it.
TEST(ItemUse, ABurnIsRefusedAfterTheQuestion) {
    Uses g;
    g.zoomIn("House18", {"meat", "wine", "lighter1"}, "lighter1");
    ASSERT_FALSE(HasFatalFailure());
    g.items().burnItem("wine");
    auto panel = dynamic_cast<game::ConfirmPanel*>(g.main->getChildByName("confirmPanel"));
    ASSERT_TRUE(panel);
    g.settle(20);
    ASSERT_TRUE(g.tapObject(panel->confirmLink()));
    EXPECT_EQ(g.subtitle(), "You can't burn this item here.");
    g.settle(30);
    EXPECT_EQ(g.main->getChildByName("confirmPanel"), nullptr);
    EXPECT_EQ(g.held().itemList, (Strings{"meat", "wine", "lighter1"}));
    EXPECT_FALSE(g.items().switchWaiting());
    ASSERT_EQ(g.items().barState(), Bar::Open);
    EXPECT_TRUE(g.nav()->menu);  // the overlay took up again where the question stopped it
    EXPECT_EQ(g.current(), "House18");
}

// A cutscene that is not registered: the rule still does its part in the room, says in the
// trace why it stays, and the bar closes over the room instead of showing items no longer held.
TEST(ItemUse, ACutsceneThatIsNotThereLeavesThePlayerInTheRoom) {
    Uses g;
    g.movies.withdraw(game::Scenes::DogDrunkMovie.qualifiedName());
    g.setFlags({"isDogOut"});
    g.zoomIn("House13", {"meat_plate_wine"}, "meat_plate_wine");
    ASSERT_FALSE(HasFatalFailure());
    house::TraceCapture trace;
    ASSERT_TRUE(g.choose("use"));
    EXPECT_NE(trace.joined().find(game::Scenes::DogDrunkMovie.qualifiedName()), std::string::npos) << trace.joined();
    EXPECT_EQ(g.held().itemList, (Strings{"plate"}));
    g.driver.runUntilIdle();
    EXPECT_EQ(g.items().barState(), Bar::Closed);
    EXPECT_EQ(g.current(), "House13");
    EXPECT_TRUE(g.shown()->mouseChildren());
}

// Another switch that starts while the bar closes for a use (the seam: nothing in the rooms
// starts one then today) must not cost the item: the cup stays held until its cutscene is
// really entered, and the bar is free for the next use and for a restart.
TEST(ItemUse, ASwitchStartedWhileTheBarClosesLeavesTheItemUsableAgain) {
    struct Case {
        const char* what;
        std::function<game::ScenePtr()> other;
    };
    const Case cases[] = {
        {"another room: the use is refused when the bar has closed",
         [] { return game::SceneRegistry::getInstance().create(game::Rooms::House19); }},
        {"a cutscene: it takes the bar away while the use waits",
         [] { return std::make_shared<testscenes::TestScreen>("SomeMovie"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Uses g;
        g.zoomIn("House19_0", {"cup", "hook"}, "cup");
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(g.choose("use"));
        ASSERT_TRUE(g.items().switchWaiting());
        auto leaving = g.shown();
        ASSERT_TRUE(g.manager().switchDirect(c.other()));
        while (g.items().barState() != Bar::Closed) g.driver.frame();
        EXPECT_TRUE(g.manager().switching());
        EXPECT_FALSE(leaving->mouseChildren());  // the room on its way out takes no taps
        g.driver.runUntilIdle();
        EXPECT_NE(g.current(), "GetWaterMovie");
        EXPECT_FALSE(g.items().switchWaiting());
        EXPECT_EQ(g.held().itemList, (Strings{"cup", "hook"}));

        g.zoomIn("House19_0", {"cup", "hook"}, "cup");
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(g.choose("use"));
        g.driver.runUntilIdle();
        EXPECT_EQ(g.current(), "GetWaterMovie");
        EXPECT_EQ(g.held().itemList, (Strings{"hook"}));

        ASSERT_TRUE(g.enter("House19", "1"));
        ASSERT_TRUE(g.tapObject(g.items().restartButton()));
        g.settle(15);
        EXPECT_TRUE(g.main->getChildByName("confirmPanel"));
    }
}

}  // namespace

// A room reads the flags when it is built: the room an item re-enters shows at once what the
// item has changed.
TEST(ItemUse, TheRoomReEnteredShowsWhatTheItemChanged) {
    // frame 0: the child is shown; else the frame it stands on.
    struct Case { const char* room; const char* item; Strings flags; const char* child; int frame; };
    const Case cases[] = {
        {"House18", "lighter1", {"isLighter1"}, "meat", 0},                          // the steak in the light
        {"House32_2", "stoneman", {"isMirrorDown", "isSlotShown", "isMirrorLightOn"}, "slot", 3},  // filled, lit
    };
    for (const Case& c : cases) {
        Uses g;
        g.setFlags(c.flags);
        g.zoomIn(c.room, {c.item}, c.item);
        ASSERT_TRUE(g.choose("use")) << c.item;
        g.driver.runUntilIdle();
        ASSERT_EQ(g.current(), c.room) << c.item;
        auto shown = g.driver.findPath(std::string("bg/") + c.child);
        ASSERT_TRUE(shown && shown->visible() && shown->parent()) << c.item << ": no " << c.child;
        if (c.frame) {
            auto clip = dynamic_cast<eng::MovieClip*>(shown);
            ASSERT_TRUE(clip) << c.child;
            EXPECT_EQ(clip->currentFrame(), c.frame) << c.item;
        }
    }
}
