/*
 * Turns the shown screen into a list of scenes that may follow it and hands their display trees to
 * the stage for prefetching. A cutscene contributes its one successor; a room contributes first
 * the targets of held items, then those of its exits, without repeats. Both room lists are worked
 * out from the flags alone and change nothing.
 */
#include "game/managers/LookAhead.h"

#include <algorithm>

#include "engine/display/Stage.h"
#include "game/Scene.h"
#include "game/managers/GameStatus.h"
#include "game/managers/Inventory.h"
#include "game/managers/ItemUseManager.h"
#include "game/managers/SceneRegistry.h"
#include "game/movies/Movie.h"
#include "game/scenes/house/HouseExits.h"

namespace game {

std::vector<SceneId> likelyNext(SceneId room, const GameStatus& status) {
    std::vector<SceneId> out;
    auto add = [&](SceneId id) {
        if (id && !(id == room) && std::find(out.begin(), out.end(), id) == out.end()) out.push_back(id);
    };
    for (const HouseExit* row : exitsOf(room)) {
        if (row->shown && !row->shown(status)) continue;
        // A cutscene without a condition plays each time. The room behind it is left out, being a
        // further step away.
        if (row->onTheWay.cutscene && (!row->onTheWay.plays || row->onTheWay.plays(status))) {
            add(row->onTheWay.cutscene);
            continue;
        }
        // While its condition fails, such an exit leads to its alternative, or nowhere if it has
        // none.
        if (row->leads.kind == Leads::MovesWhile && row->leads.leadsOn && !row->leads.leadsOn(status)) {
            if (row->leads.otherwise) add(row->leads.otherwise->to);
            continue;
        }
        add(row->way.to);
    }
    return out;
}

std::vector<SceneId> usesLeadingOn(SceneId room, const GameStatus& status, const Inventory& held) {
    std::vector<SceneId> out;
    auto set = [&](std::string_view f) { return status.field(f).asBool(); };
    for (const auto& rule : ItemUseManager::ruleWays()) {
        // Rules bound to no room fail the first test for a real room, and a rule that replays the
        // same room is dropped, as that screen is already shown.
        if (!(rule.room == room) || !rule.to || rule.to == room || !held.hasItem(rule.key)) continue;
        if (!std::all_of(rule.needs.begin(), rule.needs.end(), set) || std::any_of(rule.needsNot.begin(), rule.needsNot.end(), set))
            continue;
        if (std::find(out.begin(), out.end(), rule.to) == out.end()) out.push_back(rule.to);
    }
    return out;
}

void fetchAheadFrom(Scene& shown) {
    auto* stage = shown.stage();
    if (!stage) return;
    std::vector<SceneId> ids;
    if (auto* movie = dynamic_cast<const Movie*>(&shown)) {
        if (SceneId to = movie->leadsTo()) ids.push_back(to);
    } else {
        SceneId room;
        for (SceneId id : Rooms::all)
            if (id.qualified == shown.qualifiedName()) room = id;
        if (!room) return;
        // A held item with a use here is the puzzle's next step: its cutscene comes first.
        auto& status = GameStatus::getInstance();
        ids = usesLeadingOn(room, status, Inventory::getInstance());
        for (SceneId id : likelyNext(room, status))
            if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    }
    // Built as they would be now; they only lend their trees to the renderer and are dropped.
    std::vector<ScenePtr> next;
    for (SceneId id : ids)
        if (auto s = SceneRegistry::getInstance().create(id)) next.push_back(std::move(s));
    // These are bare pointers, so `next` has to keep the scenes alive until the stage call
    // returns.
    std::vector<const eng::DisplayObject*> trees;
    for (auto& s : next) trees.push_back(s.get());
    stage->prefetchLikelyNext(trees);
}

}  // namespace game
