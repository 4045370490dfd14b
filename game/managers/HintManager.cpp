#include "game/managers/HintManager.h"

#include <algorithm>
#include <map>

#include "engine/services/Services.h"
#include "engine/services/Store.h"
#include "engine/services/Trace.h"
#include "game/managers/GameStatus.h"
#include "game/managers/Inventory.h"
#include "game/managers/SaveAndLoadManager.h"
#include "game/managers/TextContentManager.h"

namespace game {

const std::vector<HintStep>& HintManager::steps() {
    // Along the story: outside, the hall and its keys, the silver wing and the dog, the
    // kitchen, the cup and the attack, the diary's wing, the mirror and its keyholes (all keys
    // in hand by then), the wire and the old man, the folder, the call. The
    // lighter, there to take early on, is hinted at when the kitchen needs it, and before that
    // in the hall and the washroom it lies in, where taking it costs the fewest steps.
    // A step is done by its own flag or, where the story can pass it by later, by what comes
    // after it.
    // Where the side quests can be taken in many orders, a step is hinted only where it is the
    // nearest way on, by the room the player stands in: at the front door's pad, the code is
    // typed before the stone man beyond the door is fetched; with the dark key in hand by the dark blue
    // door, and at the mirror's pad and keyholes, the door or the close-up comes before the cup
    // and the water; on the way to a key beyond the diary's room, that key comes first; through
    // the orange door, the old man's wing is seen to before the fifth door and its wire; and
    // beside the open mirror, the folder in it is taken before the old man asks for it.
    // Where the cup and the water are hinted: away from the mirror's pad and keyholes, and by the
    // dark blue door only before its key is held or once the attack is past.
    static const char* const kCupAndWaterWhere = "!isKey4&!in:House32_0&!in:House32_1|isAttacked&!in:House32_0&!in:House32_1|!in:House08&!in:House09&!in:House10&!in:House32_0&!in:House32_1";
    // Where the fifth door and its wire are hinted: anywhere but the old man's wing until he has
    // said his last.
    static const char* const kBeforeTheOldMansWing = "isReadyEnding|!isUnlock6|!in:House10&!in:House29&!in:House30&!in:House31&!in:House32";
    static const std::vector<HintStep> table = {
        {"hook", "isHook"},
        {"plane", "!isPlaneOnTree"},
        {"pickplane", "!isPlaneOnTree&!isPlaneOnGround"},
        {"note", "item:helppaper|isHouseDoorUnlock|isDogOut"},
        {"door", "isHouseDoorUnlock|isDogOut"},
        {"washroom", "isLighter1", "in:House02|in:House05"},
        {"key0", "isKey0"},
        {"door0", "isUnlock0"},
        {"key1", "isKey1"},
        {"door1", "isUnlock1"},
        {"silverkey", "isSilverKey"},
        {"silverdoor", "isSilverUnlock"},
        {"key2", "isKey2"},
        {"dog", "isDogOut"},
        {"lighter", "isLighter1"},
        {"door2", "isUnlock2"},
        {"dark", "isKichenBright"},
        {"steak", "item:meat|item:meat_plate|item:meat_plate_wine|isDogDown"},
        {"kitchen", "isKichenBroken"},
        {"tableware", "isDogDown|item:meat_plate_wine|item:wine&item:plate|item:wine&item:meat_plate", "in:House17_0"},
        {"kitchendoor", "isKichenUnlock"},
        {"dogfood", "isDogDown"},
        {"padcode", "isHouseDoorUnlock", "in:House01_0"},
        {"stoneman", "isStoneMan"},
        {"key3", "isKey3"},
        {"door3", "isUnlock3"},
        {"cup", "isCup", kCupAndWaterWhere},
        {"water", "isWater", kCupAndWaterWhere},
        {"key4", "isKey4"},
        {"door4", "isAttacked"},
        {"box", "isBox"},
        {"door4again", "isUnlock4"},
        {"key6near", "isKey6", "in:House27|in:House28|in:House28_0"},
        {"key5near", "isKey5", "in:House25|in:House26"},
        {"diary", "isDiary"},
        {"key5", "isKey5", "!in:House32_0"},
        {"key6", "isKey6"},
        {"mirror", "isMirrorDown"},
        {"pad", "isSlotShown"},
        {"slot", "isStoneManIn"},
        {"keyholes", "isMirrorOpen"},
        {"door5", "isUnlock5", kBeforeTheOldMansWing},
        {"wire", "isWire", kBeforeTheOldMansWing},
        {"door6", "isUnlock6"},
        {"folderhere", "isFolder", "isMirrorOpen&in:House32|isMirrorOpen&in:House29"},
        {"oldman", "isOldGuyShown"},
        {"bed", "isOldGuyOnBed"},
        {"askwater", "isWaterRequest"},
        {"givewater", "isWaterUsed"},
        {"askfolder", "isFolderRequest"},
        {"folder", "isFolder"},
        {"givefolder", "isFolderUsed"},
        {"ambulance", "isReadyEnding"},
        {"telephone", "isWireUsed"},
        {"call", ""},
    };
    return table;
}

namespace {

bool term(std::string_view t, const HintFacts& f) {
    if (!t.empty() && t[0] == '!') return !term(t.substr(1), f);
    if (t.rfind("item:", 0) == 0) return std::find(f.items.begin(), f.items.end(), t.substr(5)) != f.items.end();
    if (t.rfind("in:", 0) == 0) return f.room == t.substr(3);
    return f.flag(t);
}

// Calls each piece of the text between the separators; stops at the first that answers stop.
template <class F>
bool any(std::string_view text, char sep, bool stop, F&& each) {
    for (size_t at = 0;;) {
        size_t end = text.find(sep, at);
        if (each(text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at)) == stop)
            return stop;
        if (end == std::string_view::npos) return !stop;
        at = end + 1;
    }
}

// The room's own name in the record's qualified one ("scenes.house::House05" → "House05").
std::string roomOf(const std::string& qualified) {
    size_t at = qualified.rfind("::");
    return at == std::string::npos ? qualified : qualified.substr(at + 2);
}

}  // namespace

