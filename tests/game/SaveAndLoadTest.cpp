// Saving and continuing: the save string, the play time, and the game played from the loader
// through the title, quit and started again on the same data folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "GameHarness.h"
#include "engine/backends/desktop/FileStoreService.h"
#include "engine/services/Trace.h"
#include "engine/time/Runtime.h"
#include "game/managers/Inventory.h"
#include "game/movies/house/FeatureMovie.h"
#include "game/navigation/TextLink.h"
#include "game/managers/SaveAndLoadManager.h"
#include "game/managers/SceneRegistry.h"
#include "game/scenes/LoadScene.h"
#include "game/scenes/StartScene.h"

namespace fs = std::filesystem;
using game::Flags;
using game::GameStatus;
using game::SaveAndLoadManager;
using game::StatusValue;

namespace {

// One start of the program on a data folder: the file stores, the root, a headless stage.
// Destroying it is quitting, or being killed: only what was flushed is there next time.
struct Start {
    // The same object that is installed as the stores service. It is kept here so the tests can
    // read this run's stores directly through stored() and files->open().
    std::shared_ptr<eng::FileStoreService> files;
    // What was installed before this run. The destructor puts it back, so whatever comes after
    // does not go on using this run's folder.
    eng::Services previous;
    // Filled by the sink set in the constructor, one entry for each line traced during this run,
    // and searched by traced().
    std::vector<std::string> traces;
    eng::TraceSink previousSink;
    std::unique_ptr<eng::HeadlessDriver> driver;
    std::shared_ptr<game::Main> main;

    // The order matters: services and trace sink go in before the singletons are reset and Main is
    // built, so anything these steps store or trace lands in this run's folder and list. The
    // driver must exist before Main can be put on its stage.
    explicit Start(const fs::path& dir) {
        files = std::make_shared<eng::FileStoreService>(dir);
        std::string why;
        // EXPECT rather than ASSERT, because ASSERT returns from the function it stands in and
        // cannot be used in a constructor. A folder that is still locked is reported with the
        // reason.
        EXPECT_TRUE(files->lock(&why)) << why;
        eng::Services s;
        s.audio = std::make_shared<eng::SilentAudioService>();
        s.stores = files;
        s.http = std::make_shared<eng::FakeHttpService>();
        previous = eng::installServices(s);
        // The lambda holds this object's address, so a Start must stay where it was built while
        // the sink is installed.
        previousSink = eng::setTraceSink([this](std::string_view l) { traces.emplace_back(l); });
        game::resetAllSingletons();
        eng::ClipLibrary::shared();
        driver = std::make_unique<eng::HeadlessDriver>();
        main = std::make_shared<game::Main>();
        driver->stage().addChild(main);
    }
    // Takes the run down in the reverse order: Main leaves the stage and is released before the
    // driver goes, and the singletons are reset while this run's services are still there. The
    // sink comes out before the member it writes to is destroyed. Tests that start twice close the
    // first Start in a block of its own, so it is gone before the second one locks the folder.
    ~Start() {
        driver->stage().removeChildren();
        main.reset();
        driver.reset();
        game::resetAllSingletons();
        eng::setTraceSink(previousSink);
        eng::installServices(previous);
    }
    // Falls back on a plain text when there is no scene, so a comparison fails with something
    // readable.
    std::string current() const { return game::SceneManager::getInstance().currentSceneId().value_or("(none)"); }
    // Null unless the scene in place is the title. The pointer owns nothing, so fetch it again
    // after a scene change instead of keeping it.
    game::StartScene* title() const {
        return dynamic_cast<game::StartScene*>(game::SceneManager::getInstance().inScene().get());
    }
    // From the loader to the title at rest, in a language.
    void toTitle(const std::string& lang = "en") {
        // The language button is tapped once the loader has come to rest. The language picks the
        // button by name: "cn" taps "cnBtn". A failed ASSERT in here leaves this helper and not
        // the test that called it.
        driver->runUntilIdle();
        ASSERT_TRUE(driver->tapPath(lang + "Btn"));
        driver->runUntilIdle();
        ASSERT_EQ(current(), "StartScene");
    }
    // Returns whether the tap was taken, and runs to rest either way, so current() then names the
    // scene the tap finally led to. A test that has to see a scene on the way there calls
    // driver->tapPath() itself.
    bool tap(const std::string& path) {
        bool ok = driver->tapPath(path);
        driver->runUntilIdle();
        return ok;
    }
    bool traced(std::string_view part) const {
        for (auto& t : traces)
            if (t.find(part) != std::string::npos) return true;
        return false;
    }
    // An absent save comes back without a value, which keeps "never saved" apart from a save that
    // is empty.
    std::optional<std::string> stored(const char* store) const { return files->open(store)->get("savedata"); }
};

// Gives each test a folder of its own. It outlives the Start objects, which are locals of the test
// body, and that is what lets a second Start find what the first one left.
class SavedGame : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "dh-saves-XXXXXX").string();
        // mkdtemp writes the final name over the X's in place, so it needs a writable buffer, and
        // dir can be taken from it only afterwards.
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
    }
    void TearDown() override { fs::remove_all(dir); }
    // Puts a save string where the game keeps it, as an earlier run would have.
    void writeSave(const std::string& save, const char* store = SaveAndLoadManager::SO_NAME) {
        // A short-lived service of its own, gone when this function returns. Call it before the
        // Start that is to find the save; the explicit flush is what puts the value on disk for
        // it.
        eng::FileStoreService files(dir);
        auto s = files.open(store);
        s->set("savedata", save);
        ASSERT_TRUE(s->flush());
    }
    fs::path dir;
};

