#pragma once
// The reader of a readable item: a column of pages built from the books catalogue in the
// current language, scrolled by drag with snapping on a touch screen and by the pointer's
// height otherwise. Long texts run on over as many pages as they need; a markup tag is never
// cut by a page break.
#include <memory>
#include <string>
#include <vector>

#include "engine/display/MovieClip.h"
#include "game/FadeSprite.h"
#include "game/navigation/TextLink.h"

namespace pugi {
class xml_node;
}

namespace game {

class Book : public FadeSprite {
public:
    Book();

    void createBook(const std::string& key);

    std::shared_ptr<eng::Sprite> pages;
    double bookHeight = 0;
    int targetIndex = 0;
    double oldMouseY = 0;
    std::shared_ptr<TextLink> backBtn;
    bool isScrolling = false;

    int pageCount() const { return pages ? pages->numChildren() : 0; }
    eng::MovieClip* page(int i) const;
    // The text a page shows (its rich text without markup), and its indicator.
    std::string pageText(int i) const;  // as read: no break controls, no-break spaces as spaces
    std::string pageMarkup(int i) const;
    std::string pageIndicator(int i) const;
    bool snapping() const { return snapConn_.connected(); }

    // Cuts a text element into pages (exposed for the reader's tests).
    void addTextPages(const std::string& text, bool chinese);

protected:
    void activate() override;
    void deactivate() override;

private:
    eng::MovieClip* layOutPage(eng::MovieClipPtr page);
    void addImagePage(const std::string& src);
    void press();
    void drag();
    void releaseDrag();
    void snapStep();
    void scrollStep();

    eng::Connections dragConns_;
    eng::ScopedConnection moveConn_, snapConn_, scrollConn_, backConn_;
};

}  // namespace game
