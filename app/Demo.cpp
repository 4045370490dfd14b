#include "app/Demo.h"

#include "engine/content/ClipLibrary.h"
#include "engine/display/TextField.h"

namespace app {

namespace {

// A subtitle line laid out the way the game lays it out: centred on its measured width, the
// text ending five units above the line's origin.
eng::MovieClipPtr subtitleLine(const std::string& text) {
    auto line = eng::ClipLibrary::shared().createClip("AssetSubtitle");
    auto holder = line->findAs<eng::DisplayObjectContainer>("tf");
    if (auto tf = holder ? dynamic_cast<eng::TextField*>(holder->getChildByName("tf")) : nullptr) {
        tf->setHtmlText(text);
        tf->setX(-tf->textWidth() / 2);
        tf->setHeight(tf->textHeight() + 5);
        if (auto bg = holder->getChildByName("bg")) bg->setHeight(tf->height() + 15);
        tf->setY(-tf->height() - 5);
    }
    line->gotoAndStop(8);  // resting
    return line;
}

void label(eng::MovieClip& link, const std::string& text) {
    if (auto tf = dynamic_cast<eng::TextField*>(link.getChildByName("labelText"))) {
        tf->setText(text);
        tf->setWidth(tf->textWidth() + 5);
        if (auto hit = link.getChildByName("hitbox")) hit->setWidth(tf->x() + tf->textWidth());
    }
}

}  // namespace

void buildDemo(eng::Stage& stage) {
    auto& lib = eng::ClipLibrary::shared();
    auto room = lib.createClip("AssetHouse12");
    room->gotoAndStop(11);  // the end of its first intro: everything in place
    stage.addChild(room);

    const std::pair<const char*, const char*> states[] = {{"UP", "New Game"}, {"OVER", "继续游戏"}, {"DISABLE", "Hint"}};
    double x = 40;
    for (auto& [state, text] : states) {
        auto link = lib.createClip("AssetTextLink");
        link->gotoAndStop(state);
        label(*link, text);
        link->setPosition(x, 30);
        stage.addChild(link);
        x += 180;
    }

    auto cn = subtitleLine("这扇门是锁着的");
    cn->setPosition(300, 350);
    stage.addChild(cn);
    auto en = subtitleLine("This door is locked");
    en->setPosition(300, 400);
    stage.addChild(en);
}

}  // namespace app
