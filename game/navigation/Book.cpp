/*
 * Lays out a column of page clips from the books catalogue and moves it vertically. createBook
 * appends text and image pages through layOutPage, numbers them once all exist, and adds the back
 * link, whose click goes out as CLOSE. On touch, press, drag and releaseDrag move the column and
 * snapStep settles it on a page; otherwise scrollStep runs per frame. Both ways share targetIndex,
 * the current page, and bookHeight, taken from the page laid out last. deactivate cuts the
 * listeners and empties the column.
 */
#include "game/navigation/Book.h"

#include <algorithm>
#include <cmath>

#include <pugixml.hpp>

#include "engine/content/ClipLibrary.h"
#include "engine/display/Stage.h"
#include "engine/display/TextField.h"
#include "engine/services/Xml.h"
#include "game/managers/GameStatus.h"
#include "game/managers/LineBreaks.h"
#include "game/managers/TextContentManager.h"
#include "game/utils/Effects.h"

namespace game {

namespace {
eng::TextField* field(eng::MovieClip* page, const char* name) {
    return page ? dynamic_cast<eng::TextField*>(page->getChildByName(name)) : nullptr;
}

// The units of layout: words at the separator, or single characters when there is none.
std::vector<std::string> splitUnits(const std::string& text, const std::string& sep) {
    std::vector<std::string> units;
    if (sep.empty()) {
        for (size_t i = 0; i < text.size();) {
            unsigned char c = text[i];
            // The lead byte gives the length of a UTF-8 character: 0xE4 >> 4 is 0xe, so three
            // bytes. A stray byte counts as one, so the loop always advances.
            size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xe ? 3 : (c >> 3) == 0x1e ? 4 : 1;
            units.push_back(text.substr(i, n));
            i += n;
        }
        return units;
    }
    size_t start = 0;
    while (true) {
        size_t at = text.find(sep, start);
        if (at == std::string::npos) {
            // The rest is pushed even when empty, so joining the units with the separator gives
            // back the text exactly.
            units.push_back(text.substr(start));
            break;
        }
        units.push_back(text.substr(start, at - start));
        start = at + sep.size();
    }
    return units;
}
}  // namespace

Book::Book() {
    pages = std::make_shared<eng::Sprite>();
    pages->setName("pages");
    pages->setMouseEnabled(false);
    pages->setMouseChildren(false);
    addChild(pages);
}

eng::MovieClip* Book::page(int i) const {
    // Out of range gives null, which callers count on: scrollStep asks for page -1 when the book
    // is empty.
    if (!pages || i < 0 || i >= pages->numChildren()) return nullptr;
    return dynamic_cast<eng::MovieClip*>(pages->getChildAt(i));
}

std::string Book::pageText(int i) const {
    auto tf = field(page(i), "pageContentText");
    return tf ? linebreaks::readable(tf->richText().plainText()) : std::string();
}

std::string Book::pageMarkup(int i) const {
    auto tf = field(page(i), "pageContentText");
    return tf ? tf->htmlText() : std::string();
}

std::string Book::pageIndicator(int i) const {
    auto tf = field(page(i), "pageIndicateText");
    return tf ? tf->text() : std::string();
}

eng::MovieClip* Book::layOutPage(eng::MovieClipPtr p) {
    auto raw = p.get();
    pages->addChild(p);
    bookHeight = raw->height();
    // The new page is already counted here, so the third page at height 400 lands at 2 * 410 =
    // 820.
    raw->setY((pages->numChildren() - 1) * (10 + bookHeight));
    return raw;
}

void Book::addImagePage(const std::string& src) {
    auto p = eng::ClipLibrary::shared().createClip("ImagePage");
    p->gotoAndStop(1);
    if (!src.empty()) p->addChild(eng::ClipLibrary::shared().createClip(src));
    layOutPage(p);
}

void Book::addTextPages(const std::string& written, bool chinese) {
    const std::string sep = chinese ? "" : " ";
    // No line of a page ends its paragraph on one word alone.
    const std::string text = linebreaks::keepEndsTogether(written, chinese ? "cn" : "en");
    // Every "<" and ">" begins a unit of its own.
    std::string spaced;
    // With a space as separator, "a <b>c" yields the units "a", "", "<b" and ">c". The empty unit
    // keeps the space before the tag. Without a separator the characters are units already.
    for (char c : text) {
        if (c == '<' || c == '>') spaced += sep;
        spaced += c;
    }
    auto newPage = [this] {
        auto p = eng::ClipLibrary::shared().createClip("TextPage");
        p->gotoAndStop(1);
        auto tf = field(layOutPage(p), "pageContentText");
        if (tf) tf->setHtmlText("");
        return tf;
    };
    eng::TextField* tf = newPage();
    // A page clip without its text field ends the layout; the pages made so far stay.
    if (!tf) return;
    std::string committed;
    bool first = true;
    bool inTag = false;
    std::string remembered, tag;
    // Measures what the field holds now, so a candidate must be set before asking. A field 300
    // high is full above 280.
    auto overfull = [&] { return tf->textHeight() > tf->height() - 20; };

    for (auto& unit : splitUnits(spaced, sep)) {
        if (!inTag && unit.find('<') != std::string::npos) {
            inTag = true;
            // The text before the tag is kept apart, so that each new piece of the tag is shown
            // after it and not after the half-written tag.
            remembered = committed;
            tag.clear();
        }
        if (inTag) {
            tag += (tag.empty() ? "" : sep) + unit;
            if (unit.find('>') == std::string::npos) {
                tf->setHtmlText(remembered + tag);  // shown as it comes, never broken
                continue;
            }
            inTag = false;
            committed = remembered;
            // The closed tag and what follows its ">" join the text without a separator.
            std::string candidate = committed + tag;
            tf->setHtmlText(candidate);
            // The tag moves to a new page whole. On an empty page it stays even when too tall,
            // since a fresh page would give it no more room.
            if (overfull() && !committed.empty()) {
                tf->setHtmlText(committed);
                tf = newPage();
                if (!tf) return;
                candidate = tag;
                tf->setHtmlText(candidate);
            }
            committed = candidate;
            first = false;
            continue;
        }
        std::string candidate = committed + (first ? "" : sep) + unit;
        tf->setHtmlText(candidate);
        if (overfull() && !committed.empty()) {
            // The page goes back to the last text that fitted before the unit is carried over.
            tf->setHtmlText(committed);
            tf = newPage();
            if (!tf) return;
            candidate = unit;  // a unit too big for any page keeps a page of its own
            tf->setHtmlText(candidate);
        }
        committed = candidate;
        first = false;
    }
    if (inTag) tf->setHtmlText(remembered + tag);  // an unclosed tag stays as written
}

void Book::createBook(const std::string& key) {
    auto& text = TextContentManager::getInstance();
    const std::string lang = GameStatus::getInstance().language;
    pugi::xml_node content = text.xmllist().child("books").child(key.c_str()).child(lang.c_str());
    const bool chinese = lang == "cn";
    // Pages follow the order of the catalogue. An unknown key or language gives an empty node, and
    // so a book without pages.
    for (pugi::xml_node el : content.children()) {
        const std::string name = el.name();
        if (name == "text") addTextPages(eng::xmlText(el), chinese);
        else if (name == "img") addImagePage(el.attribute("src").value());
    }
    // Numbering waits for the last page because each indicator shows the total, as in "2/5".
    const int n = pageCount();
    for (int i = 0; i < n; ++i)
        if (auto ind = field(page(i), "pageIndicateText")) ind->setText(std::to_string(i + 1) + "/" + std::to_string(n));

    backBtn = std::make_shared<TextLink>("back");
    backBtn->setName("back");
    backBtn->setLabel(text.getLabel("back"));
    addChild(backBtn);
    backBtn->setPosition(pages->width() / 2 + 20, -(backBtn->height() / 2));
    backConn_ = backBtn->addEventListener(eng::events::CLICK, [this](eng::Event&) {
        eng::Event e(CLOSE);
        dispatchEvent(e);
    });
}

void Book::activate() {
    auto s = stage();
    if (!s) return;
    if (GameStatus::getInstance().isTouch()) {
        // The stage is listened to because the column itself takes no mouse input.
        dragConns_ += s->addEventListener(eng::events::MOUSE_DOWN, [this](eng::Event&) { press(); });
        dragConns_ += s->addEventListener(eng::events::MOUSE_UP, [this](eng::Event&) { releaseDrag(); });
    } else {
        isScrolling = true;
        scrollConn_ = addEventListener(eng::events::ENTER_FRAME, [this](eng::Event&) { scrollStep(); });
    }
}

void Book::press() {
    auto s = stage();
    if (!s) return;
    oldMouseY = s->pointerPosition().y;
    // A new press ends a running snap, which would otherwise pull against the finger.
    snapConn_.disconnect();
    moveConn_ = s->addEventListener(eng::events::MOUSE_MOVE, [this](eng::Event&) { drag(); });
}

void Book::drag() {
    auto s = stage();
    if (!s) return;
    double y = s->pointerPosition().y;
    // Nothing holds the column inside its ends during a drag; the snap after the release brings it
    // back.
    pages->setY(pages->y() + (y - oldMouseY));
    oldMouseY = y;
}

void Book::releaseDrag() {
    // A release with no press before it, such as the end of a touch begun before the book opened,
    // must not start a snap.
    if (!moveConn_.connected()) return;
    moveConn_.disconnect();
    const int last = std::max(0, pageCount() - 1);
    const int before = targetIndex;
    targetIndex = bookHeight > 0 ? int(std::lround(-pages->y() / bookHeight)) : 0;
    // A drag past either end gives an index below 0 or beyond the last page.
    targetIndex = std::clamp(targetIndex, 0, last);
    if (targetIndex != before) playEffect("page");
    snapConn_ = addEventListener(eng::events::ENTER_FRAME, [this](eng::Event&) { snapStep(); });
}

void Book::snapStep() {
    auto target = page(targetIndex);
    const double goal = target ? -target->y() : 0;
    // Each frame covers a third of what is left: 90 units shrink to 60, then 40. Under one unit
    // the column is set on the goal, or it would never quite arrive.
    pages->setY(pages->y() + (goal - pages->y()) / 3);
    if (std::abs(goal - pages->y()) < 1) {
        pages->setY(goal);
        snapConn_.disconnect();
    }
}

void Book::scrollStep() {
    auto s = stage();
    if (!s) return;
    auto last = page(pageCount() - 1);
    const double lowest = last ? -last->y() : 0;
    // The column rests with the pointer at height 200. At 300 it rises 5 units a frame, and at 0
    // it sinks 10.
    double y = pages->y() - (s->pointerPosition().y - 200) / 20;
    pages->setY(std::clamp(y, lowest, 0.0));
    // The page nearest the top is the one being read: a new one is heard turning.
    const int near = bookHeight > 0 ? int(std::lround(-pages->y() / bookHeight)) : 0;
    if (near != targetIndex) {
        targetIndex = near;
        playEffect("page");
    }
}

void Book::deactivate() {
    dragConns_.clear();
    moveConn_.disconnect();
    snapConn_.disconnect();
    scrollConn_.disconnect();
    backConn_.disconnect();
    isScrolling = false;
    if (pages) pages->removeChildren();
    if (backBtn) removeChild(backBtn.get());
}

}  // namespace game