// A save that continues in House13 by entrance 1. Other tests make their variants by replacing
// pieces of this text or by adding "&name=value" at its end, so a change to its wording must be
// carried over to the pieces they search for.
const std::string kGood =
    "&isHook=true&isPlaneOnTree=false&keyArray=,,,,,,&gameTime=3&pswdOnPaper=123456&currentSceneRoomId="
    "&currentSceneId=scenes.house::House13&currentSceneInId=1&items=hook,plane&saveditems=";

// ---------------------------------------------------------------------------------------------
// The save string as it is written and read

TEST(SaveString, AFreshRecordComesBackWithEveryValueAndType) {
    harness::GameServices services;
    auto& fresh = GameStatus::getInstance();
    std::string save = SaveAndLoadManager::compressGameData(fresh, {}, {});
    EXPECT_NE(save.find("&keyArray=,,,,,,&"), std::string::npos) << save;  // seven empty slots, six commas
    // Both lists close the string, and are written even when empty: "&items=" has 7 characters and
    // "&saveditems=" has 12, together 19.
    EXPECT_EQ(save.substr(save.size() - 19), "&items=&saveditems=");
    auto data = SaveAndLoadManager::extractGameData(save);
    ASSERT_TRUE(data);
    // The lists are optional values, so this also tells an empty list from a missing one: without
    // a value the comparison would fail.
    EXPECT_EQ(data->items, std::vector<std::string>{});
    EXPECT_EQ(data->savedItems, std::vector<std::string>{});
    // Equal counts, together with the lookup by name below, show that no field is lost or added on
    // the way.
    ASSERT_EQ(data->fields.size(), fresh.fields().size());
    for (size_t i = 0; i < data->fields.size(); ++i) {
        auto& [name, value] = data->fields[i];
        const StatusValue& was = fresh.field(name);
        SCOPED_TRACE(name);
        if (name == Flags::keyArray.name) {
            // Slots carry no type in the text, so an empty one is read as an empty string. The
            // list is therefore compared with seven of those and not with the fresh value.
            EXPECT_EQ(value, StatusValue(StatusValue::List(7, StatusValue(""))));
        } else if (name == Flags::pswdOnPaper.name) {
            // Digits come back as a number unless they start with a zero; the text is the same.
            EXPECT_EQ(SaveAndLoadManager::valueText(value), was.asText());
        } else {
            EXPECT_EQ(value, was);
        }
    }
}

TEST(SaveString, ValuesAreTypedByTheFirstRuleThatFits) {
    using L = StatusValue::List;
    // A comma makes a list before anything else is tried, and its entries stay text: "true,2"
    // gives "true" and "2", neither a flag nor a number. Text that only resembles a number is kept
    // as it is: "012", "2.50" and "+4" would lose characters if written back from a number, and
    // "1e400" is beyond the range of a double. "undefined" is read as a text, although an unset
    // value is written that way.
    const std::vector<std::pair<std::string, StatusValue>> cases = {
        {"true", true},        {"false", false},     {"0", 0},           {"42", 42},
        {"-3", -3},            {"2.5", 2.5},         {"012", "012"},     {"2.50", "2.50"},
        {"+4", "+4"},          {"", ""},             {"undefined", "undefined"}, {"null", "null"},
        {"inf", "inf"},        {"nan", "nan"},       {"1e400", "1e400"}, {"House12", "House12"},
        {"5,1,,,,,", L{"5", "1", "", "", "", "", ""}}, {"true,2", L{"true", "2"}},
    };
    for (auto& [text, want] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(SaveAndLoadManager::typedValue(text), want);
    }
    // Written back: numbers in fixed notation, unset as "undefined", unset slots empty.
    EXPECT_EQ(SaveAndLoadManager::valueText(2.5), "2.5");
    // A whole number gets no decimal point, so it reads back equal to the integer it was.
    EXPECT_EQ(SaveAndLoadManager::valueText(4.0), "4");
    EXPECT_EQ(SaveAndLoadManager::valueText(StatusValue()), "undefined");
    EXPECT_EQ(SaveAndLoadManager::valueText(L{5, 1, {}, {}, {}, {}, {}}), "5,1,,,,,");
}

