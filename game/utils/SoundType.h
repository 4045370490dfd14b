#pragma once

namespace game {

// The kinds of sound source.
class SoundType {
public:
    static constexpr const char* DISPLAY_OBJECT = "DISPLAY_OBJECT";  // a display object, such as a music clip
    static constexpr const char* NET_STREAM = "NET_STREAM";          // a streamed media source
    static constexpr const char* SOUND_CHANNEL = "SOUND_CHANNEL";    // a sound already playing on a channel
};

}  // namespace game
