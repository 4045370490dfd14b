/*
 * Looks texts up by key in one XML document joined from four catalogues, and shows them as
 * subtitle lines on the stage given to init. Showing a text first clears the stage and resets the
 * timer, then adds a fresh clip that plays "UP". With auto-hide the timer later sends that clip to
 * "DOWN", and the clip's finished event takes it off the stage. Before init, or once the stage is
 * gone, nothing is shown, while the text catalogues do not depend on a stage.
 */
#include "game/managers/TextContentManager.h"

#include "engine/content/ClipLibrary.h"
#include "engine/display/TextField.h"
#include "engine/services/Services.h"
#include "engine/services/Trace.h"
#include "engine/services/Xml.h"
#include "game/content/ClipRules.h"
#include "game/managers/GameStatus.h"
#include "game/managers/LineBreaks.h"
#include "game/managers/VoiceManager.h"
#include "game/utils/Effects.h"
#include "game/utils/SoundManager.h"

namespace game {


std::string replacePlaceholder(std::string text, std::string_view placeholder, std::string_view value) {
    // An empty placeholder is found at every position, so the loop below would never end.
    if (placeholder.empty()) return text;
    size_t at = 0;
    while ((at = text.find(placeholder, at)) != std::string::npos) {
        text.replace(at, placeholder.size(), value);
        // Continues after the inserted value, so a value that holds the placeholder itself ("{a}"
        // replaced by "x{a}") is not replaced again without end.
        at += value.size();
    }
    return text;
}

namespace {
// The code point at text[i], and its length in bytes (a broken byte counts as one character).
std::pair<char32_t, size_t> codePoint(std::string_view text, size_t i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // The lead byte's high bits give the length: 110 is two bytes, 1110 three, 11110 four.
    // Anything else, a stray continuation byte included, is taken as one byte.
    const size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    if (n == 1 || i + n > text.size()) return {c, 1};
    // The mask keeps the lead byte's payload bits, and each further byte adds six. E3 81 82 gives
    // 3, then 0xC1, then 0x3042.
    char32_t cp = c & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    return {cp, n};
}

// Ideographs, kana, hangul and their punctuation and full-width forms: a line may break
// between any two of them.
bool breaksAnywhere(char32_t c) { return c >= 0x2E80 && c <= 0xFFEF; }
}  // namespace

// Spaces become no-break spaces, and a word joiner goes wherever a break is allowed without a
// space. "A 日本" gets a no-break space after the A and a joiner between the two ideographs.
std::string keptOnOneLine(std::string_view text) {
    static constexpr std::string_view kNoBreakSpace = "\u00A0", kWordJoiner = "\u2060";
    std::string out;
    char32_t previous = 0;
    for (size_t i = 0; i < text.size();) {
        auto [c, n] = codePoint(text, i);
        if (c == ' ') {
            out += kNoBreakSpace;
        } else {
            // No joiner at the start of the text, nor after a space, whose no-break replacement
            // already binds both sides.
            if (previous && previous != ' ' && (breaksAnywhere(c) || breaksAnywhere(previous))) out += kWordJoiner;
            out.append(text.substr(i, n));
        }
        previous = c;
        i += n;
    }
    return out;
}

void TextContentManager::build() {
    if (built_) return;
    // Set before parsing, so catalogues that cannot be read are traced once and not parsed again
    // on every lookup.
    built_ = true;
    // An XML document has a single root, so the catalogues are wrapped in one.
    std::string all = "<?xml version='1.0' encoding='utf-8'?><main>";
    all += catalogues::subtitleClass;
    all += catalogues::itemClass;
    all += catalogues::labelClass;
    all += catalogues::bookClass;
    all += "</main>";
    std::string error;
    if (!eng::parseXml(doc_, all, &error, "text catalogues")) eng::trace("text", "catalogues unreadable: ", error);
}

void TextContentManager::init(eng::DisplayObjectContainer* subtitleStage) {
    subtitleStage_ = subtitleStage;
    // The raw pointer cannot tell that the stage was destroyed; this weak one can, and is checked
    // before each use.
    stageKeep_ = subtitleStage ? subtitleStage->weak_from_this() : std::weak_ptr<eng::DisplayObject>{};
    build();
    // The 100 ms is only a starting value: createNewSubtitle sets the real delay before it starts
    // the timer.
    timer_ = std::make_unique<eng::Timer>(100, 1);
    timerConn_ = timer_->addEventListener(eng::events::TIMER_COMPLETE, [this](eng::Event&) { timerComplete(); });
}

const pugi::xml_document& TextContentManager::getSubtitleXMLList() {
    build();
    return doc_;
}

// The language is read at each call, so a change applies from the next lookup. A missing entry or
// language gives an empty text, with no fallback to another language.
std::string TextContentManager::entryText(pugi::xml_node entry) const {
    if (!entry) return {};
    pugi::xml_node lang = entry.child(GameStatus::getInstance().language.c_str());
    if (!lang) return {};
    return eng::xmlText(lang);
}

std::string TextContentManager::getLabel(std::string_view key) {
    // A missing node yields a null node whose children are null too, so the chain needs no checks
    // and ends in an empty text.
    return entryText(xmllist().child("labels").child(std::string(key).c_str()));
}

std::string TextContentManager::getDiaSubtitle(std::string_view key) {
    return entryText(xmllist().child("subtitle").child("dia").child(std::string(key).c_str()));
}

std::string TextContentManager::getMovieText(std::string_view key) {
    return entryText(xmllist().child("subtitle").child("movie").child(std::string(key).c_str()));
}

std::string TextContentManager::getItemName(std::string_view key) { return itemName(key, false); }

std::string TextContentManager::getQuotedItemName(std::string_view key) { return itemName(key, true); }

// A key with "^" names two combined items: "hook^plane" fills {a} and {b} of the "combine"
// sentence with the two names. When unbroken, only the names are kept whole; the sentence around
// them may still wrap.
std::string TextContentManager::itemName(std::string_view key, bool unbroken) {
    auto items = xmllist().child("items");
    size_t caret = key.find('^');
    if (caret == std::string_view::npos) {
        std::string name = entryText(items.child(std::string(key).c_str()));
        return unbroken ? keptOnOneLine(name) : name;
    }
    std::string_view first = key.substr(0, caret);
    std::string_view rest = key.substr(caret + 1);
    // Stops at a second "^", so further parts are ignored and the recursion goes one level deep.
    std::string_view second = rest.substr(0, rest.find('^'));
    std::string text = entryText(items.child("combine"));
    text = replacePlaceholder(text, "{a}", itemName(first, unbroken));
    return replacePlaceholder(text, "{b}", itemName(second, unbroken));
}

void TextContentManager::updateDiaSubtitle(const std::string& key, bool autoHide) {
    if (key == "unlock_door") playEffect("opendoor");
    updatePlaneSubtitle(getDiaSubtitle(key), autoHide);
    VoiceManager::getInstance().playVoice(key);
}

void TextContentManager::updateItemSubtitle(const std::string& itemKey) {
    updatePlaneSubtitle(getItemName(itemKey), false);
}

// An empty text just clears the line. A scene switch relies on this: it passes the save notice, so
// the old room's line goes even when there is no notice.
void TextContentManager::updatePlaneSubtitle(const std::string& text, bool autoHide) {
    removeSubtitles();
    if (!text.empty()) createNewSubtitle(text, autoHide);
}

void TextContentManager::removeSubtitles() {
    if (subtitleStage_ && !stageKeep_.expired()) {
        lines_.clear();  // stops listening to every line
        while (subtitleStage_->numChildren() > 0) subtitleStage_->removeChildAt(subtitleStage_->numChildren() - 1);
    }
    // Otherwise the time left from the old line would hide the new one early.
    if (timer_) timer_->reset();
}

void TextContentManager::createNewSubtitle(const std::string& text, bool autoHide) {
    if (!subtitleStage_ || stageKeep_.expired()) return;
    auto clip = eng::ClipLibrary::shared().createClip("AssetSubtitle");
    auto holder = clip->findAs<eng::DisplayObjectContainer>("tf");
    auto tf = holder ? dynamic_cast<eng::TextField*>(holder->getChildByName("tf")) : nullptr;
    auto bg = holder ? holder->getChildByName("bg") : nullptr;
    if (tf) {
        // A line that wraps keeps its last words together (never one word alone below).
        tf->setHtmlText(linebreaks::keepEndsTogether(text, GameStatus::getInstance().language));
        // Measured after the text is set. A text 200 wide starts at -100, centred on the holder's
        // origin. A text 40 high gives a field of 45, a band of 60 and y = -50, so the field ends
        // 5 above the origin.
        tf->setX(-tf->textWidth() / 2);
        tf->setHeight(tf->textHeight() + 5);
        if (bg) bg->setHeight(tf->height() + 15);
        tf->setY(-tf->height() - 5);
        tf->setCacheAsBitmap(true);
    } else {
        eng::trace("text", "AssetSubtitle has no text field tf/tf");
    }
    // The line is only read: taps pass it to the buttons at the bottom edge under its band.
    clip->setMouseEnabled(false);
    clip->setMouseChildren(false);
    clip->gotoAndPlay("UP");
    // The listener belongs to the clip, so a strong pointer in it would keep the clip alive.
    std::weak_ptr<eng::MovieClip> weak = clip;
    eng::ScopedConnection done = clip->addEventListener(clips::kFinishedOutro, [this, weak](eng::Event&) {
        auto line = weak.lock();
        if (!line) return;
        for (auto it = lines_.begin(); it != lines_.end(); ++it)
            if (it->first.lock() == line) {
                lines_.erase(it);  // stops listening to it
                break;
            }
        if (line->parent()) line->parent()->removeChild(line.get());
    });
    lines_.emplace_back(weak, std::move(done));
    subtitleStage_->addChild(clip);
    currentSubtitle_ = clip;
    if (autoHide && timer_) {
        size_t n = eng::RichText::parse(text).displayedLength();
        bool cn = GameStatus::getInstance().language == "cn";
        // One second plus reading time per displayed character: 20 characters stay 3000 ms in "cn"
        // and 2200 ms otherwise.
        timer_->setDelay(1000.0 + double(n) * (cn ? 100.0 : 60.0));
        timer_->start();
    }
}

// Only starts the closing animation. The line stays on the stage and in lines_ until its finished
// event, and forgetting it here keeps it from being sent "DOWN" twice.
void TextContentManager::timerComplete() {
    if (timer_) timer_->reset();
    if (auto line = currentSubtitle_.lock()) {
        line->stop();
        line->gotoAndPlay("DOWN");
        currentSubtitle_.reset();
    }
}

std::string TextContentManager::shownText() const {
    if (!subtitleStage_ || stageKeep_.expired() || subtitleStage_->numChildren() == 0) return {};
    // The last child is the newest line; one still playing "DOWN" counts as shown.
    auto line = subtitleStage_->getChildAt(subtitleStage_->numChildren() - 1);
    auto c = line->asContainer();
    auto tf = c ? dynamic_cast<eng::TextField*>(c->find("tf/tf")) : nullptr;
    return tf ? linebreaks::readable(tf->text()) : std::string();
}

}  // namespace game
