#pragma once
// Every text of the game, from the four bilingual catalogues compiled into the program, looked
// up in the language of the progress record; and the single subtitle line at the bottom of the
// stage.
#include <memory>
#include <string>
#include <string_view>

#include <pugixml.hpp>

#include "engine/display/MovieClip.h"
#include "engine/time/Timer.h"

#include "game/utils/Singleton.h"

namespace game {

namespace catalogues {
extern const std::string_view subtitleClass;
extern const std::string_view itemClass;
extern const std::string_view labelClass;
extern const std::string_view bookClass;
}  // namespace catalogues

class TextContentManager : public Singleton<TextContentManager> {
public:
    // Keeps the subtitle layer, builds the catalogues and the subtitle timer.
    void init(eng::DisplayObjectContainer* subtitleStage);

    std::string getItemName(std::string_view itemKey);
    // The name as a question quotes it ("mix "{a}" and "{b}"?"): every item's own name stays
    // on one line; only a mixture's template around them may break.
    std::string getQuotedItemName(std::string_view itemKey);
    std::string getLabel(std::string_view labelKey);
    std::string getDiaSubtitle(std::string_view key);
    // The "movie" group's entry (cutscene lines and the walkthrough).
    std::string getMovieText(std::string_view key);
    // The combined document, for callers that read entries and attributes themselves.
    const pugi::xml_document& getSubtitleXMLList();
    pugi::xml_node xmllist() { return getSubtitleXMLList().child("main"); }

    // Shows a room line by its key ("door_lock"); "unlock_door" also makes the door sound.
    void updateDiaSubtitle(const std::string& key, bool autoHide = true);
    // Shows an item's name until the next line or clear.
    void updateItemSubtitle(const std::string& itemKey);
    // Clears every line, then shows the text when it is not empty.
    void updatePlaneSubtitle(const std::string& text = {}, bool autoHide = true);

    eng::MovieClip* currentSubtitle() const { return currentSubtitle_.lock().get(); }
    eng::DisplayObjectContainer* subtitleStage() const { return subtitleStage_; }
    // The text of the line on the layer, or empty.
    std::string shownText() const;
    const eng::Timer* timer() const { return timer_.get(); }

private:
    TextContentManager() = default;
    friend struct std::default_delete<TextContentManager>;
    friend class Singleton<TextContentManager>;
    void build();
    std::string entryText(pugi::xml_node entry) const;
    std::string itemName(std::string_view itemKey, bool unbroken);
    void removeSubtitles();
    void createNewSubtitle(const std::string& text, bool autoHide);
    void timerComplete();

    pugi::xml_document doc_;
    bool built_ = false;
    eng::DisplayObjectContainer* subtitleStage_ = nullptr;
    std::weak_ptr<eng::DisplayObject> stageKeep_;
    std::weak_ptr<eng::MovieClip> currentSubtitle_;
    std::unique_ptr<eng::Timer> timer_;
    eng::ScopedConnection timerConn_;
    std::vector<std::pair<std::weak_ptr<eng::MovieClip>, eng::ScopedConnection>> lines_;
};

// Replaces every occurrence of a placeholder ("{a}") by a value, as plain text.
std::string replacePlaceholder(std::string text, std::string_view placeholder, std::string_view value);

// The text with no line break inside it: spaces become no-break spaces, and a word joiner
// (which draws nothing) goes between two characters of which one is Chinese, Japanese or Korean.
std::string keptOnOneLine(std::string_view text);


}  // namespace game
