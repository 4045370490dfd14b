/*
 * Writes the game record and the inventory as one "&name=value" string and brings a game back from
 * it. Saving keeps two generations: the string being replaced moves to the previous store if it
 * could still be continued, then the new one is written. Loading tries the newest first, parses
 * it, checks it without touching the record, applies it and builds its scene; a save that fails at
 * any step is set aside and the next generation is tried. Play time is counted in segments that
 * must be opened before they are closed.
 */
#include "game/managers/SaveAndLoadManager.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "engine/content/ClipLibrary.h"
#include "engine/services/Services.h"
#include "engine/services/Trace.h"
#include "engine/time/Runtime.h"
#include "game/Scene.h"
#include "game/content/ClipRules.h"
#include "game/managers/Inventory.h"
#include "game/managers/SceneRegistry.h"
#include "game/managers/TextContentManager.h"
#include "game/scenes/house/Keyholes.h"
#include "engine/text/Decimal.h"

namespace game {

thread_local bool SaveAndLoadManager::isExtraMode = false;
thread_local bool SaveAndLoadManager::segmentOpen_ = false;

namespace {

// The members of the record that belong to this run and never come from a save.
bool isFixedMember(std::string_view name) {
    // Writing, checking and applying a save all skip these names, so the three stay in step
    // through this one list.
    return name == "isGameStated" || name == "language" || name == "info" || name == "isTouch";
}

std::shared_ptr<eng::KeyValueStore> store(const char* name) { return eng::services().stores->open(name); }

// An empty value and the text "undefined" both count as no save at all.
bool holdsSave(const std::optional<std::string>& v) { return v && !v->empty() && *v != "undefined"; }

std::string join(const std::vector<std::string>& keys) {
    // Nothing is escaped, so a key must not contain a comma or an "&", which would split it on
    // reading.
    std::string out;
    for (size_t i = 0; i < keys.size(); ++i) {
        if (i) out += ',';
        out += keys[i];
    }
    return out;
}

std::vector<std::string> split(const std::string& text) {
    // Empty pieces are kept, so "a,,b" gives three entries and the slots of a list hold their
    // positions. An empty text gives one empty entry, which is why the item lists are tested for
    // emptiness before they come here.
    std::vector<std::string> out;
    size_t from = 0;
    for (;;) {
        size_t comma = text.find(',', from);
        out.push_back(text.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
        if (comma == std::string::npos) return out;
        from = comma + 1;
    }
}

// A short excerpt of a value for a trace line.
std::string excerpt(const std::string& v) { return v.size() <= 120 ? v : v.substr(0, 120) + "…"; }

// The number of a kept entry ("12"), 0 for any other key.
int keptNumber(const std::string& key) {
    int n = 0;
    auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), n);
    // The whole key has to be a positive number: "12a", "-3" and "0" all give 0, and such entries
    // are never dropped to make room.
    return ec == std::errc() && end == key.data() + key.size() && n > 0 ? n : 0;
}

// Keeps a value that does not load beside the saves, and takes it out of its generation.
void setAside(const char* generation, const std::string& value, const std::string& why) {
    using M = SaveAndLoadManager;
    auto aside = store(M::SO_UNREADABLE);
    std::string entry = std::string(generation) + " " + why + "\n";
    if (value.size() > M::kMaxKeptBytes)
        entry += "(the first " + std::to_string(M::kMaxKeptBytes) + " of " + std::to_string(value.size()) +
                 " bytes)\n" + value.substr(0, M::kMaxKeptBytes);
    else
        entry += value;
    // The oldest go first, so that a save that fails at every start cannot fill the disk.
    std::vector<std::pair<int, size_t>> kept;  // number, bytes
    size_t total = entry.size();
    for (auto& k : aside->keys()) {
        size_t bytes = aside->get(k).value_or("").size();
        if (int n = keptNumber(k)) kept.emplace_back(n, bytes);
        // Entries without a number count towards the total too, although only numbered ones can be
        // removed.
        total += bytes;
    }
    std::sort(kept.begin(), kept.end());
    // One above the highest number rather than the count, so that gaps left by dropped entries
    // cannot make a new entry overwrite a kept one.
    size_t next = kept.empty() ? 1 : size_t(kept.back().first) + 1;
    // The count test leaves a place for the new entry: with a limit of 3 and three kept, the
    // oldest goes, the two left pass, and the new one makes three again.
    for (size_t i = 0; i < kept.size() && (total > M::kMaxKeptTotalBytes || int(kept.size() - i) >= M::kMaxKept);
         ++i) {
        eng::trace("save", "dropping unreadable save #", kept[i].first, " kept in ", M::SO_UNREADABLE);
        aside->remove(std::to_string(kept[i].first));
        total -= kept[i].second;
    }
    std::string key = std::to_string(next);
    aside->set(key, entry);
    bool flushed = aside->flush();
    eng::trace("save", "the save in ", generation, " cannot be continued (", why, "): \"", excerpt(value), "\"; ",
               flushed ? "kept as #" + key + " in " + M::SO_UNREADABLE
                       : std::string("it could not be copied aside and stays where it is"));
    // The original is removed only once its copy is flushed, so a failed write never loses the
    // save. It then stays in its generation and is tried again at the next load.
    if (!flushed) return;
    auto from = store(generation);
    from->remove(M::SAVE_KEY);
    from->flush();
}

// The record as it was, to put back when a save turns out not to load after all.
struct RecordSnapshot {
    std::vector<std::pair<std::string, StatusValue>> fields;
    bool isGameStated;
    std::string language;
    std::vector<std::pair<std::string, std::string>> info;
    std::vector<std::string> items, savedItems;

