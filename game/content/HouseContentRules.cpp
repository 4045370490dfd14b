/*
 * Turns the game's navigation tables into requirements on room clips, and checks the timelines of
 * screen clips frame by frame. roomWays gathers hotspots and segment ids from the exits, the
 * cutscenes and the item rules; impliedContracts writes them out as one XML contract per room,
 * with the same label prefixes that Scene uses to find a segment. checkScreen works apart from
 * those tables: it looks at the stops and events of a single clip and reports breaches through the
 * fail callback.
 */
#include "game/content/HouseContentRules.h"

#include <algorithm>
#include <map>
#include <set>

#include "engine/content/ClipLibrary.h"
#include "game/content/ClipRules.h"
#include "game/content/RoomLayout.h"
#include "game/managers/ItemUseManager.h"
#include "game/managers/SceneIds.h"
#include "game/movies/house/StoryCutscenes.h"
#include "game/scenes/house/HouseExits.h"

namespace game {

namespace {

using namespace eng;

// Every way in and out of each room that the game's tables name, and the hotspots that lead
// away, by room name.
struct RoomWays {
    // Sets, because several table rows may name the same hotspot or segment; each is then required
    // once, in sorted order.
    std::map<std::string, std::set<std::string>> hotspots, intros, outros;

    void in(SceneId to, const std::string& id) {
        // An empty id asks for no particular segment, and screens outside the house have no
        // contract here, so both are passed over.
        if (isHouseRoom(to) && !id.empty()) intros[std::string(to.name)].insert(id);
    }
    void out(SceneId from, const std::string& id) {
        if (isHouseRoom(from) && !id.empty()) outros[std::string(from.name)].insert(id);
    }
    // The largest numbered id of a room's segments (0: none).
    int pairs(const std::string& room) const {
        int most = 0;
        // Ids that are not all digits do not count: intros "1" and "3" with outros "2" and "door"
        // give 3. The digit test also keeps stoi from throwing on a word, and the empty test is
        // needed because all_of accepts an empty string.
        for (auto* ids : {&intros, &outros})
            if (auto it = ids->find(room); it != ids->end())
                for (auto& id : it->second)
                    if (!id.empty() && std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; }))
                        most = std::max(most, std::stoi(id));
        return most;
    }
};

RoomWays roomWays() {
    RoomWays w;
    for (const HouseExit& row : houseExits()) {
        // Added without the isHouseRoom test; impliedContracts looks up registered rooms only, so
        // an entry under another name stays unused.
        w.hotspots[std::string(row.from.name)].insert(row.hotspot);
        w.out(row.from, row.way.out);
        w.in(row.way.to, row.way.in);
        // An exit with an alternative can leave and arrive in two ways, so the clips at both ends
        // need the segments for either.
        if (row.leads.otherwise) {
            w.out(row.from, row.leads.otherwise->out);
            w.in(row.leads.otherwise->to, row.leads.otherwise->in);
        }
        // A cutscene on the way gives only the room's outro here; the arrival after it comes from
        // the storyCutscenes rows below.
        if (row.onTheWay.cutscene) w.out(row.from, row.onTheWay.out);
    }
    for (const CutsceneRow& row : storyCutscenes()) w.in(row.to, row.in);
    for (const ItemUseManager::RuleWay& r : ItemUseManager::ruleWays()) {
        w.out(r.room, r.out);
        w.in(r.to, r.in);
    }
    return w;
}

std::string attr(const std::string& text) {
    std::string out;
    // Each source character is handled once, so the ampersand that starts an escape is not itself
    // escaped again.
    for (char c : text) {
        if (c == '&') out += "&amp;";
        else if (c == '"') out += "&quot;";
        else if (c == '<') out += "&lt;";
        else out += c;
    }
    return out;
}

class HouseRules final : public ContentRules {
public:
    std::vector<std::string> sorts() const override { return {"loader", "title", "room", "cutscene"}; }
    bool checkedAtRest(std::string_view sort) const override { return sort == "room"; }

    std::optional<std::vector<std::string>> clipSet(std::string_view set) const override {
        // No value means the set is unknown here, which differs from a known set with no clips.
        if (set != "rooms") return std::nullopt;
        std::vector<std::string> clips;
        for (SceneId room : Rooms::all) clips.push_back("Asset" + std::string(room.name));
        return clips;
    }

    std::string impliedContracts(std::string_view set) const override {
        if (set != "rooms") return {};
        // Kept non-const because the operator[] lookups below insert an empty set for a room that
        // has no entry.
        RoomWays w = roomWays();
        std::string x;
        for (SceneId id : Rooms::all) {
            std::string room(id.name);
            // The "Asset" prefix must stay the same as in clipSet, or the contracts would name
            // other clips than the set lists.
            x += "<contract name=\"Asset" + attr(room) + "\"";
            if (int n = w.pairs(room)) x += " segments=\"" + std::to_string(n) + "\"";
            x += ">";
            for (auto& h : w.hotspots[room]) x += "<child path=\"bg/" + attr(h) + "\"/>";
            for (auto& i : w.intros[room]) x += "<label name=\"" + std::string(clips::kIntro) + attr(i) + "\"/>";
            for (auto& o : w.outros[room]) x += "<label name=\"" + std::string(clips::kOutro) + attr(o) + "\"/>";
            x += "</contract>";
        }
        return x;
    }

