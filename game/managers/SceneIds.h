#pragma once
// The names of the game's screens, one constant each, made from the lists below. Code names a
// room or a cutscene only through these, so a misspelt room does not compile. The registry, the
// exit table, the cutscenes' targets and the item rules all take a SceneId; the save records
// its qualified name, the text a saved game is built back from.
#include <optional>
#include <string>
#include <string_view>

// Every room and close-up of the house, in room order. Each is a class of the same name in
// game/scenes/house/, registered as "scenes.house::" and its name.
#define DH_HOUSE_ROOMS(X) \
    X(House01)            \
    X(House01_0)          \
    X(House02)            \
    X(House03)            \
    X(House04)            \
    X(House04_0)          \
    X(House05)            \
    X(House06)            \
    X(House07)            \
    X(House08)            \
    X(House08_0)          \
    X(House09)            \
    X(House10)            \
    X(House11)            \
    X(House12)            \
    X(House12_0)          \
    X(House13)            \
    X(House14)            \
    X(House14_0)          \
    X(House14_1)          \
    X(House15)            \
    X(House15_0)          \
    X(House16)            \
    X(House17)            \
    X(House17_0)          \
    X(House18)            \
    X(House19)            \
    X(House19_0)          \
    X(House20)            \
    X(House21)            \
    X(House22)            \
    X(House22_0)          \
    X(House23)            \
    X(House24)            \
    X(House25)            \
    X(House26)            \
    X(House27)            \
    X(House28)            \
    X(House28_0)          \
    X(House29)            \
    X(House30)            \
    X(House31)            \
    X(House32)            \
    X(House32_0)          \
    X(House32_1)          \
    X(House32_2)

// The other screens that are classes of their own: the name and the package each is
// registered under.
#define DH_SCREENS(X)                        \
    X(LoadScene, "scenes::")                 \
    X(StartScene, "scenes::")                \
    X(FeatureMovie, "movies.house::")        \
    X(IntroductionMovie, "movies.general::") \
    X(ReleaseDogMovie, "movies.house::")     \
    X(WakeUpMovie, "movies.house::")         \
    X(OldGuyTalkMovie, "movies.house::")     \
    X(OldGuyTalkMoreMovie, "movies.house::") \
    X(EndingMovie, "movies.house::")         \
    X(CreditMovie, "movies.house::")

// The story's cutscenes that are rows of one table (StoryCutscenes.cpp), registered as
// "movies.house::" and their name.
#define DH_STORY_CUTSCENES(X) \
    X(HookMovie)              \
    X(HouseUnlockMovie)       \
    X(EatMovie)               \
    X(DogDrunkMovie)          \
    X(KichenBrokenMovie)      \
    X(HiddenMovie)            \
    X(BeAttackMovie)          \
    X(DeadManMovie)           \
    X(GetWaterMovie)          \
    X(ShowPadMovie)           \
    X(ShowSlotMovie)          \
    X(OpenMirrorMovie)        \
    X(OldGuyMovie)

namespace game {

// One screen of the game. Made only from the lists above; the default one names no scene (a
// way that leads nowhere).
struct SceneId {
    std::string_view name;       // its class name and scene id: "House13", "HookMovie"
    std::string_view qualified;  // its registered name: "scenes.house::House13"

    constexpr SceneId() = default;
    constexpr bool operator==(const SceneId& o) const { return qualified == o.qualified; }
    constexpr explicit operator bool() const { return !qualified.empty(); }
    std::string qualifiedName() const { return std::string(qualified); }

private:
    constexpr SceneId(std::string_view n, std::string_view q) : name(n), qualified(q) {}
    friend struct Rooms;
    friend struct Scenes;
};

// The rooms of the house.
struct Rooms {
#define DH_ROOM_ID(Room) static constexpr SceneId Room{#Room, "scenes.house::" #Room};
    DH_HOUSE_ROOMS(DH_ROOM_ID)
#undef DH_ROOM_ID
    // Every room in room order.
    static constexpr SceneId all[] = {
#define DH_ROOM_ENTRY(Room) Room,
        DH_HOUSE_ROOMS(DH_ROOM_ENTRY)
#undef DH_ROOM_ENTRY
    };
};

// The loader, the title, the walkthrough and the cutscenes.
struct Scenes {
#define DH_SCREEN_ID(Screen, package) static constexpr SceneId Screen{#Screen, package #Screen};
    DH_SCREENS(DH_SCREEN_ID)
#undef DH_SCREEN_ID
#define DH_CUTSCENE_ID(Movie) static constexpr SceneId Movie{#Movie, "movies.house::" #Movie};
    DH_STORY_CUTSCENES(DH_CUTSCENE_ID)
#undef DH_CUTSCENE_ID
    static constexpr SceneId all[] = {
#define DH_SCREEN_ENTRY(Screen, package) Screen,
        DH_SCREENS(DH_SCREEN_ENTRY)
#undef DH_SCREEN_ENTRY
#define DH_CUTSCENE_ENTRY(Movie) Movie,
        DH_STORY_CUTSCENES(DH_CUTSCENE_ENTRY)
#undef DH_CUTSCENE_ENTRY
    };
};

// The screen a registered name stands for, or a room's bare name ("House13"); none for a name
// no screen has (a damaged save, a typed script step).
std::optional<SceneId> sceneNamed(std::string_view name);
// Whether the id is one of the house's rooms.
bool isHouseRoom(SceneId id);

}  // namespace game