// Round numbers, large and small, are written without an exponent and read back as numbers;
// the exponent form earlier builds wrote still reads as the number it was.
TEST(SaveString, NumbersAreWrittenAndReadInFixedNotation) {
    // The large values go past what integers can carry: 9007199254740992 is 2 to the 53rd, where
    // doubles stop holding every whole number, and 1e21 does not fit in 64 bits. The small ones
    // are where default formatting would turn to an exponent.
    const std::vector<std::pair<double, std::string>> cases = {
        {100000, "100000"},       {300000, "300000"},     {1e6, "1000000"},
        {-250000, "-250000"},     {1e15, "1000000000000000"}, {1e21, "1000000000000000000000"},
        {9007199254740992.0, "9007199254740992"}, {0.5, "0.5"}, {0.001, "0.001"},
        {1e-7, "0.0000001"},      {0.25e-5, "0.0000025"},
    };
    for (auto& [number, text] : cases) {
        SCOPED_TRACE(text.substr(0, 30));
        EXPECT_EQ(SaveAndLoadManager::valueText(number), text);
        EXPECT_EQ(SaveAndLoadManager::typedValue(text), StatusValue(number));
    }
    for (auto& [old, number] : std::vector<std::pair<std::string, double>>{{"1e+05", 1e5}, {"3e+05", 3e5}, {"1e-07", 1e-7}})
        EXPECT_EQ(SaveAndLoadManager::typedValue(old), StatusValue(number)) << old;
    // Written, read and written again, any double keeps its value and its text.
    for (double d : {1e308, 5e-324, 123456.789, -0.1}) {
        // The extremes of the range: 1e308 takes 309 digits in fixed notation, and 5e-324 is the
        // smallest positive double, with more than 300 zeros behind the point. A buffer or
        // precision of fixed size would show up here.
        std::string t = SaveAndLoadManager::valueText(d);
        EXPECT_EQ(SaveAndLoadManager::typedValue(t), StatusValue(d)) << t;
    }
}

TEST(SaveString, PiecesAreReadAsTheyCome) {
    struct Case {
        std::string save;
        std::vector<std::pair<std::string, StatusValue>> fields;
        // No value means the piece was not in the save at all; an empty list means it was there
        // with nothing after the "=".
        std::optional<std::vector<std::string>> items, saved;
    };
    // Reading does not judge or merge: a name that comes twice gives two entries in the order of
    // the text. Empty pieces and pieces without a name, such as the "&" and "&=skip" in the third
    // case, are passed over.
    const std::vector<Case> cases = {
        {"&a=1&items=hook,key1&saveditems=plane", {{"a", 1}}, {{"hook", "key1"}}, {{"plane"}}},
        {"&lonely&items=&saveditems=", {{"lonely", "undefined"}}, {{}}, {{}}},  // no "=": "undefined"
        {"&a=x=y&&=skip&items=hook", {{"a", "x"}}, {{"hook"}}, std::nullopt},   // up to the next "="
        {"before=1&a=true", {{"a", true}}, std::nullopt, std::nullopt},          // nothing before the first "&"
        {"&a=1&a=2", {{"a", 1}, {"a", 2}}, std::nullopt, std::nullopt},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.save);
        auto d = SaveAndLoadManager::extractGameData(c.save);
        ASSERT_TRUE(d);
        EXPECT_EQ(d->fields, c.fields);
        EXPECT_EQ(d->items, c.items);
        EXPECT_EQ(d->savedItems, c.saved);
    }
    // Without a single "&" there is no piece to read, and the result is no data at all rather than
    // a record with zero fields.
    EXPECT_FALSE(SaveAndLoadManager::extractGameData("no pieces at all"));
    EXPECT_FALSE(SaveAndLoadManager::extractGameData(""));
}

TEST(SaveString, IsFirstTimeWhileNoGenerationHoldsASave) {
    // An empty text and "undefined" count as no save. "x" counts as one although it could never be
    // continued: the question is whether something is stored, not whether it loads. That is why a
    // damaged save still leaves Continue on until it is tried.
    const std::vector<std::pair<std::optional<std::string>, bool>> cases = {
        {std::nullopt, true}, {"undefined", true}, {"", true}, {"x", false}, {kGood, false}};
    for (auto& [value, first] : cases) {
        SCOPED_TRACE(value.value_or("(absent)"));
        harness::GameServices services;
        auto newest = services.stores->open(SaveAndLoadManager::SO_NAME);
        auto previous = services.stores->open(SaveAndLoadManager::SO_PREVIOUS);
        if (value) newest->set("savedata", *value);
        EXPECT_EQ(SaveAndLoadManager::isFirstTime(), first);
        // The newest is emptied before the value goes into the previous generation, so each of the
        // two is seen to count by itself.
        newest->remove("savedata");
        if (value) previous->set("savedata", *value);
        EXPECT_EQ(SaveAndLoadManager::isFirstTime(), first) << "in the previous generation";
    }
}

TEST(SaveString, TheMarkers) {
    harness::GameServices services;
    // The first call finds no marker and leaves one, so the second call finds it. The flushed copy
    // is checked as well, since a marker that was merely set would not survive to the next start.
    EXPECT_FALSE(SaveAndLoadManager::checkInstall());
    EXPECT_TRUE(SaveAndLoadManager::checkInstall());
    EXPECT_EQ(services.stores->flushed("INSTALL")->at("INSTALL"), "INSTALL");
    services.stores->open(SaveAndLoadManager::SO_NAME)->set("savedata", kGood);
    // Clears the save and leaves the "EXTRA" marker in one step.
    SaveAndLoadManager::reset();  // the end of the credits
    EXPECT_TRUE(SaveAndLoadManager::isFirstTime());
    EXPECT_EQ(services.stores->open("EXTRA")->get("isExtra"), "true");
    // The stored marker alone does not turn the mode on: isExtraMode is still false after the
    // check has run.
    SaveAndLoadManager::checkExtra();
    EXPECT_FALSE(SaveAndLoadManager::isExtraMode);
}