    void checkScreen(const std::string& /*clip*/, const SymbolDef& d, std::string_view sort, const Fail& fail) const override {
        // The timeline is dereferenced unchecked, so the caller must pass a symbol that has one.
        const Timeline& t = *d.timeline;
        bool loader = sort == "loader", room = sort == "room", cutscene = sort == "cutscene";
        bool restful = !cutscene;  // rooms, the loader and the title stop at the end of their intros
        if (loader) {
            if (stopsAt(t, 1)) fail("frame 1 must not stop: the loader plays its intro by itself");
        } else if (!stopsAt(t, 1)) {
            fail("frame 1 must stop");
        }
        auto segs = segmentsOf(t);
        bool anyIntro = false, anyOutro = false;
        for (auto& s : segs) {
            anyIntro |= s.intro, anyOutro |= !s.intro;
            const char* ev = s.intro ? clips::kFinishedIntro : clips::kFinishedOutro;
            // Outros are held to the strict rule in every sort, intros in all but cutscenes. For a
            // segment on frames 2 to 11 that means a stop and the event on 11, and no stop on 2 to
            // 10.
            if (!s.intro || restful) {
                if (!stopsAt(t, s.last)) fail(s.describe() + " must stop on its last frame " + std::to_string(s.last));
                if (!dispatchesAt(t, s.last, ev))
                    fail(s.describe() + " must send " + ev + " on its last frame " + std::to_string(s.last));
                for (int f = s.first; f < s.last; ++f)
                    if (stopsAt(t, f)) {
                        fail(s.describe() + " stops on frame " + std::to_string(f) + " before its end");
                        // One early stop is enough to report a segment; further ones in it are not
                        // listed.
                        break;
                    }
            } else {
                // A cutscene's intro may run on past its event, so the event is accepted on any
                // frame of the segment and no stop is asked for.
                bool sent = false;
                for (int f = s.first; f <= s.last && !sent; ++f) sent = dispatchesAt(t, f, ev);
                if (!sent) fail(s.describe() + " never sends " + std::string(clips::kFinishedIntro));
            }
        }
        if (!anyIntro) fail("a screen needs an INTRO segment");
        if (!anyOutro) fail("a screen needs an OUTRO segment");
        // The scene manager takes every FINISHED_ event for the end of a segment.
        for (const char* ev : {clips::kFinishedIntro, clips::kFinishedOutro}) {
            bool intro = std::string_view(ev) == clips::kFinishedIntro;
            if (cutscene && intro) continue;  // a cutscene may send it again later (its second intro)
            for (int f : framesDispatching(t, ev)) {
                // The kind must match as well as the frame: with intros ending on 11 and 31,
                // FINISHED_INTRO on 31 passes, while on 20, or on the last frame of an outro, it
                // is reported.
                bool atEnd = std::any_of(segs.begin(), segs.end(), [&](const LabelledSegment& s) { return s.intro == intro && s.last == f; });
                if (!atEnd) fail(std::string(ev) + " is sent on frame " + std::to_string(f) + ", which ends no " +
                                           (intro ? "intro" : "outro") + " segment");
            }
        }
        if (room) {
            // Scene::getDisplayItem reaches a room's hotspots through this child, by this very
            // name.
            auto bg = std::find_if(d.children.begin(), d.children.end(), [](const ChildInfo& c) { return c.name == "bg"; });
            if (bg == d.children.end()) fail("a room needs a child clip \"bg\"");
            else if (bg->kind != SymbolKind::Clip) fail("the room's \"bg\" must be a clip, not a " + std::string(symbolKindName(bg->kind)));
            auto firstOutro = std::find_if(segs.begin(), segs.end(), [](const LabelledSegment& s) { return !s.intro; });
            // Scene::playOutro jumps to this frame for an outro id the room lacks. A first outro
            // on frames 12 to 21 holds frame 17 and passes; one on 18 to 27 is reported.
            if (firstOutro != segs.end() && !(firstOutro->first <= clips::kRestartOutroFrame && clips::kRestartOutroFrame <= firstOutro->last))
                fail("frame " + std::to_string(clips::kRestartOutroFrame) + " must lie inside the first outro segment, " + firstOutro->describe());
        }
    }
};

}  // namespace

// HouseRules keeps no state, so each call can hand out a fresh object.
std::shared_ptr<const ContentRules> houseContentRules() { return std::make_shared<HouseRules>(); }

void installHouseContentRules() {
    installRoomLayout();
    setContentRules(houseContentRules());
}

}  // namespace game
