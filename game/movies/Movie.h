#pragma once
// A cutscene: a screen whose clip plays once from its intro to its end. The clip asks for the
// subtitle lines ("UPDATE_SUBTITLE"), may offer a skip button ("skipBtn") and says when it is
// over ("MOVIE_COMPLETE"); the concrete cutscene then records its progress and switches on.
// Skipping and watching end the same way: both run `next`, once.
#include <string>
#include <vector>

#include "game/Scene.h"

namespace game {

class GameStatus;

class Movie : public Scene {
public:
    // What the cutscene does to the music playing when it comes on screen: leaves it, fades it
    // out, or cross-fades from it to the credits' music (the ending and the credits).
    enum class Music { Unchanged, FadesOut, CreditsMusic };

    explicit Movie(std::string movieId = {}, Music music = Music::Unchanged);

    const std::string& movieId() const { return movieId_; }
    const std::vector<std::string>& subtitles() const { return subtitles_; }
    int currentVoiceIndex() const { return currentVoiceIndex_; }
    eng::SimpleButton* skipBtn() const { return skipBtn_; }
    Music music() const { return music_; }
    // Has ended (skipped or played through) and is on its way out.
    bool finished() const { return finished_; }
    // The screen its end switches to (none when that is not known before it ends), so that
    // its art can be made while the cutscene plays.
    virtual SceneId leadsTo() const { return {}; }

    void playIntro(const std::string& inId = {}) override;

protected:
    // The clip by its name, as the concrete cutscene's constructor hands it to initScene.
    static eng::MovieClipPtr clip(const char* name);
    void initScene(const std::string& id, eng::MovieClipPtr clip);
    void initButtons() override;
    void removedHandler() override;
    void introFinished() override;

    // The end of the cutscene. The base hides the skip button; a concrete cutscene calls it
    // first, then records its progress and calls switchTo.
    virtual void next();
    // Leaves this cutscene for a scene, with an empty outro id.
    bool switchTo(SceneId scene, const std::string& inId = {}, const std::string& roomId = {});
    static GameStatus& status();
    // For the cutscenes that must be seen whole: the skip button, should the clip have one,
    // is hidden and does nothing.
    void noSkip();

private:
    void initSubtitle(const std::string& key);
    void updateSubtitleHandler();
    void completeHandler();
    void end();

    std::string movieId_;
    Music music_;
    std::vector<std::string> subtitles_;  // the lines not shown yet, first line first
    int currentVoiceIndex_ = 0;
    eng::SimpleButton* skipBtn_ = nullptr;
    bool running_ = false;  // the intro has ended: the skip button may act
    bool finished_ = false;
    eng::ScopedConnection skipConn_, completeConn_, subtitleConn_;
};

}  // namespace game
