#pragma once
// The hook for voice-over: it hears the voice id of every subtitle line. The game ships no
// recordings, so it does nothing with them; it keeps the last id for tests and tools.
#include <string>

#include "game/utils/Singleton.h"

namespace game {

class VoiceManager : public Singleton<VoiceManager> {
public:
    void create() {}
    void playVoice(const std::string& voiceId) { lastVoiceId_ = voiceId; }
    const std::string& lastVoiceId() const { return lastVoiceId_; }

private:
    std::string lastVoiceId_;
};

}  // namespace game