// ---------------------------------------------------------------------------------------------
// The game played through its screens

TEST_F(SavedGame, HintShowsTheWalkthroughAndItsBackLeadsToTheLoader) {
    Start run(dir);
    run.toTitle("cn");
    ASSERT_TRUE(run.tap("scorebtn"));
    EXPECT_EQ(run.current(), "FeatureMovie");
    auto* feature = dynamic_cast<game::FeatureMovie*>(game::SceneManager::getInstance().inScene().get());
    // The cast gives null for any other scene, so it is tested before use. The pointer is not used
    // again after the tap below, which leaves that scene.
    ASSERT_TRUE(feature && feature->backLink());
    EXPECT_EQ(feature->backLink()->label(), "返回");
    ASSERT_TRUE(run.tap("backLink"));
    EXPECT_EQ(run.current(), "LoadScene");
}

TEST_F(SavedGame, ANewGameGoesFromTheLoaderThroughTheTitleToHouse01) {
    Start run(dir);
    run.toTitle("en");
    auto* title = run.title();
    ASSERT_TRUE(title);
    EXPECT_EQ(title->title()->currentLabel(), "en");
    EXPECT_EQ(title->newBtn()->label(), "New Game");
    EXPECT_EQ(title->continueBtn()->label(), "Continue Game");
    EXPECT_FALSE(title->continueBtn()->enabled());  // nothing saved yet
    EXPECT_TRUE(title->scoreBtn()->enabled());      // the walkthrough
    EXPECT_TRUE(title->exitBtn()->enabled());
    EXPECT_EQ(title->getClip("power")->currentFrame(), 2);  // the installed program
    // A tap on the disabled button may or may not be reported as taken. The line fails only if it
    // was taken and also led away from the title.
    EXPECT_FALSE(run.tap("continuebtn") && run.current() != "StartScene");
    ASSERT_TRUE(run.tap("newbtn"));
    EXPECT_EQ(run.current(), "IntroductionMovie");  // the letter waits to be read
    // The game is not under way while the letter is shown; that begins with the first room.
    EXPECT_FALSE(GameStatus::getInstance().isGameStated);
    run.tap("skipBtn");
    EXPECT_EQ(run.current(), "House01");
    EXPECT_TRUE(GameStatus::getInstance().isGameStated);
    // The first save comes when the first room is left.
    EXPECT_FALSE(run.stored(SaveAndLoadManager::SO_NAME));
    // Leaving House01 writes the save, and the save names the room being entered, House13, not the
    // one left behind.
    ASSERT_TRUE(run.tap("bg/btn01"));
    EXPECT_EQ(run.current(), "House13");
    auto save = run.stored(SaveAndLoadManager::SO_NAME);
    ASSERT_TRUE(save);
    EXPECT_NE(save->find("&currentSceneId=scenes.house::House13&"), std::string::npos) << *save;
    // The language and the under-way mark belong to the run and not to the record, so they must
    // not be written. Otherwise a continued game would bring back the language of an earlier run.
    EXPECT_EQ(save->find("language"), std::string::npos);
    EXPECT_EQ(save->find("isGameStated"), std::string::npos);
}

TEST_F(SavedGame, QuitInARoomAndContinueLandsThereInTheLanguageOfThisRun) {
    {
        Start run(dir);
        run.toTitle("en");
        run.tap("newbtn");
        run.tap("skipBtn");  // the letter read
        // Flag and item are set by hand instead of being played for. This has to come before the
        // door is tapped, because going through it is what saves them.
        GameStatus::getInstance().set(Flags::isHook, true);
        game::Inventory::getInstance().itemList.insert(game::Inventory::getInstance().itemList.begin(), "hook");
        ASSERT_TRUE(run.tap("bg/btn01"));  // House01 → House13 by its first entrance: saved
        ASSERT_EQ(run.current(), "House13");
    }
    // The new Start resets the singletons, so the flag and the item found below can have come only
    // from the folder.
    Start run(dir);
    run.toTitle("cn");
    ASSERT_TRUE(run.title()->continueBtn()->enabled());
    EXPECT_EQ(run.title()->continueBtn()->label(), "继续游戏");
    ASSERT_TRUE(run.tap("continuebtn"));
    EXPECT_EQ(run.current(), "House13");
    auto& s = GameStatus::getInstance();
    EXPECT_EQ(s.language, "cn");
    EXPECT_TRUE(s.isGameStated);
    EXPECT_TRUE(s.getBool(Flags::isHook));
    EXPECT_EQ(game::Inventory::getInstance().itemList, std::vector<std::string>{"hook"});
    // The label follows the entrance in the save: entrance 1 plays INTRO1.
    EXPECT_EQ(game::SceneManager::getInstance().inScene()->mainMovie()->currentLabel(), "INTRO1");
    EXPECT_TRUE(run.tap("bg/btn01"));  // and it plays on
    EXPECT_EQ(run.current(), "House01");
}

