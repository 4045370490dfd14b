/*
 * Keeps the progress values in a vector in first-written order, with a map from each name to its
 * index beside it. The constructor writes the defaults and so fixes that order; later writes
 * replace a value in place or append a new name. No entry is removed, which keeps the stored
 * indices valid.
 */
#include "game/managers/GameStatus.h"

#include <cmath>

#include "engine/services/Services.h"
#include "engine/time/Runtime.h"

namespace game {

GameStatus::GameStatus() {
    // The defaults, in the order the record has always written them.
    set(Flags::isExtraMode, false);
    set(Flags::isHook, false);
    set(Flags::isHouseDoorUnlock, false);
    set(Flags::isFrontDoorUnlock, false);
    set(Flags::isFrontDoorBroken, false);
    set(Flags::isDogOut, false);
    set(Flags::isDogDown, false);
    set(Flags::isKichenUnlock, false);
    set(Flags::isSilverUnlock, false);
    set(Flags::isLighter1, false);
    // Key and unlock fields alternate in the order, index by index, from 0 to 7.
    for (int i = 0; i <= 7; ++i) {
        set(Flags::isKey[i], false);
        set(Flags::isUnlock[i], false);
    }
    set(Flags::isSilverKey, false);
    set(Flags::isKichenBroken, false);
    set(Flags::isKichenBright, false);
    set(Flags::isWine, false);
    set(Flags::isPlate, false);
    set(Flags::isPlaneOnTree, true);
    set(Flags::isPlaneOnGround, false);
    set(Flags::isHiddenShown, false);
    set(Flags::isCup, false);
    set(Flags::isWater, false);
    set(Flags::isAttacked, false);
    set(Flags::isWakeUp, false);
    set(Flags::isDeadMan, false);
    set(Flags::isBox, false);
    set(Flags::isDiary, false);
    set(Flags::isMirrorDown, false);
    set(Flags::isMirrorLightOn, true);
    set(Flags::isSlotShown, false);
    set(Flags::isStoneManIn, false);
    set(Flags::isStoneMan, false);
    set(Flags::keyArray, StatusValue::List(7));
    set(Flags::isMirrorOpen, false);
    set(Flags::isFolder, false);
    set(Flags::isOldGuyShown, false);
    set(Flags::isOldGuyOnBed, false);
    set(Flags::isWaterUsed, false);
    set(Flags::isFolderUsed, false);
    set(Flags::isWire, false);
    set(Flags::isWireUsed, false);
    set(Flags::isReadyEnding, false);
    set(Flags::isWaterRequest, false);
    set(Flags::isFolderRequest, false);
    set(Flags::gameTime, 0);
    set(Flags::gameStartTime, 0);
    set(Flags::saveTime, 0);
    initPswd();
}

void GameStatus::initPswd() {
    std::string p;
    // A draw of 0.47 gives 4; the % 10 keeps the character a digit even for a draw of exactly 1.
    // Stored as text, the password keeps its leading zeros.
    for (int i = 0; i < 6; ++i) p += char('0' + int(std::floor(eng::random() * 10)) % 10);
    set(Flags::pswdOnPaper, p);
}

const StatusValue& GameStatus::field(std::string_view name) const {
    static const StatusValue unset;
    // Runs before the lookup, so names the record lacks are reported too. The returned reference
    // may dangle once setField appends a new name, since the vector can reallocate.
    if (onRead) onRead(name);
    auto it = index_.find(name);
    return it == index_.end() ? unset : fields_[it->second].second;
}

void GameStatus::setField(std::string_view name, StatusValue value) {
    auto it = index_.find(name);
    if (it != index_.end()) {
        fields_[it->second].second = std::move(value);
        return;
    }
    // The index is taken before the append: with five fields held, the new name maps to 5, the
    // slot the next line fills.
    index_.emplace(std::string(name), fields_.size());
    fields_.emplace_back(std::string(name), std::move(value));
}

bool GameStatus::hasField(std::string_view name) const { return index_.find(name) != index_.end(); }

std::string GameStatus::info() const {
    // The first entry for the language wins; without one the result is empty.
    for (auto& [lang, text] : infoTexts)
        if (lang == language) return text;
    return {};
}

bool GameStatus::isTouch() {
    // Only a true answer is remembered; until then each call asks the app again.
    if (touchFound_) return true;
    touchFound_ = eng::services().app->touchScreen();
    return touchFound_;
}

}  // namespace game
