#include "game/movies/Movie.h"

#include "engine/content/ClipLibrary.h"
#include "engine/services/Trace.h"
#include "game/content/ClipRules.h"
#include "game/managers/GameStatus.h"
#include "game/managers/SceneManager.h"
#include "game/managers/SceneRegistry.h"
#include "game/managers/TextContentManager.h"
#include "game/managers/VoiceManager.h"
#include "game/utils/SoundManager.h"

namespace game {

// A cutscene never takes an entry argument: entering one records an empty one.
Movie::Movie(std::string movieId, Music music) : Scene(), movieId_(std::move(movieId)), music_(music) {}

eng::MovieClipPtr Movie::clip(const char* name) { return eng::ClipLibrary::shared().createClip(name); }

GameStatus& Movie::status() { return GameStatus::getInstance(); }

void Movie::initScene(const std::string& id, eng::MovieClipPtr clip) {
    Scene::initScene(id, std::move(clip));
    initSubtitle(movieId_);
    completeConn_ = mainMovie_->addEventListener(clips::kMovieComplete, [this](eng::Event& e) {
        if (e.target == mainMovie_.get()) completeHandler();
    });
}

void Movie::initButtons() {
    Scene::initButtons();
    skipBtn_ = getBtn("skipBtn");
    if (skipBtn_) skipConn_ = skipBtn_->addEventListener(eng::events::CLICK, [this](eng::Event&) {
        if (running_) end();  // a tap during the intro does nothing
    });
}

// Call it after initButtons, which would find and connect the button again. With the pointer null,
// next leaves the button alone.
void Movie::noSkip() {
    skipConn_.disconnect();
    if (skipBtn_) {
        skipBtn_->setVisible(false);
        skipBtn_ = nullptr;
    }
}

void Movie::initSubtitle(const std::string& key) {
    subtitles_.clear();
    std::string text = key.empty() ? std::string() : TextContentManager::getInstance().getMovieText(key);
    size_t start = 0;
    while (true) {
        size_t nl = text.find('\n', start);
        std::string line = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        subtitles_.push_back(std::move(line));
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    currentVoiceIndex_ = 0;
    subtitleConn_ = mainMovie_->addEventListener(clips::kUpdateSubtitle, [this](eng::Event& e) {
        if (e.target == mainMovie_.get()) updateSubtitleHandler();
    });
}

void Movie::updateSubtitleHandler() {
    if (finished_) return;
    auto& text = TextContentManager::getInstance();
    // The index stays as it is here, so the trace gives the number of lines already used.
    if (subtitles_.empty()) {
        // A cue beyond the last line: the line on screen goes and nothing new is shown.
        eng::trace("movies", id(), ": a subtitle cue beyond its ", currentVoiceIndex_, " lines");
        text.updatePlaneSubtitle();
        return;
    }
    std::string line = std::move(subtitles_.front());
    subtitles_.erase(subtitles_.begin());
    text.updatePlaneSubtitle(line);
    // Ids count from 0 in cue order: a movie id "m" gives "m_0", then "m_1". An empty line uses up
    // a number too.
    if (!movieId_.empty()) VoiceManager::getInstance().playVoice(movieId_ + "_" + std::to_string(currentVoiceIndex_));
    ++currentVoiceIndex_;
}

void Movie::playIntro(const std::string& inId) {
    if (music_ == Music::FadesOut) {
        auto& sound = SoundManager::getInstance();
        sound.fade(sound.currentId, -1, 0);
    } else if (music_ == Music::CreditsMusic) {
        // Comes up slowly under the telephone's ring; the walkthrough screen's own music takes
        // over from it (its cross-fade to "start").
        SoundManager::getInstance().cross("credit", std::nullopt, FadeOptions{3.0, {}});
    }
    Scene::playIntro(inId);
}

void Movie::introFinished() {
    // The slot's clip reports the end of its intro a second time; once the cutscene has ended
    // that must not let taps in again.
    if (finished_) return;
    running_ = true;
    Scene::introFinished();
}

void Movie::completeHandler() { end(); }

// The flag is set before next runs, so a completion that arrives while the cutscene is leaving
// cannot record progress or switch scenes twice.
void Movie::end() {
    if (finished_) return;
    finished_ = true;
    next();
}

void Movie::next() {
    setMouseChildren(false);
    if (skipBtn_) skipBtn_->setVisible(false);
}

bool Movie::switchTo(SceneId scene, const std::string& inId, const std::string& roomId) {
    auto following = SceneRegistry::getInstance().create(scene, roomId);
    if (!following) return false;
    auto self = std::static_pointer_cast<Scene>(shared_from_this());
    return SceneManager::getInstance().switchScene(self, std::move(following), {}, inId);
}

void Movie::removedHandler() {
    skipConn_.disconnect();
    completeConn_.disconnect();
    subtitleConn_.disconnect();
    skipBtn_ = nullptr;
    Scene::removedHandler();
}

}  // namespace game
