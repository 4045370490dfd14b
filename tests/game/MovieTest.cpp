// The cutscenes, played in the booted game through its input path: what watching and skipping
// record and where they lead, the subtitle cues and their voice ids, the skip button's rules,
// the music, the old man's talks, and the cutscenes that play on the way through a door.
#include <gtest/gtest.h>

#include <map>

#include "HouseHarness.h"
#include "game/managers/Inventory.h"
#include "game/managers/ItemManager.h"
#include "game/managers/SaveAndLoadManager.h"
#include "game/movies/Movie.h"
#include "game/movies/house/CreditMovie.h"

using house::House;

namespace {

// An item in hand, as after its pick-up (without its presentation).
void hold(const std::string& key) {
    auto& list = game::Inventory::getInstance().itemList;
    list.insert(list.begin(), key);
}


std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : text) {
        if (c == '\n') out.push_back(cur), cur.clear();
        else cur += c;
    }
    out.push_back(cur);
    return out;
}

struct Cutscenes : House {
    game::Movie* movie() { return dynamic_cast<game::Movie*>(shown().get()); }
    // From a room at rest, straight into the cutscene (registered as movies.house::NAME).
    std::shared_ptr<game::Scene> start(const std::string& name, const std::string& from = "House01",
                                       const std::string& fromIn = "1") {
        EXPECT_TRUE(enter(from, fromIn));
        std::string qualified = (name == "IntroductionMovie" ? "movies.general::" : "movies.house::") + name;
        auto m = game::SceneRegistry::getInstance().create(qualified);
        EXPECT_TRUE(m) << qualified;
        if (!m) return nullptr;
        EXPECT_EQ(m->qualifiedName(), qualified);
        EXPECT_TRUE(manager().switchDirect(m, "1", ""));
        return m;
    }
    // Runs until the cutscene's intro has ended and it takes taps.
    bool untilRunning(const std::shared_ptr<game::Scene>& m) {
        for (int i = 0; i < 200; ++i) {
            if (m->stage() && m->mouseChildren()) return true;
            driver.frame();
        }
        return false;
    }
    // Frame by frame until the condition holds (at most max frames).
    bool until(const std::function<bool()>& done, int max = 1000) {
        for (int i = 0; i < max; ++i) {
            if (done()) return true;
            driver.frame();
        }
        return done();
    }
    // The whole record and the inventory, printable.
    std::map<std::string, std::string> snapshot() {
        std::map<std::string, std::string> m;
        for (auto& [k, v] : status().fields()) {
            std::string text = v.isBool() ? (v.asBool() ? "true" : "false")
                               : v.isNumber() ? std::to_string(v.asNumber())
                               : v.isText() ? "\"" + v.asText() + "\""
                               : v.isList() ? "(list of " + std::to_string(v.asList().size()) + ")"
                                            : "(unset)";
            m[k] = text;
        }
        auto& inv = game::Inventory::getInstance();
        for (auto& i : inv.itemList) m["(items)"] += i + ",";
        for (auto& i : inv.savedItemList) m["(saved items)"] += i + ",";
        m["(started)"] = status().isGameStated ? "true" : "false";
        m.erase("pswdOnPaper");  // drawn anew with every record
        for (const char* clock : {"gameStartTime", "gameTime", "saveTime"}) m.erase(clock);  // watching takes longer
        return m;
    }
};

struct Ending {
    const char* cutscene;
    std::vector<const char*> before;                 // flags set before it starts
    std::vector<std::pair<const char*, bool>> sets;  // what it leaves recorded
    const char* room;
    const char* in;
    const char* roomId = "";
};

