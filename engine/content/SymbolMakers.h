#pragma once
// Makers: what an instance is made of, one class per kind of symbol. All of them are immutable
// once built, so one maker serves every instance of its definition.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/content/ClipLibrary.h"
#include "engine/display/Graphics.h"
#include "engine/display/SimpleButton.h"
#include "engine/display/TextField.h"

namespace eng::clipfile {

class ClipMaker : public SymbolMaker {
public:
    explicit ClipMaker(std::shared_ptr<const Timeline> t) : timeline_(std::move(t)) {}
    DisplayObjectPtr make() const override { return std::make_shared<MovieClip>(timeline_); }

private:
    std::shared_ptr<const Timeline> timeline_;
};

struct StateDef {
    std::shared_ptr<const SymbolMaker> maker;
    ChildState placement;
};

class ButtonMaker : public SymbolMaker {
public:
    StateDef up, over, down, hit;
    DisplayObjectPtr make() const override {
        auto b = std::make_shared<SimpleButton>();
        auto build = [](const StateDef& s) -> DisplayObjectPtr {
            if (!s.maker) return nullptr;
            DisplayObjectPtr o = s.maker->make();
            if (o) applyChildState(*o, s.placement);
            return o;
        };
        b->setUpState(build(up));
        b->setOverState(build(over));
        b->setDownState(build(down));
        b->setHitTestState(build(hit));
        return b;
    }
};

class TextMaker : public SymbolMaker {
public:
    TextFormat format;
    double width = 100, height = 20;
    bool wrap = false, multiline = false;
    AutoSize autoSize = AutoSize::None;
    std::string text;
    bool html = false;
    DisplayObjectPtr make() const override {
        auto t = std::make_shared<TextField>();
        t->setDefaultTextFormat(format);
        t->setWidth(width);
        t->setHeight(height);
        t->setWordWrap(wrap);
        t->setMultiline(multiline);
        if (html) t->setHtmlText(text);
        else t->setText(text);
        t->setAutoSize(autoSize);
        return t;
    }
};

class ShapeMaker : public SymbolMaker {
public:
    Graphics graphics;
    DisplayObjectPtr make() const override {
        auto s = std::make_shared<Shape>();
        s->graphics() = graphics;
        return s;
    }
};

class ArtMaker : public SymbolMaker {
public:
    std::shared_ptr<const ArtSource> source;
    std::shared_ptr<const Graphics> hit;
    DisplayObjectPtr make() const override {
        auto a = std::make_shared<ArtObject>(source);
        if (hit) a->setHitShape(hit);
        return a;
    }
};

// An invisible button: a fully transparent hit shape and nothing drawn.
class HotspotMaker : public SymbolMaker {
public:
    Graphics hit;
    DisplayObjectPtr make() const override {
        auto b = std::make_shared<SimpleButton>();
        auto s = std::make_shared<Shape>();
        s->graphics() = hit;
        b->setHitTestState(s);
        return b;
    }
};

// What stands in for something broken: an empty object of the declared kind.
class EmptyMaker : public SymbolMaker {
public:
    explicit EmptyMaker(SymbolKind k) : kind_(k) {}
    DisplayObjectPtr make() const override {
        switch (kind_) {
            case SymbolKind::Button:
            case SymbolKind::Hotspot: return std::make_shared<SimpleButton>();
            case SymbolKind::Text: return std::make_shared<TextField>();
            case SymbolKind::Shape: return std::make_shared<Shape>();
            case SymbolKind::Art: return std::make_shared<Sprite>();
            case SymbolKind::Clip: break;
        }
        return std::make_shared<MovieClip>();
    }

private:
    SymbolKind kind_;
};

// <set> in a placed symbol.
struct Override {
    std::string path;
    std::string text;
    bool html = false;
    int frame = 0;
    std::optional<bool> visible;
};

// What a <set path> names inside a placed instance: the descendant of a clip, or, in a button,
// that descendant in each of its states, so that one label is set on up, over and down alike.
inline std::vector<DisplayObject*> overrideTargets(DisplayObject& root, const std::string& path) {
    std::vector<DisplayObject*> out;
    if (auto* button = dynamic_cast<SimpleButton*>(&root)) {
        for (auto* state : {button->upState().get(), button->overState().get(), button->downState().get()}) {
            auto* c = dynamic_cast<DisplayObjectContainer*>(state);
            DisplayObject* t = c ? c->find(path) : nullptr;
            if (t && std::find(out.begin(), out.end(), t) == out.end()) out.push_back(t);
        }
    } else if (auto* container = dynamic_cast<DisplayObjectContainer*>(&root)) {
        if (DisplayObject* t = container->find(path)) out.push_back(t);
    }
    return out;
}

inline void applyOverride(DisplayObject& root, const Override& o) {
    for (DisplayObject* t : overrideTargets(root, o.path)) {
        if (!o.text.empty() || o.html) {
            if (auto* tf = dynamic_cast<TextField*>(t)) {
                if (o.html) tf->setHtmlText(o.text);
                else tf->setText(o.text);
            }
        }
        if (o.frame > 0)
            if (auto* c = dynamic_cast<MovieClip*>(t)) c->gotoAndStop(o.frame);
        if (o.visible) t->setVisible(*o.visible);
    }
}

}  // namespace eng::clipfile