    RecordSnapshot() {
        auto& s = GameStatus::getInstance();
        fields = s.fields();
        isGameStated = s.isGameStated;
        language = s.language;
        info = s.infoTexts;
        items = Inventory::getInstance().itemList;
        savedItems = Inventory::getInstance().savedItemList;
    }
    void restore() const {
        // The reset has to come before the fields are put back, or it would wipe them again.
        GameStatus::reset();
        auto& s = GameStatus::getInstance();
        for (auto& [k, v] : fields) s.setField(k, v);
        s.isGameStated = isGameStated;
        s.language = language;
        s.infoTexts = info;
        Inventory::getInstance().itemList = items;
        Inventory::getInstance().savedItemList = savedItems;
    }
};

void apply(const SaveData& data) {
    auto& s = GameStatus::getInstance();
    for (auto& [name, value] : data.fields) {
        if (isFixedMember(name)) {
            eng::trace("save", "the save names the fixed member ", name, "; it keeps this run's value");
            continue;
        }
        // The paper password stays a text: six digits without a leading zero read as a number,
        // and the keypad compares its digits with the text.
        if (name == Flags::pswdOnPaper.name && value.isNumber()) s.setField(name, SaveAndLoadManager::valueText(value));
        else s.setField(name, value);
    }
    if (data.items && !data.items->empty()) Inventory::getInstance().itemList = *data.items;
    if (data.savedItems && !data.savedItems->empty()) Inventory::getInstance().savedItemList = *data.savedItems;
}

// The entry id as a text: a digit id comes back from the save as a number.
std::optional<std::string> idText(const StatusValue& v) {
    // An unset id gives an empty text, meaning the plain entrance. The number 3 gives "3", while
    // 2.5, a negative number or one from 1e9 up gives nothing, and the caller refuses the save.
    if (v.isUnset()) return std::string();
    if (v.isText()) return v.asText();
    if (v.isNumber()) {
        double d = v.asNumber();
        if (d >= 0 && d < 1e9 && d == std::floor(d)) return SaveAndLoadManager::valueText(v);
    }
    return std::nullopt;
}

const StatusValue* find(const SaveData& d, std::string_view name) {
    // The result points into the given data and is null if the name is absent, so the data must
    // outlive it.
    const StatusValue* found = nullptr;
    for (auto& [k, v] : d.fields)
        if (k == name) found = &v;  // the last one wins, as when it is applied
    return found;
}

bool knownItem(const std::string& key) {
    // This also refuses a mixture with a missing half, such as "a^", because its second part is
    // empty.
    if (key.empty()) return false;
    size_t caret = key.find('^');
    if (caret != std::string::npos)  // a mixture: both of its parts have icons
        return knownItem(key.substr(0, caret)) && knownItem(key.substr(caret + 1));
    if (key.rfind("Asset", 0) == 0) return false;  // screens, not items
    return eng::ClipLibrary::shared().has(key);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The save string

std::string SaveAndLoadManager::valueText(const StatusValue& v) {
    if (v.isBool()) return v.asBool() ? "true" : "false";
    if (v.isNumber()) {
        // Fixed notation, the shortest that reads back the same ("100000", never "1e+05").
        return eng::formatDecimal(v.asNumber(), eng::Notation::Fixed);
    }
    if (v.isText()) return v.asText();
    if (v.isList()) {
        // An unset entry leaves its place empty between the commas: seven slots with just the
        // third filled as 3 are written ",,3,,,," and read back as seven.
        std::string out;
        const auto& list = v.asList();
        for (size_t i = 0; i < list.size(); ++i) {
            if (i) out += ',';
            if (!list[i].isUnset()) out += valueText(list[i]);
        }
        return out;
    }
    return "undefined";
}

StatusValue SaveAndLoadManager::typedValue(const std::string& text) {
    // The comma is tested before anything else, so the entries of a list stay texts even if they
    // look like numbers or booleans. A list needs at least two entries to be recognised as one.
    if (text.find(',') != std::string::npos) {
        StatusValue::List list;
        for (auto& e : split(text)) list.emplace_back(e);
        return list;
    }
    if (text == "true") return true;
    if (text == "false") return false;
    // A text becomes a number only if writing that number gives the same text again. "12" does;
    // "007" reads as 7, is written "7", and so stays a text with its zeros.
    if (!text.empty()) {
        double d = 0;
        // As this build writes numbers, or as earlier builds did ("1e+05").
        if (eng::readDecimal(text, d) && std::isfinite(d) && (valueText(d) == text || eng::formatDecimal(d) == text))
            return d;
    }
    return text;
}

std::string SaveAndLoadManager::compressGameData(const GameStatus& status, const std::vector<std::string>& items,
                                                 const std::vector<std::string>& savedItems) {
    std::string out;
    for (auto& [name, value] : status.fields()) {
        if (isFixedMember(name)) continue;
        out += '&';
        out += name;
        out += '=';
        out += valueText(value);
    }
    // The item lists close the string on purpose: the check before loading takes a missing list as
    // the sign of a save cut short.
    out += "&items=" + join(items);
    out += "&saveditems=" + join(savedItems);
    return out;
}

std::string SaveAndLoadManager::compressGameData() {
    auto& s = GameStatus::getInstance();
    // The time is stamped before the fields are read, so that the string carries the moment of
    // this save.
    s.set(Flags::saveTime, eng::getTimer());
    const auto& inventory = Inventory::getInstance();
    return compressGameData(s, inventory.itemList, inventory.savedItemList);
}

std::optional<SaveData> SaveAndLoadManager::extractGameData(const std::string& save) {
    if (save.find('&') == std::string::npos) return std::nullopt;
    SaveData d;
    // The piece before the first "&" has no name in any save string, and carries nothing.
    size_t from = save.find('&') + 1;
    for (;;) {
        size_t amp = save.find('&', from);
        std::string piece = save.substr(from, amp == std::string::npos ? std::string::npos : amp - from);
        // On the last piece this wraps round to 0, which is harmless because the loop ends before
        // using it.
        from = amp + 1;
        size_t eq = piece.find('=');
        std::string name = piece.substr(0, eq);
        std::string value = "undefined";
        if (eq != std::string::npos) {
            // A value ends at a second "=", so "a=1=2" gives a the value "1". A piece with no "="
            // at all keeps "undefined".
            size_t next = piece.find('=', eq + 1);
            value = piece.substr(eq + 1, next == std::string::npos ? std::string::npos : next - eq - 1);
        }
        // A list that is present but empty becomes an empty vector, while an absent one stays
        // unset. The difference matters later, since only the absent one makes the save unusable.
        if (name == "items") d.items = value.empty() ? std::vector<std::string>{} : split(value);
        else if (name == "saveditems") d.savedItems = value.empty() ? std::vector<std::string>{} : split(value);
        else if (!name.empty()) d.fields.emplace_back(std::move(name), typedValue(value));
        if (amp == std::string::npos) break;
    }
    return d;
}

std::string SaveAndLoadManager::whyNotContinuable(const SaveData& data) {
    // The answer is empty for a save that may be continued, otherwise a phrase for the trace and
    // the kept copy. Nothing is changed here, which lets saving run the same check on the string
    // it is about to replace.
    if (data.fields.size() > kMaxSaveFields)
        return "it holds " + std::to_string(data.fields.size()) + " fields, more than " +
               std::to_string(kMaxSaveFields);
    for (auto& [field, value] : data.fields)
        if (field.size() + valueText(value).size() > kMaxFieldBytes)
            return "the field " + excerpt(field) + " is longer than " + std::to_string(kMaxFieldBytes) + " bytes";
    // Items come last: without both lists the string was cut short, and its game is not whole.
    if (!data.items || !data.savedItems) return "its item lists are cut off";
    for (auto* list : {&*data.items, &*data.savedItems})
        for (auto& key : *list)
            if (!knownItem(key)) return "the item \"" + excerpt(key) + "\" has no icon";

    // The scene is checked by name only; whether it has the wanted entrance can be seen only once
    // it is built, so loading tests that last.
    const StatusValue* scene = find(data, Flags::currentSceneId.name);
    if (!scene || !scene->isText()) return "it names no scene";
    const std::string name = scene->asText();
    if (!SceneRegistry::getInstance().has(name)) return "no scene is called \"" + excerpt(name) + "\"";
    if (name == "scenes::LoadScene" || name == "scenes::StartScene") return "a game does not continue on " + name;
    const StatusValue* in = find(data, Flags::currentSceneInId.name);
    if (in && !idText(*in)) return "its entry id is not a text";
    const StatusValue* arg = find(data, Flags::currentSceneRoomId.name);
    if (arg && !arg->isUnset() && !arg->isText()) return "its entry argument is not a text";

    // Every field this build knows keeps its kind: a flag stays a boolean, a count a number.
    const auto& record = GameStatus::getInstance();
    for (auto& [field, value] : data.fields) {
        if (isFixedMember(field)) continue;
        if (field == Flags::pswdOnPaper.name) {
            // A password without a leading zero comes back as a number.
            std::string p = value.isNumber() ? valueText(value) : value.asText();
            // "012345" arrives as a text and "123456" as a number; both pass, while "12345" has
            // too few digits.
            bool digits = p.size() == 6 && p.find_first_not_of("0123456789") == std::string::npos;
            if (!(value.isText() || value.isNumber()) || !digits) return "its paper password is not six digits";
            continue;
        }
        if (field == Flags::keyArray.name) {
            if (!value.isList() || value.asList().size() != 7) return "its keyholes are not seven slots";
            for (auto& slot : value.asList()) {
                std::string t = slot.asText();
                // An empty slot is an open keyhole and passes. A filled one must be a single
                // character that stands for a key.
                if (!slot.isText() || t.size() > 1 || (t.size() == 1 && keyholes::valueOf(slot) == 0))
                    return "a keyhole holds \"" + excerpt(valueText(slot)) + "\"";
            }
            continue;
        }
        if (field == Flags::selectedKey.name) {
            // The key in hand, by its slot value; none is 0 (or unset, written "undefined").
            bool none = value.asText() == "undefined" || value == StatusValue(0);
            if (!none && keyholes::valueOf(value) == 0) return "its key in hand is \"" + excerpt(valueText(value)) + "\"";
            continue;
        }
        if (field == Flags::currentSceneId.name || field == Flags::currentSceneInId.name ||
            field == Flags::currentSceneRoomId.name)
            continue;
        const StatusValue& now = record.field(field);
        // The running record serves as the model for each kind, so a field that is unset there
        // accepts a value of any kind.
        bool same = now.isUnset() || (now.isBool() && value.isBool()) || (now.isNumber() && value.isNumber()) ||
                    (now.isText() && value.isText()) || (now.isList() && value.isList());
        if (!same) return "the field " + field + " holds \"" + excerpt(valueText(value)) + "\", not a " +
                          (now.isBool() ? "boolean" : now.isNumber() ? "number" : now.isText() ? "text" : "list");
    }
    return {};
}

// ---------------------------------------------------------------------------------------------
// The stores

bool SaveAndLoadManager::isFirstTime() {
    // Either generation is enough to offer a continued game, since loading falls back from the
    // newest to the previous one.
    return !holdsSave(store(SO_NAME)->get(SAVE_KEY)) && !holdsSave(store(SO_PREVIOUS)->get(SAVE_KEY));
}

bool SaveAndLoadManager::saveGame() {
    std::string save = compressGameData();
    auto newest = store(SO_NAME);
    // Read before the new string is set, because that overwrites it under the same key.
    auto replaced = newest->get(SAVE_KEY);
    if (holdsSave(replaced) && *replaced != save) {
        // The save being replaced becomes the one to fall back on, as long as it loads.
        auto data = extractGameData(*replaced);
        // A newest save that cannot be continued is not passed on, as it would push out a previous
        // one that can.
        if (data && whyNotContinuable(*data).empty()) {
            auto previous = store(SO_PREVIOUS);
            previous->set(SAVE_KEY, *replaced);
            // This failure is only traced: the new save is still written, with an older fallback
            // or none behind it.
            if (!previous->flush()) eng::trace("save", "the previous save could not be kept in ", SO_PREVIOUS);
        }
    }
    newest->set(SAVE_KEY, save);
    auto& status = GameStatus::getInstance();
    if (newest->flush()) {
        // Both flags are cleared, so that a failure after a good save is told to the player again.
        status.saveFailing = status.saveFailureTold = false;
        return true;
    }
    eng::trace("save", "the game could not be saved; it goes on unsaved and tries again at the next scene change");
    // A copy of the game that was told at its start that it saves nothing is not told again.
    if (eng::services().stores->saves()) status.saveFailing = true;
    return false;
}

std::string SaveAndLoadManager::takeSaveNotice() {
    auto& status = GameStatus::getInstance();
    if (!status.saveFailing || status.saveFailureTold) return {};
    // Marked as told before the line is returned, so repeated calls give the notice once and then
    // an empty text until a save succeeds and a later one fails.
    status.saveFailureTold = true;
    return TextContentManager::getInstance().getDiaSubtitle("cannot_save");
}

std::optional<SaveAndLoadManager::Continuation> SaveAndLoadManager::loadGame() {
    // The clock in the record belongs to the visit being left, so its open segment is dropped
    // rather than added to the continued game's time.
    discardRecordTime();
    for (const char* generation : {SO_NAME, SO_PREVIOUS}) {
        auto value = store(generation)->get(SAVE_KEY);
        if (!holdsSave(value)) continue;
        // The size is tested before parsing, so an oversized value costs no work beyond being set
        // aside.
        if (value->size() > kMaxSaveBytes) {
            setAside(generation, *value, "it is larger than " + std::to_string(kMaxSaveBytes) + " bytes");
            continue;
        }
        auto data = extractGameData(*value);
        if (!data) {
            setAside(generation, *value, "it is not a save string");
            continue;
        }
        if (auto why = whyNotContinuable(*data); !why.empty()) {
            setAside(generation, *value, why);
            continue;
        }
        // Taken before the save is applied, because the last test needs the record filled: the
        // scene is built from it and may still turn out to lack the entrance.
        RecordSnapshot before;
        apply(*data);
        auto& s = GameStatus::getInstance();
        std::string inId = idText(s.get(Flags::currentSceneInId)).value_or("");
        std::string arg = s.get(Flags::currentSceneRoomId).asText();
        if (arg == "undefined") arg.clear();
        std::string name = s.getText(Flags::currentSceneId);
        auto scene = SceneRegistry::getInstance().create(name, arg);
        // The entrance is a label made of the intro prefix and the entry id; with the id "2" the
        // scene's main movie must have the prefix followed by 2.
        if (!scene || !scene->mainMovie() || !scene->mainMovie()->hasLabel(clips::kIntro + inId)) {
            before.restore();
            setAside(generation, *value, name + " has no entrance \"" + clips::kIntro + inId + "\"");
            continue;
        }
        if (generation != std::string(SO_NAME))
            eng::trace("save", "continuing from the previous save, in ", SO_PREVIOUS);
        return Continuation{scene, inId};
    }
    // With neither generation usable the record is as it was before the call, since each failed
    // attempt has put it back.
    return std::nullopt;
}

bool SaveAndLoadManager::checkInstall() {
    auto s = store(SO_INSTALL);
    // True means the mark was there from an earlier run. The first call writes it and answers
    // false, so the answer has to be used at once.
    if (s->has(SO_INSTALL)) return true;
    s->set(SO_INSTALL, SO_INSTALL);
    s->flush();
    return false;
}

void SaveAndLoadManager::checkExtra() {
    store(SO_EXTRA);
    isExtraMode = false;
}

void SaveAndLoadManager::reset() {
    // Both generations go, or the next load would fall back on the previous one. The install mark
    // and the saves set aside are left alone.
    store(SO_NAME)->clear();
    store(SO_PREVIOUS)->clear();
    auto extra = store(SO_EXTRA);
    extra->set("isExtra", "true");
    extra->flush();
}

// ---------------------------------------------------------------------------------------------
// Play time

void SaveAndLoadManager::startRecordTime() {
    GameStatus::getInstance().set(Flags::gameStartTime, eng::getTimer());
    segmentOpen_ = true;
}

void SaveAndLoadManager::endRecordTime() {
    // Only a segment opened in this record counts: a restart or a continued game leaves the
    // clock of another visit (or another run) in gameStartTime.
    if (!segmentOpen_) return;
    // Closed before the time is added, so a second call in a row counts nothing twice.
    segmentOpen_ = false;
    auto& s = GameStatus::getInstance();
    double elapsed = eng::getTimer() - s.getNumber(Flags::gameStartTime);
    // Written as a negation so that a value that is not a number is turned away as well as zero or
    // a clock that ran backwards.
    if (!(elapsed > 0)) return;
    // Milliseconds are rounded to whole seconds, half upwards: 1499 adds 1, 1500 adds 2. Each
    // segment is rounded by itself, so the total is a sum of whole seconds.
    s.set(Flags::gameTime, s.getNumber(Flags::gameTime) + std::floor(elapsed / 1000 + 0.5));
}

void SaveAndLoadManager::discardRecordTime() { segmentOpen_ = false; }

}  // namespace game