// Every cutscene with a skip button: watched to the end, or skipped as soon as it takes taps,
// it records the same progress (the whole record and the inventory), and ends in its room.
TEST(Movies, SkippingRecordsExactlyWhatWatchingDoes) {
    const std::vector<Ending> table = {
        {"HookMovie", {"isPlaneOnTree"}, {{"isPlaneOnTree", false}, {"isPlaneOnGround", true}}, "House12", "2"},
        {"HouseUnlockMovie", {}, {{"isHouseDoorUnlock", true}}, "House01", "1"},
        {"ReleaseDogMovie", {"isHouseDoorUnlock", "isKey2"},
         {{"isHouseDoorUnlock", false}, {"isFrontDoorBroken", true}, {"isDogOut", true}}, "House06", "3"},
        {"EatMovie", {"isDogOut"}, {{"isDogDown", false}}, "House13", "3"},
        {"DogDrunkMovie", {"isDogOut"}, {{"isDogDown", true}}, "House13", "3"},
        {"KichenBrokenMovie", {"isLighter1"}, {{"isKichenBroken", true}}, "House17", "3"},
        {"HiddenMovie", {"isKey1", "isUnlock1"}, {{"isHiddenShown", true}}, "House14", "1"},
        {"BeAttackMovie", {"isKey4"}, {{"isAttacked", true}}, "House14", "2"},  // through the awakening
        {"WakeUpMovie", {"isAttacked"}, {}, "House14", "2"},
        {"DeadManMovie", {"isAttacked"}, {{"isDeadMan", true}}, "House20", "1"},
        {"GetWaterMovie", {"isCup"}, {}, "House19_0", "1", "water"},  // the close-up does the rest
        {"ShowPadMovie", {}, {{"isMirrorDown", true}}, "House32_0", "1"},
        {"ShowSlotMovie", {"isMirrorDown"}, {{"isSlotShown", true}}, "House32_2", "1"},
        {"OpenMirrorMovie", {"isMirrorDown", "isSlotShown"}, {{"isMirrorOpen", true}}, "House32", "1"},
        {"OldGuyMovie", {}, {{"isOldGuyShown", true}}, "House31", "1"},
        {"OldGuyTalkMovie", {"isOldGuyOnBed"}, {{"isWaterRequest", true}, {"isFolderRequest", false}}, "House30", "1"},
        {"OldGuyTalkMoreMovie", {"isOldGuyOnBed", "isWaterUsed", "isFolderUsed", "isUnlock5"},
         {{"isReadyEnding", true}}, "House30", "1", "tele"},
    };
    Cutscenes h;
    for (auto& e : table) {
        std::map<std::string, std::string> after[2];
        for (int skip = 0; skip < 2; ++skip) {
            SCOPED_TRACE(std::string(e.cutscene) + (skip ? " skipped" : " watched"));
            game::GameStatus::reset();
            game::Inventory::getInstance().clear();
            hold("hook");
            hold("cup");
            h.status().isGameStated = true;
            for (auto* f : e.before) h.set(f);
            auto m = h.start(e.cutscene);
            ASSERT_TRUE(m);
            if (skip) {
                ASSERT_TRUE(h.untilRunning(m));
                ASSERT_TRUE(h.driver.tapPath("skipBtn"));
                EXPECT_EQ(m->mainMovie() ? m->mainMovie()->currentLabel() : "", "OUTRO");
                // Skipping the attack leads into the awakening, skipped as well.
                if (std::string(e.cutscene) == "BeAttackMovie") {
                    h.until([&] { return h.current() == "WakeUpMovie" && h.shown()->mouseChildren(); });
                    ASSERT_TRUE(h.driver.tapPath("skipBtn"));
                }
            }
            h.driver.runUntilIdle();
            ASSERT_EQ(h.current(), e.room);
            EXPECT_EQ(h.shown()->mainMovie()->currentLabel(), std::string("INTRO") + e.in);
            EXPECT_EQ(h.shown()->roomId(), e.roomId);
            for (auto& [f, v] : e.sets) EXPECT_EQ(h.status().field(f).asBool(), v) << f;
            after[skip] = h.snapshot();
        }
        for (auto& [k, v] : after[0]) EXPECT_EQ(v, after[1][k]) << e.cutscene << " " << k;
        EXPECT_EQ(after[0].size(), after[1].size()) << e.cutscene;
    }
}

// The old man's last talk shows key 5 in his hand only when he gives it ("tele_key").
TEST(Movies, TheOldMansHandHoldsKey5OnlyWhenHeGivesIt) {
    struct Case { std::initializer_list<const char*> flags; bool carried; bool keyShown; };
    const Case cases[] = {{{}, false, true}, {{"isUnlock5"}, false, false}, {{}, true, false}};
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.carried ? "key5 carried" : "") + (c.flags.size() ? "door 5 open" : ""));
        Cutscenes h;
        game::GameStatus::reset();
        game::Inventory::getInstance().clear();
        if (c.carried) hold("key5");
        for (auto* f : c.flags) h.set(f);
        auto m = h.start("OldGuyTalkMoreMovie");
        ASSERT_TRUE(h.untilRunning(m));
        auto* key = m->mainMovie()->find("held/key");
        ASSERT_TRUE(key);
        EXPECT_EQ(key->visible(), c.keyShown);
    }
}

