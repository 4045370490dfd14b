#pragma once
// The game's mixer: named sounds, each with a volume of its own scaled by its parent's, and
// fades and cross-fades that animate those volumes. Music is never stopped, only faded.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/utils/SoundItem.h"

#include "game/utils/Singleton.h"

namespace game {

// Tween settings of a fade: its time in seconds and its easing.
struct FadeOptions {
    std::optional<double> time;
    std::optional<std::string> transition;
};

class SoundManager : public Singleton<SoundManager> {
public:
    // Drops every registration; for a new process-like start in tests and tools.
    static void reset();

    void registerSound(std::shared_ptr<SoundSource> source, const std::string& id, bool autoPlay = false,
                       bool muted = true, double volume = 1, const std::string& parentId = {});
    // Answers false for an unknown id, and for a sound that other sounds play under.
    bool removeSoundById(const std::string& id);
    std::shared_ptr<SoundItem> getSoundById(const std::string& id) const;
    void fade(const std::string& id, double from, double to, FadeOptions options = {});
    void cross(const std::string& id, std::optional<std::string> fromId = std::nullopt, FadeOptions options = {});
    void update(const std::shared_ptr<SoundItem>& item, std::optional<double> volume = std::nullopt);

    // The music that counts as playing now.
    std::string currentId;

    // The volume applied to an item's source (its parent's applied volume times its own).
    double appliedVolume(const std::shared_ptr<SoundItem>& item) const;
    const std::vector<std::shared_ptr<SoundItem>>& sounds() const { return sounds_; }

private:
    std::vector<std::shared_ptr<SoundItem>> sounds_;
};

}  // namespace game
