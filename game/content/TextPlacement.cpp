/*
 * Builds a new object on each call and returns it together with a raw pointer to the text field
 * inside it, so the caller keeps the owner for as long as it uses the field.
 */
#include "game/content/TextPlacement.h"

#include <memory>

#include "engine/content/ClipLibrary.h"
#include "game/navigation/TextLink.h"

namespace game {

PlacedText placeText(const std::string& clip, const std::string& path, const std::string& text, bool rich) {
    PlacedText p;
    if (clip == "AssetTextLink") {
        auto link = std::make_shared<TextLink>("");
        // The text goes in as the link's label here, so rich has no effect on this branch.
        link->setLabel(text);
        auto inner = link->numChildren() > 0 ? link->getChildAt(0)->asContainer() : nullptr;
        p.field = inner ? dynamic_cast<eng::TextField*>(inner->getChildByName(path)) : nullptr;
        p.owner = link;
        return p;
    }
    auto& clips = eng::ClipLibrary::shared();
    // An unknown clip name gives back a null owner and a null field.
    if (!clips.has(clip)) return p;
    auto made = clips.createClip(clip);
    p.field = made ? made->findAs<eng::TextField>(path) : nullptr;
    p.owner = made;
    if (p.field) {
        if (rich) p.field->setHtmlText(text);
        else p.field->setText(text);
    }
    return p;
}

}  // namespace game