// The attack takes every belonging aside; the awakening is where they go.
TEST(Movies, TheAwakeningSetsTheWholeInventoryAside) {
    Cutscenes h;
    hold("hook");
    hold("key4");
    auto m = h.start("WakeUpMovie");
    ASSERT_TRUE(h.untilRunning(m));
    EXPECT_EQ(game::Inventory::getInstance().itemList.size(), 2u);  // a save here still holds them
    h.driver.runUntilIdle();
    EXPECT_TRUE(game::Inventory::getInstance().itemList.empty());
    EXPECT_EQ(game::Inventory::getInstance().savedItemList, (std::vector<std::string>{"key4", "hook"}));
}

// The wake-up's three lines, on frames 72, 135 and 233 of its clip, each with its voice id, in
// both languages; then the subtitle stays clear to the end.
TEST(Movies, TheWakeUpShowsItsThreeLinesOnTheirFramesWithTheirVoiceIds) {
    for (const char* lang : {"cn", "en"}) {
        SCOPED_TRACE(lang);
        Cutscenes h;
        h.status().language = lang;
        auto lines = linesOf(h.text().getMovieText("wakeup"));
        ASSERT_EQ(lines.size(), 3u);
        auto m = h.start("WakeUpMovie");
        auto& voice = game::VoiceManager::getInstance();
        std::vector<std::tuple<int, std::string, std::string>> seen;
        std::string lastVoice = voice.lastVoiceId();
        while (h.current() == "WakeUpMovie" && m->mainMovie()) {
            h.driver.frame();
            if (voice.lastVoiceId() != lastVoice) {
                lastVoice = voice.lastVoiceId();
                seen.emplace_back(m->mainMovie()->currentFrame(), h.subtitle(), lastVoice);
            }
        }
        ASSERT_EQ(seen.size(), 3u);
        const int frames[] = {72, 135, 233};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(std::get<0>(seen[i]), frames[i]);
            EXPECT_EQ(std::get<1>(seen[i]), lines[i]);
            EXPECT_EQ(std::get<2>(seen[i]), "wakeup_" + std::to_string(i));
        }
    }
}

// A clip that cues one line more than its text has: the extra cue clears the line and makes
// no voice; the cutscene still ends where it leads.
class ExtraCueMovie final : public game::Movie {
public:
    ExtraCueMovie() : Movie("wakeup") { initScene("ExtraCueMovie", clip("TestExtraCueMovie")); }
    std::string qualifiedName() const override { return "tests::ExtraCueMovie"; }

protected:
    void next() override {
        Movie::next();
        switchTo(game::Rooms::House14, "2");
    }
};

TEST(Movies, ACueBeyondTheLastLineOnlyClearsTheLine) {
    Cutscenes h;
    ASSERT_TRUE(h.enter("House01", "1"));
    auto m = std::make_shared<ExtraCueMovie>();
    ASSERT_TRUE(h.manager().switchDirect(m, "1", ""));
    h.until([&] { return m->mainMovie() && m->mainMovie()->currentFrame() >= 233; });
    h.text().updatePlaneSubtitle("still there", false);
    h.until([&] { return m->mainMovie() && m->mainMovie()->currentFrame() >= 300; });
    EXPECT_EQ(h.subtitle(), "");
    EXPECT_EQ(game::VoiceManager::getInstance().lastVoiceId(), "wakeup_2");
    EXPECT_EQ(m->currentVoiceIndex(), 3);
    h.driver.runUntilIdle();
    EXPECT_EQ(h.current(), "House14");
}

