/*
 * Prints a plain-text fact sheet for one house room, drawn partly from static tables and partly
 * from a trial build of the room. The exit, cutscene and item-rule tables are filtered by the
 * room's id, while pick-ups, remarks and field reads are collected through hooks set around the
 * build. Two sorted sets, one of written fields and one of text keys, gather entries from several
 * sections and are printed near the end, so the sections that fill them must run first. The small
 * helpers turn table rows into phrases.
 */
#include "tools/preview/Facts.h"

#include <map>
#include <set>

#include "engine/content/ClipLibrary.h"
#include "engine/time/Runtime.h"
#include "game/managers/GameStatus.h"
#include "game/managers/ItemUseManager.h"
#include "game/managers/SceneRegistry.h"
#include "game/managers/TextContentManager.h"
#include "game/movies/house/StoryCutscenes.h"
#include "game/scenes/PlayableScene.h"
#include "game/scenes/house/HouseExits.h"

namespace preview {

namespace {

// An empty transition name prints as a dash: a target named Hall with no out and an in of left
// gives "Hall (out -, in left)".
std::string way(const game::Way& w) {
    if (!w.to) return "nowhere";
    std::string s = std::string(w.to.name) + " (out " + (w.out.empty() ? "-" : w.out) + ", in " +
                    (w.in.empty() ? "-" : w.in) + ")";
    if (!w.roomId.empty()) s += " with \"" + w.roomId + "\"";
    return s;
}

std::string joined(const std::vector<std::string_view>& names) {
    std::string s;
    for (auto n : names) s += (s.empty() ? "" : ", ") + std::string(n);
    return s;
}

// The key, unlock, sets and otherwise members are read just under the kinds that use them.
std::string leads(const game::Leads& l) {
    switch (l.kind) {
        case game::Leads::Moves: return "moves";
        case game::Leads::MovesWhile:
            return l.otherwise ? "moves while a condition holds, else to " + way(*l.otherwise)
                               : "moves while a condition holds";
        case game::Leads::LockedDoor:
            return "locked door: key " + std::string(l.key.name) + ", unlock " + std::string(l.unlock.name);
        case game::Leads::Door: return "door with a rule of its own";
        case game::Leads::SetsThenMoves: return "sets " + std::string(l.sets.name) + ", then moves";
    }
    return "?";
}

}  // namespace

// Returns false, with nothing written to the stream, when the name is unknown or is not a house
// room. Otherwise it resets the shared game status and leaves its language set to lang, so a
// caller must not count on game progress surviving the call.
bool printRoomFacts(std::string_view name, std::ostream& out, const std::string& lang) {
    auto id = game::sceneNamed(name);
    if (!id || !game::isHouseRoom(*id)) return false;
    const std::string room(id->name);
    std::set<std::string> written, lines;

    out << room << " (" << id->qualified << ", clip Asset" << room << ")\n";
    out << "exits and doors:\n";
    for (const game::HouseExit* row : game::exitsOf(*id)) {
        out << "  " << row->hotspot << " -> " << way(row->way) << ": " << leads(row->leads)
            << (row->shown ? "; shown on a condition" : "") << '\n';
        if (row->onTheWay.cutscene)
            out << "    on the way, while its condition holds: " << row->onTheWay.cutscene.name << " (out "
                << row->onTheWay.out << ")\n";
        // The two door lines are added by hand here because this table row carries the key and the
        // flag but no text keys.
        if (row->leads.kind == game::Leads::LockedDoor) {
            written.insert(std::string(row->leads.unlock.name));
            lines.insert("door_lock");
            lines.insert("unlock_door");
        }
        if (row->leads.kind == game::Leads::SetsThenMoves) written.insert(std::string(row->leads.sets.name));
    }
    out << "ways in:\n";
    for (const game::HouseExit& row : game::houseExits())
        if (row.way.to == *id) out << "  from " << row.from.name << " " << row.hotspot << " by intro " << row.way.in << '\n';
    for (const game::CutsceneRow& row : game::storyCutscenes())
        if (row.to == *id) out << "  from the cutscene " << row.id.name << " by intro " << row.in << '\n';

    // The room built as a new game finds it, with what its helpers declare and what it reads.
    game::GameStatus::reset();
    auto& status = game::GameStatus::getInstance();
    status.language = lang;
    std::set<std::string> read;
    // Hooked up after the reset and the language change, so the set holds reads from the build
    // alone.
    status.onRead = [&](std::string_view f) { read.insert(std::string(f)); };
    game::PlayableScene::Declared declared;
    game::PlayableScene::declared = &declared;
    {
        // Locals are destroyed in reverse order, so the scene handle goes first, then the scope,
        // then the runtime it refers to.
        eng::Runtime runtime{std::make_shared<eng::VirtualClock>()};
        eng::RuntimeScope scope{runtime};
        auto scene = game::SceneRegistry::getInstance().create(*id);
    }
    // Both hooks point at locals of this function and must be cleared before it returns; clearing
    // them here also keeps the later sections from adding to the lists.
    game::PlayableScene::declared = nullptr;
    status.onRead = nullptr;

    out << "items given (pick-ups):\n";
    for (auto& p : declared.pickUps) {
        out << "  " << p.hotspot << " gives " << p.item << ", sets " << p.flag << '\n';
        written.insert(std::string(p.flag));
    }
    out << "items used here:\n";
    for (const auto& r : game::ItemUseManager::ruleWays()) {
        if (r.room != *id) continue;
        out << "  " << r.key;
        if (!r.needs.empty()) out << ", needs " << joined(r.needs);
        if (!r.needsNot.empty()) out << ", needs unset " << joined(r.needsNot);
        if (!r.sets.empty()) out << ", sets " << joined(r.sets);
        if (r.usesUp) out << ", used up";
        if (!r.gives.empty()) out << ", gives " << r.gives;
        if (r.to) out << ", leads to " << way({r.to, r.out, r.in});
        out << '\n';
        for (auto f : r.sets) written.insert(std::string(f));
    }
    out << "fields read when it is built:";
    for (auto& f : read) out << ' ' << f;
    out << "\nfields written by its hotspots and items:";
    for (auto& f : written) out << ' ' << f;
    out << "\ntext lines:\n";
    // Keys repeated by several hotspots, or already added for a locked door, merge in the set and
    // print once.
    for (auto& [hotspot, key] : declared.remarks) lines.insert(key);
    auto& texts = game::TextContentManager::getInstance();
    for (auto& key : lines) out << "  " << key << ": " << texts.getDiaSubtitle(key) << '\n';

    out << "named children of its clip:\n";
    const eng::SymbolDef* d = eng::ClipLibrary::shared().definition("Asset" + room);
    // A missing clip still counts as success, since the room itself was found and its other facts
    // are already printed.
    if (!d) {
        out << "  (the clip is missing)\n";
        return true;
    }
    auto list = [&](const eng::SymbolDef& def, const std::string& prefix) {
        for (auto& c : def.children)
            if (!c.name.empty()) out << "  " << prefix << c.name << " (" << eng::symbolKindName(c.kind) << ")\n";
    };
    list(*d, "");
    // Goes one level down, into the background alone; deeper names are not listed.
    for (auto& c : d->children)
        if (c.name == "bg" && c.def) list(*c.def, "bg/");
    return true;
}

}  // namespace preview