// Killed while waking up after the attack: the attack's end was the last scene change, so the
// waking plays again, and it still sets every belonging aside.
TEST_F(SavedGame, QuitDuringTheWakingAndContinueWakesAgain) {
    {
        Start run(dir);
        run.toTitle("en");
        run.tap("newbtn");
        run.tap("skipBtn");  // the letter read
        GameStatus::getInstance().set(Flags::isKey[4], true);
        auto& items = game::Inventory::getInstance().itemList;
        items.insert(items.begin(), "hook");
        auto& sm = game::SceneManager::getInstance();
        ASSERT_TRUE(sm.switchDirect(game::SceneRegistry::getInstance().create("scenes.house::House09"), "", "1"));
        run.driver->runUntilIdle();
        // Tapped through the driver, because run.tap() would run on to rest and pass both the
        // attack and the waking before they could be looked at.
        ASSERT_TRUE(run.driver->tapPath("bg/doorbtn02"));  // door 4 before the attack
        ASSERT_EQ(run.current(), "BeAttackMovie");
        // Steps one frame at a time to stop as soon as the waking begins. The bound turns a scene
        // that never ends into a failed ASSERT instead of a test that hangs.
        for (int i = 0; i < 3000 && run.current() != "WakeUpMovie"; ++i) run.driver->advanceFrames(1);
        ASSERT_EQ(run.current(), "WakeUpMovie");
        run.driver->advanceFrames(60);  // half awake when the game goes
    }
    Start run(dir);
    run.toTitle("en");
    // Again without running to rest, so that the waking itself can be seen before it leads on to
    // House14.
    ASSERT_TRUE(run.driver->tapPath("continuebtn"));
    EXPECT_EQ(run.current(), "WakeUpMovie");
    run.driver->runUntilIdle();
    EXPECT_EQ(run.current(), "House14");
    EXPECT_TRUE(GameStatus::getInstance().getBool(Flags::isAttacked));
    // The hook has moved from the items in hand to the list put aside, which shows that the
    // replayed waking did its work on the continued state.
    EXPECT_TRUE(game::Inventory::getInstance().itemList.empty());
    EXPECT_EQ(game::Inventory::getInstance().savedItemList, std::vector<std::string>{"hook"});
}

TEST_F(SavedGame, ContinuingIntoACloseUpGivesItsEntryArgumentAndEntrance) {
    // A short save is enough: fields left out, such as gameTime and keyArray, do not keep it from
    // loading. Entrance 2 has to show as INTRO2, and "use_key" has to reach both the scene and the
    // record.
    writeSave("&isMirrorDown=true&currentSceneRoomId=use_key&currentSceneId=scenes.house::House32_1"
              "&currentSceneInId=2&items=key3&saveditems=");
    Start run(dir);
    run.toTitle("en");
    ASSERT_TRUE(run.tap("continuebtn"));
    ASSERT_EQ(run.current(), "House32_1");
    auto& scene = game::SceneManager::getInstance().inScene();
    EXPECT_EQ(scene->roomId(), "use_key");
    EXPECT_EQ(scene->mainMovie()->currentLabel(), "INTRO2");
    EXPECT_EQ(GameStatus::getInstance().getText(Flags::currentSceneRoomId), "use_key");
}

// A password without a leading zero is written as digits that read back as a number; the keypad
// of House01_0 compares text, so a continued game could never open the door.
TEST_F(SavedGame, APaperPasswordWithoutALeadingZeroContinuesAsTheSameText) {
    // One of each kind: "428170" is read as a number, while "042817" stays a text because of its
    // zero. Both must reach the keypad as the same six characters.
    for (const char* password : {"428170", "042817"}) {
        writeSave(std::string("&pswdOnPaper=") + password +
                  "&currentSceneId=scenes.house::House01_0&currentSceneInId=1&items=&saveditems=");
        Start run(dir);
        run.toTitle("en");
        ASSERT_TRUE(run.tap("continuebtn"));
        ASSERT_EQ(run.current(), "House01_0");
        EXPECT_EQ(GameStatus::getInstance().pswdOnPaper(), password);
        // The digits are tapped one by one, "bg/btn4" first for "428170". Having left the room
        // afterwards is the proof that the text matched.
        for (const char* c = password; *c; ++c) ASSERT_TRUE(run.tap(std::string("bg/btn") + *c));
        EXPECT_NE(run.current(), "House01_0") << password << " did not open the keypad";
    }
}

TEST_F(SavedGame, UnknownFieldsLoadAndFixedMembersKeepThisRunsValues) {
    // The first two names are unknown and become fields, typed by the usual rules. The last three
    // name fixed members: their values are ignored, and they do not turn into fields either.
    writeSave(kGood + "&isFromALaterBuild=true&laterCounter=7&language=cn&isGameStated=false&isTouch=true");
    Start run(dir);
    run.toTitle("en");
    ASSERT_TRUE(run.tap("continuebtn"));
    EXPECT_EQ(run.current(), "House13");
    auto& s = GameStatus::getInstance();
    EXPECT_EQ(s.field("isFromALaterBuild"), StatusValue(true));
    EXPECT_EQ(s.field("laterCounter"), StatusValue(7));
    EXPECT_EQ(s.language, "en");
    EXPECT_TRUE(s.isGameStated);
    EXPECT_FALSE(s.hasField("language"));
    EXPECT_FALSE(s.hasField("isTouch"));
}