// A tap on the skip button during the intro does nothing; in the body it goes straight to the
// outro, and the lines still to come are never shown.
TEST(Movies, TheSkipButtonActsOnlyAfterTheIntro) {
    Cutscenes h;
    auto m = h.start("WakeUpMovie");
    h.until([&] { return m->stage() && m->mainMovie()->currentFrame() >= 5; });
    ASSERT_LT(m->mainMovie()->currentFrame(), 14);
    auto* skip = m->getBtn("skipBtn");
    ASSERT_TRUE(skip);
    auto b = skip->getBounds(nullptr);
    h.driver.tap(b.center().x, b.center().y);
    h.driver.advanceFrames(20);
    EXPECT_EQ(h.current(), "WakeUpMovie");
    EXPECT_GT(m->mainMovie()->currentFrame(), 14);
    EXPECT_EQ(m->mainMovie()->currentLabel(), "INTRO");  // still in its body, after the intro label
    EXPECT_TRUE(skip->visible());

    h.until([&] { return m->mainMovie()->currentFrame() >= 80; });  // the first line is up
    ASSERT_TRUE(h.driver.tapPath("skipBtn"));
    EXPECT_EQ(m->mainMovie()->currentLabel(), "OUTRO");
    EXPECT_EQ(h.subtitle(), "");
    h.driver.runUntilIdle();
    EXPECT_EQ(game::VoiceManager::getInstance().lastVoiceId(), "wakeup_0");
    EXPECT_EQ(h.current(), "House14");
}

// The ending and the credits play whole: no skip button to tap, and a tap where one would be
// changes nothing. The ending stops the game counting as started; the credits roll in the
// player's language, clear the saved game at their end, and lead on to the walkthrough screen.
TEST(Movies, TheEndingAndTheCreditsCannotBeSkipped) {
    Cutscenes h;
    h.status().language = "en";
    h.status().isGameStated = true;
    game::SaveAndLoadManager::saveGame();  // a game under way, as the last room left it
    ASSERT_FALSE(game::SaveAndLoadManager::isFirstTime());
    auto m = h.start("EndingMovie", "House14_0", "1");
    EXPECT_FALSE(h.status().isGameStated);
    ASSERT_TRUE(h.untilRunning(m));
    EXPECT_FALSE(h.driver.tapPath("skipBtn"));
    h.driver.tap(540, 360);
    h.driver.advanceFrames(5);
    EXPECT_NE(m->mainMovie()->currentLabel(), "OUTRO");
    h.until([&] { return h.current() == "CreditMovie"; });
    auto credits = h.shown();
    ASSERT_TRUE(h.untilRunning(credits));
    EXPECT_FALSE(h.driver.tapPath("skipBtn"));
    h.driver.tap(540, 360);
    h.driver.advanceFrames(5);
    EXPECT_EQ(h.current(), "CreditMovie");
    auto* text = credits->getClip("credittext");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->currentLabel(), "en");
    EXPECT_FALSE(game::SaveAndLoadManager::isFirstTime());
    h.until([&] { return h.current() != "CreditMovie"; }, 2000);
    EXPECT_TRUE(game::SaveAndLoadManager::isFirstTime()) << "after the credits there is nothing to continue";
    EXPECT_EQ(h.current(), game::SceneRegistry::getInstance().has("movies.house::FeatureMovie") ? "FeatureMovie"
                                                                                                : "LoadScene");
}

// The introduction: the letter in the player's language; it waits on it until skipped, then
// the first room by its plain intro, and only then the game counts as started.
TEST(Movies, TheIntroductionWaitsOnItsLetterUntilSkipped) {
    for (const char* lang : {"cn", "en"}) {
        SCOPED_TRACE(lang);
        Cutscenes h;
        h.status().language = lang;
        auto m = h.start("IntroductionMovie");
        auto* letter = m->getClip("letter");
        ASSERT_TRUE(letter);
        EXPECT_EQ(letter->currentLabel(), lang);
        EXPECT_FALSE(letter->isPlaying());
        h.driver.advanceFrames(600);
        EXPECT_EQ(h.current(), "IntroductionMovie");
        EXPECT_FALSE(h.status().isGameStated);
        ASSERT_TRUE(h.driver.tapPath("skipBtn"));
        EXPECT_TRUE(h.status().isGameStated);
        h.driver.runUntilIdle();
        EXPECT_EQ(h.current(), "House01");
        EXPECT_EQ(h.shown()->mainMovie()->currentLabel(), "INTRO");
    }
}