bool HintManager::holds(std::string_view condition, const HintFacts& facts) {
    if (condition.empty()) return false;
    return any(condition, '|', true, [&](std::string_view alt) {
        return any(alt, '&', false, [&](std::string_view t) { return term(t, facts); });
    });
}

int HintManager::stepFor(const HintFacts& facts) {
    const auto& t = steps();
    for (size_t i = 0; i < t.size(); ++i)
        if ((!t[i].when || holds(t[i].when, facts)) && !holds(t[i].done, facts)) return int(i);
    return -1;
}

uint64_t HintManager::doneSteps(const HintFacts& facts) {
    uint64_t bits = 0;
    const auto& t = steps();
    for (size_t i = 0; i < t.size() && i < 64; ++i)
        if (holds(t[i].done, facts)) bits |= uint64_t(1) << i;
    return bits;
}

HintFacts HintManager::facts() {
    HintFacts f;
    f.flag = [](std::string_view name) { return GameStatus::getInstance().field(name).asBool(); };
    auto& items = Inventory::getInstance();
    f.items = items.itemList;
    f.items.insert(f.items.end(), items.savedItemList.begin(), items.savedItemList.end());
    f.room = roomOf(GameStatus::getInstance().getText(Flags::currentSceneId));
    return f;
}

std::optional<HintFacts> HintManager::savedFacts() {
    for (const char* generation : {SaveAndLoadManager::SO_NAME, SaveAndLoadManager::SO_PREVIOUS}) {
        auto value = eng::services().stores->open(generation)->get(SaveAndLoadManager::SAVE_KEY);
        if (!value || value->empty() || *value == "undefined") continue;
        auto data = SaveAndLoadManager::extractGameData(*value);
        if (!data || !SaveAndLoadManager::whyNotContinuable(*data).empty()) {
            eng::trace("hint", "the save in ", generation, " does not load; no hint from it");
            continue;
        }
        // A field the save lacks keeps its default, as Continue keeps it.
        std::map<std::string, bool, std::less<>> flags;
        for (auto& [name, v] : GameStatus::getInstance().fields()) flags[name] = v.asBool();
        for (auto& [name, v] : data->fields) flags[name] = v.asBool();
        HintFacts f;
        f.flag = [flags = std::move(flags)](std::string_view name) {
            auto it = flags.find(name);
            return it != flags.end() && it->second;
        };
        for (auto& [name, v] : data->fields)
            if (name == Flags::currentSceneId.name) f.room = roomOf(SaveAndLoadManager::valueText(v));
        if (data->items) f.items = *data->items;
        if (data->savedItems) f.items.insert(f.items.end(), data->savedItems->begin(), data->savedItems->end());
        return f;
    }
    return std::nullopt;
}

std::string HintManager::lineFor(const std::optional<HintFacts>& facts) {
    int step = facts ? stepFor(*facts) : -1;
    bool again = step == last_;
    last_ = step;
    if (step < 0) return "hint_new";
    std::string key = std::string("hint_") + steps()[step].key;
    return again ? key + "_more" : key;
}

void HintManager::tap(const std::optional<HintFacts>& facts) {
    TextContentManager::getInstance().updateDiaSubtitle(lineFor(facts), false);
}

}  // namespace game