// Whatever lies in the save, the title stays usable: Continue goes off, the value is kept
// beside the saves, a new game can begin.
TEST_F(SavedGame, EveryDamagedSaveGivesAWorkingTitleWithContinueOff) {
    // Replaces the first place where the piece occurs. The piece must be there: if it is not
    // found, replace() throws, so a case cannot quietly test an unchanged save.
    auto without = [](const std::string& from, const std::string& what, const std::string& by) {
        std::string s = from;
        s.replace(s.find(what), what.size(), by);
        return s;
    };
    // Apart from the first, the cases start from kGood and spoil one aspect, so a failure points
    // at one check. Some pass the typing and must be stopped later: "1e+300" is a proper number
    // but no key, and "8,,,,,," has its seven slots but a digit that fits no key.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"not a save string", "garbage"},
        {"a scene class nobody knows", without(kGood, "House13", "House99")},
        {"a game never continues on the title", without(kGood, "scenes.house::House13", "scenes::StartScene")},
        {"an entrance the room lacks", without(kGood, "currentSceneInId=1", "currentSceneInId=7")},
        {"an item without an icon", without(kGood, "items=hook,plane", "items=hook,spaceship")},
        {"an item list cut short", without(kGood, "items=hook,plane", "items=hook,pla")},
        {"a number for the scene's name", without(kGood, "scenes.house::House13", "42")},
        {"a text for a flag", without(kGood, "isHook=true", "isHook=maybe")},
        {"a list for a counter", without(kGood, "gameTime=3", "gameTime=3,4")},
        {"a number for the entry argument", without(kGood, "currentSceneRoomId=", "currentSceneRoomId=12")},
        {"keyholes that are not seven", without(kGood, "keyArray=,,,,,,", "keyArray=5,1")},
        {"a password that is not six digits", without(kGood, "pswdOnPaper=123456", "pswdOnPaper=abc")},
        {"a keyhole digit no key has", without(kGood, "keyArray=,,,,,,", "keyArray=8,,,,,,")},
        {"a key in hand far out of range", kGood + "&selectedKey=1e+300"},
        {"a key in hand that no key is", kGood + "&selectedKey=9"},
        {"more fields than a save may hold", [] {
             std::string save = kGood;
             // The loop runs up to and including the limit, so the added fields alone are one too
             // many, whatever kGood brings along.
             for (size_t i = 0; i <= SaveAndLoadManager::kMaxSaveFields; ++i) save += "&f" + std::to_string(i) + "=1";
             return save;
         }()},
        {"a field longer than a save may hold", kGood + "&later=" + std::string(SaveAndLoadManager::kMaxFieldBytes, 'x')},
        {"more bytes than a save may hold", [] {
             std::string save = kGood;
             // Twenty fields of 60000 characters make 1200000 bytes. The number of fields stays
             // far below its limit, so it is not the count that is refused here.
             for (int i = 0; i < 20; ++i) save += "&f" + std::to_string(i) + "=" + std::string(60000, 'x');
             return save;
         }()},
        {"flags without their items", kGood.substr(0, kGood.find("&items="))},
        {"items without the put-aside list", kGood.substr(0, kGood.find("&saveditems="))},
    };
    for (auto& [what, save] : cases) {
        SCOPED_TRACE(what);
        // Clears the folder with all that the case before left in it, including saves kept aside;
        // the count of exactly one below depends on that.
        fs::remove_all(dir);
        writeSave(save);
        Start run(dir);
        run.toTitle("en");
        // Continue is still on here because something is stored. It goes off once the attempt has
        // failed.
        ASSERT_TRUE(run.title()->continueBtn()->enabled());
        run.tap("continuebtn");
        EXPECT_EQ(run.current(), "StartScene");
        EXPECT_FALSE(run.title()->continueBtn()->enabled());
        EXPECT_TRUE(run.title()->mouseChildren());
        EXPECT_FALSE(GameStatus::getInstance().isGameStated);
        // kGood sets isHook and carries the hook, so finding neither shows that a save is checked
        // as a whole before any of it reaches the record or the inventory.
        EXPECT_FALSE(GameStatus::getInstance().getBool(Flags::isHook));  // nothing of it was applied
        EXPECT_TRUE(game::Inventory::getInstance().itemList.empty());
        EXPECT_TRUE(run.traced("cannot be continued"));
        // Kept, not lost, and out of the way of the next start.
        auto aside = run.files->open(SaveAndLoadManager::SO_UNREADABLE);
        ASSERT_EQ(aside->keys().size(), 1u);
        // Searched for rather than compared, since the kept value may hold more than the save
        // itself. The key is taken from the store, so its form does not matter here.
        EXPECT_NE(aside->get(aside->keys()[0])->find(save), std::string::npos);
        // Holds only when both generations are empty, so the damaged save was moved and not just
        // copied.
        EXPECT_TRUE(SaveAndLoadManager::isFirstTime());
        ASSERT_TRUE(run.tap("newbtn"));
        run.tap("skipBtn");  // the letter read
        EXPECT_EQ(run.current(), "House01");
    }
}