// What a cutscene does to the music when it comes on screen: the room's music fades out, or
// goes on under it.
TEST(Movies, TheMusicColumn) {
    const std::pair<const char*, bool> table[] = {
        {"IntroductionMovie", false}, {"HookMovie", false},        {"HouseUnlockMovie", false},
        {"ReleaseDogMovie", true},    {"EatMovie", false},         {"DogDrunkMovie", false},
        {"KichenBrokenMovie", true},  {"HiddenMovie", true},       {"BeAttackMovie", true},
        {"WakeUpMovie", true},        {"DeadManMovie", true},      {"GetWaterMovie", false},
        {"ShowPadMovie", true},       {"ShowSlotMovie", true},     {"OpenMirrorMovie", true},
        {"OldGuyMovie", true},        {"OldGuyTalkMovie", false},  {"OldGuyTalkMoreMovie", false},
        {"EndingMovie", true},        {"CreditMovie", true},
    };
    for (auto [name, fades] : table) {
        SCOPED_TRACE(name);
        Cutscenes h;
        ASSERT_TRUE(h.enter("House02", "1"));
        h.driver.advanceMs(2500);  // the room's music is up
        auto& sound = game::SoundManager::getInstance();
        auto house = sound.getSoundById("house");
        ASSERT_TRUE(house);
        ASSERT_EQ(sound.currentId, "house");
        ASSERT_DOUBLE_EQ(house->getOwnST(), 1);
        auto m = h.start(name, "House02", "1");
        h.until([&] { return m->stage() != nullptr; });
        h.driver.advanceFrames(12);  // half a second into the intro
        if (fades) {
            EXPECT_LT(house->getOwnST(), 0.9);
            EXPECT_GT(house->getOwnST(), 0.5);  // a two-second fade
        } else {
            EXPECT_DOUBLE_EQ(house->getOwnST(), 1);
        }
    }
}

// The old man's talks through a tap on him in bed: the line chosen from the flags, what each
// records, and key 5 handed over only to a player who has neither the key nor door 5 open.
TEST(Movies, TheOldMansTalksChooseTheirLineAndGiveKey5Once) {
    struct Case {
        const char* what; std::vector<const char*> flags; bool holdsKey5;
        const char* voice; const char* records; int key5After;
    };
    const Case cases[] = {
        {"before any water, folder already brought", {"isFolderUsed"}, false, "water_need_0", "isWaterRequest", 0},
        {"after the water", {"isWaterUsed"}, false, "folder_need_0", "isFolderRequest", 0},
        {"both given, door 5 open", {"isWaterUsed", "isFolderUsed", "isUnlock5"}, false, "tele_0", "isReadyEnding", 0},
        {"both given, key 5 in hand", {"isWaterUsed", "isFolderUsed"}, true, "tele_0", "isReadyEnding", 1},
        {"both given, key 5 in a keyhole", {"isWaterUsed", "isFolderUsed", "isKey5"}, false, "tele_key_0", "isReadyEnding", 1},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        Cutscenes h;
        h.set("isOldGuyOnBed");
        for (auto* f : c.flags) h.set(f);
        if (c.holdsKey5) hold("key5");
        ASSERT_TRUE(h.enter("House30", "1"));
        ASSERT_TRUE(h.tap("doc"));
        h.driver.runUntilIdle();
        EXPECT_EQ(game::VoiceManager::getInstance().lastVoiceId(), c.voice);
        EXPECT_TRUE(h.status().field(c.records).asBool());
        ASSERT_EQ(h.current(), "House30");
        auto& items = game::Inventory::getInstance().itemList;
        EXPECT_EQ(std::count(items.begin(), items.end(), "key5"), c.key5After);

        // The next talk: once key 5 is held the old man only asks, and gives nothing more.
        ASSERT_TRUE(h.tap("doc"));
        h.driver.runUntilIdle();
        EXPECT_EQ(std::count(items.begin(), items.end(), "key5"), c.key5After);
        if (c.key5After) {
            EXPECT_EQ(game::VoiceManager::getInstance().lastVoiceId(), "tele_0");
        }
    }
}

