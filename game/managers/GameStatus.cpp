#include "game/managers/GameStatus.h"

#include <cmath>

#include "engine/services/Services.h"
#include "engine/time/Runtime.h"

namespace game {

namespace {
std::unique_ptr<GameStatus>& instance() {
    static std::unique_ptr<GameStatus> p;
    return p;
}
}  // namespace

GameStatus& GameStatus::getInstance() {
    if (!instance()) instance().reset(new GameStatus());
    return *instance();
}

void GameStatus::reset() { instance().reset(); }

GameStatus::GameStatus() {
    // The defaults, in the order the record has always written them.
    set("isExtraMode", false);
    set("isHook", false);
    set("isHouseDoorUnlock", false);
    set("isFrontDoorUnlock", false);
    set("isFrontDoorBroken", false);
    set("isDogOut", false);
    set("isDogDown", false);
    set("isKichenUnlock", false);
    set("isSilverUnlock", false);
    set("isLighter1", false);
    for (int i = 0; i <= 7; ++i) {
        set("isKey" + std::to_string(i), false);
        set("isUnlock" + std::to_string(i), false);
    }
    set("isSilverKey", false);
    set("isKichenBroken", false);
    set("isKichenBright", false);
    set("isWine", false);
    set("isPlate", false);
    set("isPlaneOnTree", true);
    set("isPlaneOnGround", false);
    set("isHiddenShown", false);
    set("isCup", false);
    set("isWater", false);
    set("isAttacked", false);
    set("isWakeUp", false);
    set("isDeadMan", false);
    set("isBox", false);
    set("isDiary", false);
    set("isMirrorDown", false);
    set("isMirrorLightOn", true);
    set("isSlotShown", false);
    set("isStoneManIn", false);
    set("isStoneMan", false);
    set("keyArray", StatusValue::List(7));
    set("isMirrorOpen", false);
    set("isFolder", false);
    set("isOldGuyShown", false);
    set("isOldGuyOnBed", false);
    set("isWaterUsed", false);
    set("isFolderUsed", false);
    set("isWire", false);
    set("isWireUsed", false);
    set("isReadyEnding", false);
    set("isWaterRequest", false);
    set("isFolderRequest", false);
    set("gameTime", 0);
    set("gameStartTime", 0);
    set("saveTime", 0);
    initPswd();
}

void GameStatus::initPswd() {
    std::string p;
    for (int i = 0; i < 6; ++i) p += char('0' + int(std::floor(eng::random() * 10)) % 10);
    set("pswdOnPaper", p);
}

const StatusValue& GameStatus::get(std::string_view name) const {
    static const StatusValue unset;
    for (auto& [k, v] : fields_)
        if (k == name) return v;
    return unset;
}

void GameStatus::set(std::string_view name, StatusValue value) {
    for (auto& [k, v] : fields_)
        if (k == name) {
            v = std::move(value);
            return;
        }
    fields_.emplace_back(std::string(name), std::move(value));
}

bool GameStatus::has(std::string_view name) const {
    for (auto& [k, v] : fields_)
        if (k == name) return true;
    return false;
}

std::string GameStatus::info() const {
    for (auto& [lang, text] : infoTexts)
        if (lang == language) return text;
    return {};
}

bool GameStatus::isTouch() {
    if (touchFound_) return true;
    touchFound_ = eng::services().app->touchScreen();
    return touchFound_;
}

}  // namespace game
