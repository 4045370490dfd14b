/*
 * Holds the one voice manager: the first getInstance builds it, reset destroys it, and the next
 * call starts with no last id.
 */
#include "game/managers/VoiceManager.h"

#include <memory>

namespace game {

namespace {
std::unique_ptr<VoiceManager>& instance() {
    static std::unique_ptr<VoiceManager> p;
    return p;
}
}  // namespace

VoiceManager& VoiceManager::getInstance() {
    if (!instance()) instance() = std::make_unique<VoiceManager>();
    return *instance();
}

void VoiceManager::reset() { instance().reset(); }

}  // namespace game