// The five exits that play a cutscene on the way: while its flag is false the tap plays it (by
// the room's outro for it), and the player ends in the cutscene's room by its intro; once it
// has been seen, the same tap takes the exit's own way.
TEST(Movies, EachCutsceneOnTheWayPlaysOnlyWhileItsFlagIsFalse) {
    struct Row {
        const char* room; const char* in; const char* hotspot; std::vector<const char*> before;
        const char* cutscene; const char* out; const char* flag; const char* endsIn; const char* endsBy;
        const char* laterTo; const char* laterIn;  // the same tap afterwards (none: it stays)
    };
    const Row rows[] = {
        {"House06", "1", "doorBtn", {"isKey1", "isUnlock1"}, "HiddenMovie", "2", "isHiddenShown", "House14", "1",
         "House14", "1"},
        {"House14", "1", "doorBtn", {"isKey2"}, "ReleaseDogMovie", "1", "isDogOut", "House06", "3", "House06", "2"},
        {"House09", "1", "doorbtn02", {"isKey4"}, "BeAttackMovie", "2", "isAttacked", "House14", "2", nullptr, nullptr},
        {"House19", "1", "btn02", {"isAttacked"}, "DeadManMovie", "2", "isDeadMan", "House20", "1", "House20", "2"},
        {"House30", "1", "btn02", {}, "OldGuyMovie", "1", "isOldGuyShown", "House31", "1", "House31", "2"},
    };
    for (auto& r : rows) {
        SCOPED_TRACE(std::string(r.room) + " " + r.hotspot);
        Cutscenes h;
        for (auto* f : r.before) h.set(f);
        ASSERT_TRUE(h.enter(r.room, r.in));
        auto leaving = h.shown();
        ASSERT_TRUE(h.tap(r.hotspot));
        ASSERT_EQ(h.current(), r.cutscene);
        EXPECT_EQ(leaving->mainMovie()->currentLabel(), std::string("OUTRO") + r.out);
        EXPECT_FALSE(h.status().field(r.flag).asBool());
        h.driver.runUntilIdle();
        ASSERT_EQ(h.current(), r.endsIn);
        EXPECT_EQ(h.shown()->mainMovie()->currentLabel(), std::string("INTRO") + r.endsBy);
        EXPECT_TRUE(h.status().field(r.flag).asBool());
        // Waking up opens the bar on the empty hands; the player closes it before walking on.
        if (game::ItemManager::getInstance().isItemExpanded) {
            game::ItemManager::getInstance().fold();
            h.driver.runUntilIdle();
        }

        ASSERT_TRUE(h.enter(r.room, r.in));
        ASSERT_TRUE(h.tap(r.hotspot));
        if (!r.laterTo) {
            EXPECT_EQ(h.current(), r.room);  // door 4 after the attack, its key taken: locked
            EXPECT_EQ(h.subtitle(), h.line("door_lock"));
            continue;
        }
        ASSERT_EQ(h.current(), r.laterTo);
        h.driver.runUntilIdle();
        EXPECT_EQ(h.shown()->mainMovie()->currentLabel(), std::string("INTRO") + r.laterIn);
    }
    // Without key2 the way out of House14 is an ordinary exit.
    Cutscenes h;
    ASSERT_TRUE(h.enter("House14", "1"));
    ASSERT_TRUE(h.tap("doorBtn"));
    EXPECT_EQ(h.current(), "House06");
}

// The ending is scored: the credits' music comes up under the ending, plays on through the
// credits, and gives way to the walkthrough screen's own music there.
TEST(Movies, TheEndingAndTheCreditsHaveTheirOwnMusicUntilTheWalkthroughScreen) {
    Cutscenes h;
    h.status().language = "en";
    ASSERT_TRUE(h.enter("House14_0", "1"));
    h.driver.advanceMs(2500);
    auto& sound = game::SoundManager::getInstance();
    auto own = [&](const char* id) { return sound.getSoundById(id)->getOwnST(); };
    ASSERT_EQ(sound.currentId, "house");
    auto m = h.start("EndingMovie", "House14_0", "1");
    h.until([&] { return m->stage() != nullptr; });
    h.driver.advanceMs(1500);
    EXPECT_GT(own("credit"), 0.3);  // rising over three seconds
    EXPECT_LT(own("credit"), 0.7);
    h.driver.advanceMs(2000);
    EXPECT_DOUBLE_EQ(own("credit"), 1);
    EXPECT_DOUBLE_EQ(own("house"), 0);
    EXPECT_EQ(sound.currentId, "credit");
    auto played = h.services.audio->log();
    EXPECT_NE(std::find(played.begin(), played.end(), "play EndingSound loops=-1 volume=0"), played.end());

    h.until([&] { return h.current() == "CreditMovie"; }, 24 * 60);
    h.driver.advanceMs(3000);
    EXPECT_DOUBLE_EQ(own("credit"), 1) << "the credits roll to it";
    h.until([&] { return h.current() == "FeatureMovie"; }, 24 * 120);
    ASSERT_EQ(h.current(), "FeatureMovie");
    h.driver.advanceMs(2500);
    EXPECT_DOUBLE_EQ(own("credit"), 0);
    EXPECT_DOUBLE_EQ(own("start"), 1);
    EXPECT_EQ(sound.currentId, "start");
}

}  // namespace
