#pragma once
// The progress record of one game: an open set of named progress fields, all saved, and the
// fixed members that are never saved.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "game/managers/Flags.h"
#include "game/utils/Singleton.h"

namespace game {

// One progress value: unset, a boolean, a number, a text or a list of values.
class StatusValue {
public:
    using List = std::vector<StatusValue>;
    StatusValue() = default;
    StatusValue(bool b) : v_(b) {}                       // NOLINT: implicit on purpose
    StatusValue(double d) : v_(d) {}                     // NOLINT
    StatusValue(int i) : v_(double(i)) {}                // NOLINT
    StatusValue(std::string s) : v_(std::move(s)) {}     // NOLINT
    StatusValue(const char* s) : v_(std::string(s)) {}   // NOLINT
    StatusValue(List l) : v_(std::move(l)) {}            // NOLINT

    bool isUnset() const { return v_.index() == 0; }
    bool isBool() const { return v_.index() == 1; }
    bool isNumber() const { return v_.index() == 2; }
    bool isText() const { return v_.index() == 3; }
    bool isList() const { return v_.index() == 4; }

    // Typed reads: unset (and any other kind) reads as false, 0, empty.
    bool asBool() const { return isBool() && std::get<bool>(v_); }
    double asNumber() const { return isNumber() ? std::get<double>(v_) : 0; }
    std::string asText() const { return isText() ? std::get<std::string>(v_) : std::string(); }
    const List& asList() const {
        static const List empty;
        return isList() ? std::get<List>(v_) : empty;
    }
    bool operator==(const StatusValue&) const = default;

private:
    std::variant<std::monostate, bool, double, std::string, List> v_;
};

class GameStatus : public Singleton<GameStatus> {
public:
    // Progress fields by their constant (Flags): what the game's code uses.
    const StatusValue& get(Field f) const { return field(f.name); }
    void set(Field f, StatusValue value) { setField(f.name, std::move(value)); }
    bool has(Field f) const { return hasField(f.name); }
    bool getBool(Field f) const { return get(f).asBool(); }
    double getNumber(Field f) const { return get(f).asNumber(); }
    std::string getText(Field f) const { return get(f).asText(); }

    // The open set by name, in the order the fields were first written: for the save string,
    // script steps and tools, which meet names from outside.
    const StatusValue& field(std::string_view name) const;
    void setField(std::string_view name, StatusValue value);
    bool hasField(std::string_view name) const;
    const std::vector<std::pair<std::string, StatusValue>>& fields() const { return fields_; }
    // Told the name of every field read while it is set (a tool listing what a room reads).
    std::function<void(std::string_view)> onRead;

    // Fixed members, never saved.
    bool isGameStated = false;
    std::string language = "cn";
    // The remote information: one text per language ("cn", "en").
    std::vector<std::pair<std::string, std::string>> infoTexts;
    std::string info() const;
    // Whether the screen is operated by finger; once true it stays true.
    bool isTouch();
    // Whether the last save failed, and whether the player was told since the last one that
    // succeeded.
    bool saveFailing = false, saveFailureTold = false;

    // The six-digit password printed on the note.
    std::string pswdOnPaper() const { return getText(Flags::pswdOnPaper); }

private:
    friend class Singleton<GameStatus>;
    GameStatus();
    void initPswd();

    // Names to their place in fields_, so that a save of many fields applies in linear time.
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
    };
    std::vector<std::pair<std::string, StatusValue>> fields_;
    std::unordered_map<std::string, size_t, NameHash, std::equal_to<>> index_;
    bool touchFound_ = false;
};

}  // namespace game
