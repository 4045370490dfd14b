#pragma once
// The saved game, the install and end-of-game markers, and the play-time counter.
//
// One game is saved per data folder, as one text (the save string) in the store "velmont2"
// under "savedata":
//
//   &isHook=true&keyArray=5,1,,,,,&gameTime=42&currentSceneId=scenes.house::House12
//   &currentSceneInId=1&pswdOnPaper=042817&items=hook,plane&saveditems=
//
// (one line in the store; broken here). Every progress field of the record as "&name=value",
// then the two item lists. Nothing is escaped: the game's values never hold "&" or "=".
//
// Each save first moves the save it replaces, when that one loads, into "velmont2-previous",
// so that a save that does not load (damaged, written by a build that knew other rooms) still
// leaves the game before it. A value that loads from neither is moved into "velmont2-unreadable"
// with a trace, never thrown away; what is kept there is bounded in bytes, the oldest going first.
//
// A save may carry at most kMaxSaveFields fields, kMaxFieldBytes bytes in any one of them and
// kMaxSaveBytes in all, far above anything the game writes (about 80 fields and 2 KB): a save
// past them is refused and kept aside like any that does not load. Numbers are written in
// fixed notation ("100000", "0.25").
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/managers/GameStatus.h"

namespace game {

class Scene;

// What the save string holds, read but not yet applied.
struct SaveData {
    std::vector<std::pair<std::string, StatusValue>> fields;  // in the string's order
    std::optional<std::vector<std::string>> items;            // absent: no "items" piece
    std::optional<std::vector<std::string>> savedItems;       // absent: no "saveditems" piece
};

class SaveAndLoadManager {
public:
    static constexpr const char* SO_NAME = "velmont2";
    static constexpr const char* SO_PREVIOUS = "velmont2-previous";
    static constexpr const char* SO_UNREADABLE = "velmont2-unreadable";
    static constexpr const char* SO_EXTRA = "EXTRA";
    static constexpr const char* SO_INSTALL = "INSTALL";
    static constexpr const char* SAVE_KEY = "savedata";

    static constexpr size_t kMaxSaveBytes = 1u << 20;
    static constexpr size_t kMaxSaveFields = 4096;
    static constexpr size_t kMaxFieldBytes = 64u << 10;
    // What "velmont2-unreadable" keeps: at most this many values, this many bytes in all, each
    // cut to kMaxKeptBytes (with a note saying so).
    static constexpr int kMaxKept = 16;
    static constexpr size_t kMaxKeptBytes = 8u << 20;
    static constexpr size_t kMaxKeptTotalBytes = 16u << 20;

    // Always off: checkExtra turns it off and nothing turns it on.
    static thread_local bool isExtraMode;

    // True while no generation holds a save (absent, "undefined" or empty).
    static bool isFirstTime();
    // Writes the save string of the current record and item lists, at once; answers whether it
    // is on disk.
    static bool saveGame();
    // The line that tells the player the game cannot be saved: once after a save failed (a
    // full disk), empty otherwise and until a save succeeds and another fails. Saves go on
    // being tried at every scene change.
    static std::string takeSaveNotice();
    // Applies the newest save that passes every check (else the one before it) to the record
    // and the item lists, and answers the scene to continue in with its entry id; nothing
    // when none does, with the record and the lists as they were.
    struct Continuation {
        std::shared_ptr<Scene> scene;
        std::string inId;
    };
    static std::optional<Continuation> loadGame();
    static bool checkInstall();
    static void checkExtra();
    // After the credits: the save is gone and the end-of-game marker written.
    static void reset();

    // The play-time counter: a segment opens when a room is at rest and closes when it is left.
    static void startRecordTime();
    static void endRecordTime();
    // Forgets an open segment without counting it (a new record, a continued game).
    static void discardRecordTime();

    // The save string and its reading, as they are.
    static std::string compressGameData();
    static std::string compressGameData(const GameStatus& status, const std::vector<std::string>& items,
                                        const std::vector<std::string>& savedItems);
    // Nothing for a string without any "&".
    static std::optional<SaveData> extractGameData(const std::string& save);
    // Number and list texts as they are written.
    static std::string valueText(const StatusValue& v);
    static StatusValue typedValue(const std::string& text);

    // Why a read save cannot be continued (empty when it can): names the registry does not
    // know, items without an icon, fields of the wrong kind, lists cut off.
    static std::string whyNotContinuable(const SaveData& data);

private:
    static thread_local bool segmentOpen_;
};

}  // namespace game
