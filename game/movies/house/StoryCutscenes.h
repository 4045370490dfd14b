#pragma once
// The story's cutscenes that only record what they showed and go on to a scene: one row each.
// A row names the cutscene, what it does to the music, the progress fields it writes, the scene
// it enters (with that scene's intro id and entry argument) and whether it can be skipped. The
// cutscenes with behaviour of their own (the letter, the awakening, the old man's talks, the
// dog's release, the ending and the credits) stay classes of their own.
#include <string>
#include <utility>
#include <vector>

#include "game/managers/Flags.h"
#include "game/movies/Movie.h"

namespace game {

struct CutsceneRow {
    SceneId id;  // its clip is "Asset" followed by its name
    Movie::Music music;
    std::vector<std::pair<Field, bool>> sets;  // written in this order when it ends
    SceneId to;
    const char* in;
    const char* roomId = "";
    bool skippable = true;
};

const std::vector<CutsceneRow>& storyCutscenes();

// One row played: the way in is the base cutscene's, the way out is the row's.
class StoryCutscene final : public Movie {
public:
    explicit StoryCutscene(const CutsceneRow& row);
    std::string qualifiedName() const override { return row_.id.qualifiedName(); }
    SceneId leadsTo() const override { return row_.to; }

protected:
    void next() override;

private:
    const CutsceneRow& row_;
};

}  // namespace game