// A save at the bounds still continues, with every field it carries.
TEST_F(SavedGame, ASaveAtItsBoundsContinues) {
    std::string save = kGood + "&selectedKey=3";
    // Stops 20 short of the limit to leave room for the pieces already in the string. The 20 is
    // added on the left because subtracting it from an unsigned limit could wrap around.
    for (size_t i = 0; i + 20 < SaveAndLoadManager::kMaxSaveFields; ++i) save += "&later" + std::to_string(i) + "=" + std::to_string(i);
    writeSave(save);
    Start run(dir);
    run.toTitle("en");
    ASSERT_TRUE(run.tap("continuebtn"));
    EXPECT_EQ(run.current(), "House13");
    // A field from deep inside the list, to show that the added ones were really taken over and
    // not cut off.
    EXPECT_EQ(GameStatus::getInstance().field("later4000"), StatusValue(4000));
    EXPECT_EQ(GameStatus::getInstance().get(Flags::selectedKey), StatusValue(3));
}

// What is kept aside is bounded in bytes: the oldest go first, and a huge value is kept cut,
// with a note of its size.
TEST_F(SavedGame, KeptAsideSavesAreBoundedInBytesOldestFirst) {
    {
        eng::FileStoreService files(dir);
        auto aside = files.open(SaveAndLoadManager::SO_UNREADABLE);
        // Three older saves of 6 MiB each under the keys 1 to 3, every one filled with a different
        // letter. The block ends before the Start below, so this service is gone by then.
        for (int i = 1; i <= 3; ++i) aside->set(std::to_string(i), std::string(6u << 20, char('a' + i)));
        ASSERT_TRUE(aside->flush());
    }
    // With the leading "&" this is 101 bytes over the limit for one kept value: 8388608 + 101 =
    // 8388709, the size the note has to give.
    std::string huge = "&" + std::string(SaveAndLoadManager::kMaxKeptBytes + 100, 'z');
    writeSave(huge);
    Start run(dir);
    run.toTitle("en");
    run.tap("continuebtn");
    auto aside = run.files->open(SaveAndLoadManager::SO_UNREADABLE);
    // The new value takes the next key, 4. Cut to 8 MiB it fits beside the 6 MiB of key 3, about
    // 14 MiB together; keeping key 2 as well would make about 20, so 1 and 2 are dropped.
    EXPECT_EQ(aside->keys(), (std::vector<std::string>{"3", "4"}));
    auto kept = aside->get("4").value_or("");
    EXPECT_NE(kept.find("(the first 8388608 of 8388709 bytes)"), std::string::npos) << kept.substr(0, 200);
    // The 200 bytes are room for the note that is stored with the cut value.
    EXPECT_LE(kept.size(), SaveAndLoadManager::kMaxKeptBytes + 200);
    EXPECT_TRUE(run.traced("dropping unreadable save #1"));
    EXPECT_TRUE(SaveAndLoadManager::isFirstTime());
}

TEST_F(SavedGame, ContinueFallsBackOnThePreviousSaveWhenTheNewestDoesNotLoad) {
    {
        Start run(dir);
        run.toTitle("en");
        run.tap("newbtn");
        run.tap("skipBtn");  // the letter read
        run.tap("bg/btn01");  // saved in House13
        run.tap("bg/btn01");  // saved in House01; the House13 save becomes the previous one
        ASSERT_EQ(run.current(), "House01");
        auto previous = run.stored(SaveAndLoadManager::SO_PREVIOUS);
        ASSERT_TRUE(previous);
        EXPECT_NE(previous->find("House13"), std::string::npos);
    }
    // Replaces the newest save and leaves the previous one alone. It names House01 and the
    // previous one House13, so the room reached below tells which of the two was loaded. This one
    // fails on its half item name and its missing put-aside list.
    writeSave("&currentSceneId=scenes.house::House01&currentSceneInId=3&items=hook,bro");  // cut by something
    Start run(dir);
    run.toTitle("en");
    ASSERT_TRUE(run.tap("continuebtn"));
    EXPECT_EQ(run.current(), "House13");
    EXPECT_TRUE(run.traced("continuing from the previous save"));
    // The save that did not load is kept aside even though the game could go on from the other.
    EXPECT_EQ(run.files->open(SaveAndLoadManager::SO_UNREADABLE)->keys().size(), 1u);
}

TEST_F(SavedGame, AfterTheCreditsContinueIsOff) {
    {
        Start run(dir);
        run.toTitle("en");
        run.tap("newbtn");
        run.tap("skipBtn");  // the letter read
        // Two room changes give two saves, so both generations are filled and reset() has to clear
        // both for Continue to be off.
        run.tap("bg/btn01");
        run.tap("bg/btn01");
        // What the end of the credits does: the game is over and no longer under way.
        GameStatus::getInstance().isGameStated = false;
        SaveAndLoadManager::reset();
    }
    Start run(dir);
    run.toTitle("en");
    EXPECT_FALSE(run.title()->continueBtn()->enabled());
    run.tap("continuebtn");
    EXPECT_EQ(run.current(), "StartScene");
    EXPECT_EQ(run.files->open("EXTRA")->get("isExtra"), "true");
}

