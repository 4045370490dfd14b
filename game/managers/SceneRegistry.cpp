#include "game/managers/SceneRegistry.h"

#include "engine/services/Trace.h"
#include "game/movies/AllMovies.h"
#include "game/movies/house/FeatureMovie.h"
#include "game/movies/house/StoryCutscenes.h"
#include "game/scenes/LoadScene.h"
#include "game/scenes/StartScene.h"
#include "game/scenes/house/HouseRoom.h"

#include <type_traits>

#include "RoomClasses.h"  // generated: the header of every room that is a class of its own

namespace game {

SceneRegistry& SceneRegistry::getInstance() {
    static SceneRegistry r;
    return r;
}

// Hands over itself, because a getInstance() call from here would re-enter the initialisation of
// the static above.
SceneRegistry::SceneRegistry() { registerGameScenes(*this); }

ScenePtr SceneRegistry::create(const std::string& qualifiedName, const std::string& roomId) const {
    auto it = factories_.find(qualifiedName);
    if (it == factories_.end()) {
        eng::trace("scenes", "no scene called \"", qualifiedName, "\"");
        return nullptr;
    }
    return it->second(roomId);
}

std::vector<std::string> SceneRegistry::names() const {
    std::vector<std::string> out;
    for (auto& [k, v] : factories_) out.push_back(k);
    return out;
}

// Every room of the list by its name: the class of that name where its header defines one.
#define DH_DECLARE_ROOM(Room) class Room;
DH_HOUSE_ROOMS(DH_DECLARE_ROOM)
#undef DH_DECLARE_ROOM

namespace {

template <class T, class = void>
struct Defined : std::false_type {};
template <class T>
struct Defined<T, std::void_t<decltype(sizeof(T))>> : std::true_type {};

// A room with no behaviour of its own: its hotspots, exits and items all come from the tables.
class PlainRoom final : public HouseMainRoom {
public:
    using HouseMainRoom::HouseMainRoom;
};
class PlainCloseUp final : public HouseCloseUp {
public:
    PlainCloseUp(SceneId id, std::string roomId) : HouseCloseUp(id, std::move(roomId)) {}
};

// A room class whose name the room list lacks would never be registered: it does not compile.
constexpr bool listedRoom(std::string_view name) {
#define DH_IS_ROOM(Room) \
    if (name == #Room) return true;
    DH_HOUSE_ROOMS(DH_IS_ROOM)
#undef DH_IS_ROOM
    return false;
}
#define DH_CHECK_LISTED(Room) \
    static_assert(listedRoom(#Room), "game/scenes/house/" #Room ".h is a room class that DH_HOUSE_ROOMS does not list");
DH_ROOM_CLASSES(DH_CHECK_LISTED)
#undef DH_CHECK_LISTED

// A close-up is named after its room and a number: "House14_1".
constexpr bool closeUpName(std::string_view name) { return name.find('_') != std::string_view::npos; }

template <class Room>
void addListedRoom(SceneRegistry& r, SceneId id) {
    if constexpr (Defined<Room>::value) r.addRoom<Room>(id);
    else if (closeUpName(id.name)) r.addRoom<PlainCloseUp>(id);
    else r.addRoom<PlainRoom>(id);
}

}  // namespace

// Every scene the game can enter, by type; the one place a screen is made known.
void registerGameScenes(SceneRegistry& r) {
#define DH_ADD_ROOM(Room) addListedRoom<Room>(r, Rooms::Room);
    DH_HOUSE_ROOMS(DH_ADD_ROOM)
#undef DH_ADD_ROOM
#define DH_ADD_SCREEN(Screen, package) r.add<Screen>(Scenes::Screen);
    DH_SCREENS(DH_ADD_SCREEN)
#undef DH_ADD_SCREEN
    for (const CutsceneRow& row : storyCutscenes())
        r.add(row.id, [&row](const std::string&) -> ScenePtr { return std::make_shared<StoryCutscene>(row); });
}

std::optional<SceneId> sceneNamed(std::string_view name) {
    for (SceneId id : Rooms::all)
        if (name == id.qualified || name == id.name) return id;
    for (SceneId id : Scenes::all)
        if (name == id.qualified) return id;
    return std::nullopt;
}

bool isHouseRoom(SceneId id) {
    for (SceneId room : Rooms::all)
        if (room == id) return true;
    return false;
}

}  // namespace game
