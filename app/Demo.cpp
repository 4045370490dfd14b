#include "app/Demo.h"

#include "engine/content/ClipLibrary.h"
#include "engine/display/TextField.h"
#include "game/navigation/TextLink.h"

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

}  // namespace

void buildDemo(eng::Stage& stage) {
    auto& lib = eng::ClipLibrary::shared();
    auto room = lib.createClip("AssetHouse12");
    room->gotoAndStop(11);  // the end of its first intro: everything in place
    stage.addChild(room);

    // The text link in each of its states: resting, under the pointer, disabled.
    const char* labels[] = {"New Game", "继续游戏", "Hint"};
    for (int i = 0; i < 3; ++i) {
        auto link = std::make_shared<game::TextLink>();
        link->setPosition(40 + 180 * i, 30);
        stage.addChild(link);
        link->setLabel(labels[i]);
        if (i == 1) {
            link->clip()->gotoAndStop("OVER");
            link->setLabel(labels[i]);
        }
        if (i == 2) link->disable();
    }

    auto cn = subtitleLine("这扇门是锁着的");
    cn->setPosition(300, 350);
    stage.addChild(cn);
    auto en = subtitleLine("This door is locked");
    en->setPosition(300, 400);
    stage.addChild(en);
}

}  // namespace app