TEST_F(SavedGame, ThePaperPasswordComesBackAsTheNoteShowsIt) {
    for (const char* save : {"123456", "042051"}) {
        std::string text = kGood;
        // The replacement has the same six characters in length, and "042051" covers the password
        // with a leading zero.
        text.replace(text.find("123456"), 6, save);
        writeSave(text);
        Start run(dir);
        run.toTitle("en");
        ASSERT_TRUE(run.tap("continuebtn"));
        ASSERT_EQ(run.current(), "House13") << save;
        EXPECT_EQ(GameStatus::getInstance().pswdOnPaper(), save);
    }
}

TEST_F(SavedGame, TheEndOfTheCreditsClearsTheSave) {
    writeSave(kGood);
    Start run(dir);
    run.toTitle("en");
    auto credits = game::SceneRegistry::getInstance().create("movies.house::CreditMovie", "");
    ASSERT_TRUE(credits);
    ASSERT_TRUE(game::SceneManager::getInstance().switchDirect(credits));
    // Plays the credits frame by frame up to a fixed bound, so credits that never finish fail at
    // the ASSERT below.
    for (int i = 0; i < 24 * 600 && run.current() != "FeatureMovie"; ++i) run.driver->frame();
    ASSERT_EQ(run.current(), "FeatureMovie");
    EXPECT_FALSE(run.stored(SaveAndLoadManager::SO_NAME).has_value());
}

// ---------------------------------------------------------------------------------------------
// Play time

TEST_F(SavedGame, PlayTimeCountsWholeSecondsInRoomsAndARestartAddsNothing) {
    Start run(dir);
    run.toTitle("en");
    run.driver->advanceMs(30000);  // time on the title does not count
    auto& d = *run.driver;
    // A visit counts from the end of the room's intro, when its segment opens.
    auto untilAtRest = [&] {
        // At rest means that the scene is on the stage and takes clicks again. Single frames are
        // used instead of runUntilIdle(), so the clock goes little further than the moment the
        // visit starts to count.
        auto& m = game::SceneManager::getInstance();
        for (int i = 0; i < 2000 && !(m.inScene()->stage() && m.inScene()->mouseChildren()); ++i) d.advanceFrames(1);
    };
    auto stayInRoom = [&](double ms) {
        // Advances by what is still missing since the segment opened: with 40 ms already gone,
        // 1400 advances 1360. The time asked for must be longer than what has passed, or the
        // difference would turn negative.
        double opened = GameStatus::getInstance().getNumber(Flags::gameStartTime);
        d.advanceMs(int(ms - (eng::getTimer() - opened)));
    };
    ASSERT_TRUE(d.tapPath("newbtn"));
    untilAtRest();
    ASSERT_TRUE(d.tapPath("skipBtn"));  // the letter read
    untilAtRest();
    stayInRoom(1400);
    ASSERT_TRUE(d.tapPath("bg/btn01"));  // 1.4 s in House01: 1
    untilAtRest();
    stayInRoom(2600);
    ASSERT_TRUE(d.tapPath("bg/btn01"));  // 2.6 s in House13: 3
    // Each visit is rounded by itself and then added: 1.4 gives 1 and 2.6 gives 3, so 4. Cutting
    // off the fractions would give 3. The sum is there as soon as the door is tapped, before the
    // next room is at rest.
    EXPECT_EQ(GameStatus::getInstance().getNumber(Flags::gameTime), 4);
    d.runUntilIdle();
    auto saved = run.stored(SaveAndLoadManager::SO_NAME);
    ASSERT_TRUE(saved);
    EXPECT_NE(saved->find("&gameTime=4&"), std::string::npos);

    // A restart from a room goes back to the loader: a fresh record, nothing of the uptime.
    d.advanceMs(100000);
    ASSERT_TRUE(game::SceneManager::getInstance().switchDirect(std::make_shared<game::LoadScene>()));
    d.runUntilIdle();
    EXPECT_EQ(GameStatus::getInstance().getNumber(Flags::gameTime), 0);
    // The whole text is compared with the earlier one, so neither the 100 seconds spent in House01
    // nor the fresh record has reached the save.
    EXPECT_EQ(run.stored(SaveAndLoadManager::SO_NAME), saved);  // the restart saved nothing
    run.toTitle("en");
    ASSERT_TRUE(d.tapPath("continuebtn"));
    untilAtRest();
    // The count goes on from the saved 4 and not from the fresh 0; one more second in the room
    // then makes it 5.
    EXPECT_EQ(GameStatus::getInstance().getNumber(Flags::gameTime), 4);
    stayInRoom(1000);
    ASSERT_TRUE(d.tapPath("bg/btn01"));
    EXPECT_EQ(GameStatus::getInstance().getNumber(Flags::gameTime), 5);
}

}  // namespace
