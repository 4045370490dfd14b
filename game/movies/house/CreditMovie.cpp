#include "game/movies/house/CreditMovie.h"

#include "game/managers/SaveAndLoadManager.h"

#include "engine/display/TextField.h"
#include "engine/services/Trace.h"
#include "game/managers/GameStatus.h"
#include "game/managers/SceneRegistry.h"
#include "game/movies/house/Credits.h"
#include "game/scenes/LoadScene.h"

namespace game {

CreditMovie::CreditMovie() : Movie({}, Music::CreditsMusic) {
    initScene("CreditMovie", clip("AssetCreditMovie"));
    noSkip();
    // The rolling text stands on one label per language and plays from there; each language's
    // field holds the credits in it.
    if (auto* text = getClip("credittext")) {
        for (const char* lang : {"cn", "en"})
            if (auto* field = text->findAs<eng::TextField>(std::string(lang) + "Text"))
                field->setHtmlText(credits::rollMarkup(lang));
        const std::string& lang = status().language;
        if (text->hasLabel(lang)) text->gotoAndPlay(lang);
        else eng::trace("movies", "the credits have no text in \"", lang, "\"");
    }
}

void CreditMovie::next() {
    Movie::next();
    SaveAndLoadManager::reset();  // the story is over: nothing is left to continue
    auto& registry = SceneRegistry::getInstance();
    switchTo(registry.has(kFeatureScreen) ? kFeatureScreen : LoadScene::kId);
}

}  // namespace game
