/*
 * Opens the story on the letter's page for the player's language, then leaves for the start
 * scene's first room.
 */
#include "game/movies/general/IntroductionMovie.h"

#include "engine/services/Trace.h"
#include "game/managers/GameStatus.h"
#include "game/scenes/StartScene.h"

namespace game {

IntroductionMovie::IntroductionMovie() : Movie({}, Music::Unchanged) {
    initScene("IntroductionMovie", clip("AssetIntroductionMovie"));
    if (auto* letter = getClip("letter")) {
        const std::string& lang = status().language;
        if (letter->hasLabel(lang)) letter->gotoAndStop(lang);
        else eng::trace("movies", "the letter has no page in \"", lang, "\"");
    }
}

SceneId IntroductionMovie::leadsTo() const { return StartScene::kFirstRoom; }

void IntroductionMovie::next() {
    Movie::next();
    // Set only when switchTo reports success, so a switch that fails leaves the flag as it was.
    if (switchTo(StartScene::kFirstRoom)) status().isGameStated = true;
}

}  // namespace game
