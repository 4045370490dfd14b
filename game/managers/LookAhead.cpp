#include "game/managers/LookAhead.h"

#include <algorithm>

#include "engine/display/Stage.h"
#include "game/Scene.h"
#include "game/managers/GameStatus.h"
#include "game/managers/SceneRegistry.h"
#include "game/scenes/house/HouseExits.h"

namespace game {

std::vector<SceneId> likelyNext(SceneId room, const GameStatus& status) {
    std::vector<SceneId> out;
    auto add = [&](SceneId id) {
        if (id && !(id == room) && std::find(out.begin(), out.end(), id) == out.end()) out.push_back(id);
    };
    for (const HouseExit* row : exitsOf(room)) {
        if (row->shown && !row->shown(status)) continue;
        if (row->onTheWay.cutscene && (!row->onTheWay.plays || row->onTheWay.plays(status))) {
            add(row->onTheWay.cutscene);
            continue;
        }
        if (row->leads.kind == Leads::MovesWhile && row->leads.leadsOn && !row->leads.leadsOn(status)) {
            if (row->leads.otherwise) add(row->leads.otherwise->to);
            continue;
        }
        add(row->way.to);
    }
    return out;
}

void fetchAheadFrom(Scene& shown) {
    auto* stage = shown.stage();
    if (!stage) return;
    SceneId room;
    for (SceneId id : Rooms::all)
        if (id.qualified == shown.qualifiedName()) room = id;
    if (!room) return;
    // Built as they would be now; they only lend their trees to the renderer and are dropped.
    std::vector<ScenePtr> next;
    for (SceneId id : likelyNext(room, GameStatus::getInstance()))
        if (auto s = SceneRegistry::getInstance().create(id)) next.push_back(std::move(s));
    std::vector<const eng::DisplayObject*> trees;
    for (auto& s : next) trees.push_back(s.get());
    stage->prefetchLikelyNext(trees);
}

}  // namespace game
