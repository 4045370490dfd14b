#include "engine/content/LibraryState.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <set>
#include <sstream>

#include "engine/content/AttributeValues.h"
#include "engine/content/ClipLayouts.h"
#include "engine/content/ClipSchema.h"
#include "engine/content/SvgDocument.h"
#include "engine/content/SvgInfo.h"
#include "engine/content/SymbolMakers.h"
#include "engine/content/Words.h"
#include "engine/display/SimpleButton.h"
#include "engine/display/TextField.h"
#include "engine/services/Audio.h"
#include "engine/services/Files.h"
#include "engine/services/Trace.h"
#include "engine/services/Xml.h"

namespace eng::clipfile {

namespace {

// Serves one call of buildAll() or buildNamed(): the library state, the definitions and the
// problems are the caller's, held by reference, and only the nesting depth is its own.
class Builder {
public:
    Builder(ClipLibrary::Impl& impl, std::map<std::string, std::shared_ptr<const SymbolDef>, std::less<>>& defs,
            std::vector<ContentProblem>& problems)
        : impl_(impl), defs_(defs), problems_(problems) {}

    // Builds every definition still waiting.
    void buildAll() {
        // The names are copied first because building one definition also builds those it places.
        // A name already done by its turn is answered by named() without work.
        std::vector<std::string> names;
        for (auto& [n, p] : impl_.pending)
            if (p.state == Pending::Unbuilt) names.push_back(n);
        for (auto& n : names) named(n, nullptr, pugi::xml_node());
        // The places are keyed by the address of a definition and mean something only during a
        // build. Kept longer, an entry could match a new definition allocated where a freed one
        // was.
        impl_.places.clear();
    }

    // Builds one definition on first use (and what it places). Nothing escapes: the player
    // may be anywhere in the game when a definition is first asked for.
    std::shared_ptr<const SymbolDef> one(std::string_view name) {
        // A definition under way is not in defs_ yet, so asking for it here during its own build
        // gives null instead of recursing.
        auto it = impl_.pending.find(name);
        if (it == impl_.pending.end() || it->second.state != Pending::Unbuilt) {
            auto d = defs_.find(name);
            return d == defs_.end() ? nullptr : d->second;
        }
        const std::string& key = it->first;
        // The place of the declaration is noted before the build, so the handlers below only have
        // to add the message.
        ContentProblem failed{it->second.src->rel, it->second.src->lineOf(it->second.node.offset_debug()), {}};
        std::shared_ptr<const SymbolDef> def;
        try {
            def = named(key, nullptr, pugi::xml_node());
        } catch (const std::exception& e) {
            abandon(std::move(failed), "\"" + key + "\" cannot be built (" + e.what() + ")");
        } catch (...) {
            abandon(std::move(failed), "\"" + key + "\" cannot be built");
        }
        // Reached after a failure too, so places from a build cut short do not linger.
        impl_.places.clear();
        return def;
    }

private:
    using Pending = ClipLibrary::Impl::Pending;

    // What an exception cut short is given up: the definitions under way stay unbuilt for
    // good (their files let go), reported once where the one first asked for is declared.
    void abandon(ContentProblem p, std::string why) {
        p.message = std::move(why);
        trace("content", p.where(), ": ", p.message);
        problems_.push_back(std::move(p));
        // Several can be under way at once: the one asked for and the chain of symbols being built
        // for it. Definitions finished before the exception stay in defs_.
        for (auto& [n, pend] : impl_.pending)
            if (pend.state == Pending::Building) finish(pend);
    }

    // Built means no longer waiting, whether or not it succeeded; success shows in defs_. The node
    // is cleared along with the file because it is only a handle into the file's document.
    void finish(Pending& p) {
        p.state = Pending::Built;
        p.src.reset();  // the file goes once nothing of it waits
        p.node = pugi::xml_node();
    }

    // Reports and returns: nothing here stops the build, so each caller must choose its own
    // fallback. Without a source the file reads "?" and the line is 0.
    void problem(const SourceFile* src, pugi::xml_node node, std::string message) {
        ContentProblem p;
        p.file = src ? src->rel : std::string("?");
        p.line = src && node ? src->lineOf(node.offset_debug()) : 0;
        p.message = std::move(message);
        trace("content", p.where(), ": ", p.message);
        problems_.push_back(std::move(p));
    }

    // The definition of a name, building it first when it waits. `from` is where it is
    // referenced, for the report of a missing or circular one.
    std::shared_ptr<const SymbolDef> named(const std::string& name, const SourceFile* from, pugi::xml_node at) {
        if (auto it = defs_.find(name); it != defs_.end()) return it->second;
        auto it = impl_.pending.find(name);
        if (it == impl_.pending.end()) {
            if (from) problem(from, at, "no symbol named \"" + name + "\"");
            return nullptr;
        }
        Pending& p = it->second;
        if (p.state == Pending::Building) {
            problem(from ? from : p.src.get(), from ? at : p.node, "symbol \"" + name + "\" contains itself");
            return nullptr;
        }
        if (p.state == Pending::Built) return nullptr;  // built but failed
        // Counted down as the build starts, so a definition that fails counts as dealt with too.
        if (impl_.unbuilt > 0) --impl_.unbuilt;
        // Set before the body is read, as the check above relies on it to stop the recursion.
        p.state = Pending::Building;
        auto src = p.src;  // keep the file alive while building
        std::shared_ptr<SymbolDef> def = definition(*src, p.node, name);
        // The element is let go before the result is looked at, so a definition that failed is
        // marked as well and is not tried again.
        finish(p);
        if (!def) return nullptr;
        defs_[name] = def;
        return def;
    }

    // Top-level elements pass false for placedByParent and keysAllowed: no parent places them at
    // this point, so they take no keys and a clip positions its own art.
    std::shared_ptr<SymbolDef> definition(SourceFile& src, pugi::xml_node node, const std::string& name) {
        std::string_view el = node.name();
        if (el == "clip") return clipBody(src, node, name, Names{"name"}, kTimelineElements, false);
        if (el == "button") return button(src, node, name, Names{"name"}, false);
        problem(&src, node, "<" + std::string(el) + "> cannot be a top-level definition (use <clip> or <button>)");
        return nullptr;
    }

    // An attribute passes when any one of the sets has it. This only reports: the element is built
    // all the same.
    void checkAttributes(SourceFile& src, pugi::xml_node node, std::initializer_list<const Names*> allowed) {
        for (auto a : node.attributes()) {
            bool ok = false;
            for (auto* set : allowed) ok = ok || set->count(a.name());
            if (!ok) problem(&src, node, "<" + std::string(node.name()) + "> has no attribute \"" + a.name() + "\"");
        }
    }

    // Numbers of clip files: finite and within a million either way (a stage is 600 across;
    // nan, inf or 1e300 are slips that would blank or stall the drawing).
    std::optional<double> number(SourceFile& src, pugi::xml_node node, const char* attr) {
        // Absent, malformed and out of range all come back as nothing, so the caller's default
        // stands; only the last two are reported. "1e300" parses but fails the bound.
        auto a = node.attribute(attr);
        if (!a) return std::nullopt;
        auto v = parseNumber(a.value());
        if (!v) problem(&src, node, std::string(attr) + "=\"" + a.value() + "\" is not a number");
        else if (!std::isfinite(*v) || std::abs(*v) > 1e6) {
            problem(&src, node, std::string(attr) + "=\"" + a.value() + "\" is not a finite number within ±1000000");
            return std::nullopt;
        }
        return v;
    }
    // No range is applied here: frame numbers and spans are checked where they are used.
    std::optional<int> integer(SourceFile& src, pugi::xml_node node, const char* attr) {
        auto a = node.attribute(attr);
        if (!a) return std::nullopt;
        auto v = parseInt(a.value());
        if (!v) problem(&src, node, std::string(attr) + "=\"" + a.value() + "\" is not a whole number");
        return v;
    }
    // An absent value and a malformed one look the same to the caller, who supplies the default
    // with value_or().
    std::optional<bool> boolean(SourceFile& src, pugi::xml_node node, const char* attr) {
        auto a = node.attribute(attr);
        if (!a) return std::nullopt;
        auto v = parseBool(a.value());
        if (!v) problem(&src, node, std::string(attr) + "=\"" + a.value() + "\" is not true or false");
        return v;
    }
    // Reads "1 5 9" as frames 1, 5 and 9 in the order written, dropping bad words one by one with
    // a report. The attribute is called missing only when it is absent, so a list of nothing but
    // bad words is not reported a second time.
    std::vector<int> frameList(SourceFile& src, pugi::xml_node node, const char* attr) {
        std::vector<int> out;
        for (auto& w : splitWords(node.attribute(attr).value())) {
            auto v = parseInt(w);
            if (!v || *v < 1) problem(&src, node, std::string(attr) + ": \"" + w + "\" is not a frame number");
            else out.push_back(*v);
        }
        if (out.empty() && !node.attribute(attr)) problem(&src, node, "<" + std::string(node.name()) + "> needs " + attr);
        return out;
    }
    // Whether the files a clip came from hold sound/<name>.ogg.
    static bool hasSound(const SourceFile& src, const std::string& name) {
        if (!src.files) return false;
        // The name is compared with the folder's own listing, so it must match exactly, letter
        // case included.
        FolderListing sounds = src.files->list("sound");
        const std::string file = name + ".ogg";
        return std::any_of(sounds.entries.begin(), sounds.entries.end(),
                           [&](const FolderEntry& e) { return !e.folder && e.name == file; });
    }

    // --- art

    // A piece of art and where it lies: a whole file lies at (0, 0); an element of a file
    // ("room.svg#hook") where it is drawn in the full picture, so `place` is its box's top
    // left plus the registration point.
    struct ArtRef {
        // Null when the art cannot be used, and place is then (0, 0).
        std::shared_ptr<const ArtSource> source;
        Point place;
    };

    // The file part of an art path, loaded once.
    const SvgDocument* artFile(SourceFile& src, pugi::xml_node at, const std::string& p) {
        // The store gives the reason only the first time a file fails, so clips sharing a broken
        // file produce one report. The returned document belongs to the store and must not be kept
        // beyond the build.
        std::string why;
        const SvgDocument* doc = impl_.art.document(src.files.get(), p, &why);
        if (!doc && !why.empty()) problem(&src, at, why);
        return doc;
    }

    // The box of an element named by "#id" (in the SVG `ownerArt` names) or "file.svg#id".
    std::optional<Rect> elementBox(SourceFile& src, pugi::xml_node at, const char* attr, std::string_view ownerArt) {
        std::string_view ref = trim(node_value(at, attr));
        auto [file, id] = splitArtPath(ref);
        if (id.empty()) {
            problem(&src, at, std::string(attr) + "=\"" + std::string(ref) + "\" names no element (\"#id\" or \"file.svg#id\")");
            return std::nullopt;
        }
        // A bare "#door" is sought in the file of the owner's art: with art="room.svg#hook" that
        // is room.svg, whichever element the clip itself shows.
        if (file.empty()) file = splitArtPath(ownerArt).first;
        if (file.empty()) {
            problem(&src, at, std::string(attr) + "=\"" + std::string(ref) + "\": the clip has no art= whose element it could be");
            return std::nullopt;
        }
        const SvgDocument* f = artFile(src, at, file);
        if (!f) return std::nullopt;
        if (!f->has(id)) {
            problem(&src, at, "art \"" + file + "\" has no element with id \"" + id + "\"");
            return std::nullopt;
        }
        // An element can exist and still have no box, so the two cases get their own reports.
        auto b = f->box(id);
        if (!b) problem(&src, at, "element \"" + id + "\" of \"" + file + "\" draws nothing, so it has no box");
        return b;
    }
    static std::string_view node_value(pugi::xml_node n, const char* attr) { return n.attribute(attr).value(); }

    // Finds or makes the art for a path and an origin. If the element hook of room.svg has its box
    // at (40, 25), sized 20 by 10, then origin="center" gives the origin (10, 5) and the place
    // (50, 30): the registration point in the coordinates of the full picture.
    ArtRef artSource(SourceFile& src, pugi::xml_node at, std::string_view path, std::string_view originText) {
        auto [path0, id0] = splitArtPath(path);
        const std::string p = path0, id = id0;  // named copies: clang 14 cannot capture a structured binding
        const SvgDocument* f = artFile(src, at, p);
        if (!f) return {};
        SvgInfo size = f->size();
        Rect box{0, 0, size.width, size.height};
        std::string svg;
        if (!id.empty()) {
            if (!f->has(id)) {
                problem(&src, at, "art \"" + p + "\" has no element with id \"" + id + "\"");
                return {};
            }
            // Cutting the element out yields its box and its own SVG text, so the art made from it
            // no longer needs the file.
            auto frag = f->fragment(id);
            if (!frag) {
                problem(&src, at, "element \"" + id + "\" of \"" + p + "\" draws nothing");
                return {};
            }
            box = frag->box;
            svg = std::move(frag->svg);
        }
        Point origin;
        std::string_view o = trim(originText);
        // Both words are measured in the art's own box, while two numbers are taken as they stand.
        // A malformed origin is reported and leaves the registration point at the top left.
        if (o == "center") origin = {box.width / 2, box.height / 2};
        else if (o == "bottom") origin = {box.width / 2, box.height};
        else if (!o.empty()) {
            auto n = parseNumbers(o);
            if (!n || n->size() != 2) problem(&src, at, "origin=\"" + std::string(o) + "\" is not \"x y\", center or bottom");
            else origin = {(*n)[0], (*n)[1]};
        }
        // A whole file stays at (0, 0) whatever its origin; only an element is moved to where the
        // picture shows it.
        Point place = id.empty() ? Point{0, 0} : Point{box.x + origin.x, box.y + origin.y};
        std::string key = id.empty() ? p : p + "#" + id;
        // The origin is stored in the ArtSource, so art with different origins must not share a
        // key. The hook centred above gets "room.svg#hook#origin=10,5"; an origin of 0 0 adds
        // nothing, just as when none is given.
        if (origin.x != 0 || origin.y != 0) {
            std::ostringstream k;
            k << key << "#origin=" << origin.x << "," << origin.y;
            key = k.str();
        }
        // source() runs the function before it returns, if at all, so the locals captured by
        // reference are still alive. svg is moved out only when the key is new.
        auto a = impl_.art.source(key, [&] {
            auto made = std::make_shared<ArtSource>();
            made->key = key;
            made->svg = id.empty() ? f->text() : std::move(svg);
            made->width = box.width;
            made->height = box.height;
            made->origin = origin;
            return made;
        });
        return {a, place};
    }

    // A maker and where its art lies in the full picture. Whoever places the art must apply the
    // place, since it is not passed to the maker.
    struct ArtMade {
        std::shared_ptr<const SymbolMaker> maker;
        Point place;
    };
    ArtMade artMaker(SourceFile& src, pugi::xml_node node, const char* artAttr = "art") {
        auto ref = artSource(src, node, node.attribute(artAttr).value(), node.attribute("origin").value());
        // Unusable art still gets a maker, so the child it belongs to keeps its slot in the clip.
        if (!ref.source) return {std::make_shared<EmptyMaker>(SymbolKind::Art), {}};
        auto m = std::make_shared<ArtMaker>();
        m->source = std::move(ref.source);
        if (auto h = node.attribute("hit")) {
            auto g = std::make_shared<Graphics>();
            std::string why;
            // The shape is attached only when it parsed; otherwise the art is left without a hit
            // shape of its own.
            if (addHitShape(*g, h.value(), &why)) m->hit = std::move(g);
            else problem(&src, node, why);
        }
        return {m, ref.place};
    }

    // --- placement and keyframes

    ChildState placement(SourceFile& src, pugi::xml_node node, const ChildState& from, const SymbolDef* target) {
        // Starts from the given state and changes only what the element states. A key passes in
        // the state of the key before it, so it needs to name just what differs.
        ChildState s = from;
        if (auto v = number(src, node, "x")) s.x = *v;
        if (auto v = number(src, node, "y")) s.y = *v;
        // scale is read first so that scaleX or scaleY can refine it: scale="2" scaleX="3" gives 3
        // across and 2 down.
        if (auto v = number(src, node, "scale")) s.scaleX = s.scaleY = *v;
        if (auto v = number(src, node, "scaleX")) s.scaleX = *v;
        if (auto v = number(src, node, "scaleY")) s.scaleY = *v;
        if (auto v = number(src, node, "rotation")) s.rotation = *v;
        if (auto v = number(src, node, "alpha")) s.alpha = *v;
        if (auto v = boolean(src, node, "visible")) s.visible = *v;
        if (auto a = node.attribute("show")) s.frame = showFrame(src, node, a.value(), target);
        return s;
    }

    // Answers 0 when nothing fits, which is also how frameOfLabel() says that there is no such
    // label.
    int showFrame(SourceFile& src, pugi::xml_node node, std::string_view what, const SymbolDef* target) {
        if (!target || target->kind != SymbolKind::Clip || !target->timeline) {
            problem(&src, node, "show= is only for clips");
            return 0;
        }
        // Numbers are tried before labels, so a label that is itself a whole number cannot be
        // reached by show=.
        if (auto n = parseInt(what)) {
            if (*n < 1 || *n > target->timeline->totalFrames) {
                problem(&src, node, "show=\"" + std::string(what) + "\" is outside the clip's " +
                                        std::to_string(target->timeline->totalFrames) + " frames");
                return 0;
            }
            return *n;
        }
        int f = target->timeline->frameOfLabel(trim(what));
        if (f == 0) problem(&src, node, "show=\"" + std::string(what) + "\": the clip has no such label");
        return f;
    }

    // Each key's state is complete, built on the key before: from a start at (10, 20), a key with
    // x="50" and then one with y="80" come out at (50, 20) and (50, 80). maxFrame is raised so
    // that the clip reaches its last key.
    std::vector<Keyframe> keys(SourceFile& src, pugi::xml_node child, const ChildState& start, const SymbolDef* target,
                               int& maxFrame) {
        std::vector<Keyframe> out;
        ChildState prev = start;
        static const Names keyAttrs = {"frame", "x", "y", "scale", "scaleX", "scaleY", "rotation", "alpha", "visible",
                                       "show", "tween"};
        for (auto k : child.children("key")) {
            checkAttributes(src, k, {&keyAttrs});
            auto f = integer(src, k, "frame");
            // A key skipped here or below leaves prev alone, so the next one builds on the last
            // key that was kept.
            if (!f || *f < 1) {
                problem(&src, k, "<key> needs frame (from 1)");
                continue;
            }
            // Strictly rising: a second key on the same frame is refused as well.
            if (!out.empty() && *f <= out.back().frame) {
                problem(&src, k, "keys must come in rising frame order (frame " + std::to_string(*f) + ")");
                continue;
            }
            Keyframe kf;
            kf.frame = *f;
            kf.state = placement(src, k, prev, target);
            if (auto t = k.attribute("tween")) {
                std::string_view tv = trim(t.value());
                if (tv == "false" || tv == "none") kf.tween = false;
                else {
                    // tween="true" or an empty value means linear; other text is taken as the name
                    // of an easing.
                    kf.tween = true;
                    kf.easing = (tv == "true" || tv.empty()) ? "linear" : std::string(tv);
                    static const Names easings = {"linear", "quadIn", "quadOut", "quadInOut", "cubicOut",
                                                  "sineInOut", "strongOut", "backOut"};
                    if (!easings.count(kf.easing)) problem(&src, k, "tween=\"" + kf.easing + "\" is not a known easing");
                }
            }
            prev = kf.state;
            maxFrame = std::max(maxFrame, kf.frame);
            out.push_back(std::move(kf));
        }
        return out;
    }

    // --- children

    struct BuiltChild {
        // What the definition records about the child, and what the timeline needs to create and
        // move it; addChild() splits the two.
        ChildInfo info;
        ChildDef def;
    };

    // A <child> element: a placed symbol or an inline definition. `ownerArt` is the art= of
    // the clip it is a child of, which box="#id" and at="#id" refer to.
    std::optional<BuiltChild> child(SourceFile& src, pugi::xml_node node, const std::string& owner, int& maxFrame,
                                    bool allowKeys, std::string_view ownerArt) {
        // Works in steps: choose the definition, settle position and size, check the overrides,
        // and wrap the result in a create function that makes a new instance at each call. A child
        // whose definition fails gets an empty one instead, so the names and the order in the clip
        // hold.
        BuiltChild bc;
        bc.info.name = node.attribute("name").value();
        std::optional<SymbolKind> kind;
        if (auto k = node.attribute("kind")) {
            kind = symbolKindFromName(k.value());
            if (!kind) {
                problem(&src, node, std::string("kind=\"") + k.value() +
                                        "\" is not one of clip, button, text, shape, art, hotspot");
                bc.info.kind = SymbolKind::Clip;
                bc.info.def = emptyDef(owner + "/" + bc.info.name, SymbolKind::Clip);
                bc.def.name = bc.info.name;
                bc.def.create = [] { return std::make_shared<MovieClip>(); };
                return bc;  // an empty clip keeps the name for code that looks it up
            }
        }
        // box="#door": the child's x, y, width and height are the element's box.
        std::optional<Rect> box;
        if (node.attribute("box")) {
            for (const char* a : {"x", "y", "width", "height", "at"})
                if (node.attribute(a)) problem(&src, node, std::string("box= already gives ") + a + "=");
            // Without a usable element the box stays empty, and position and size are then read
            // from the child's own attributes.
            box = elementBox(src, node, "box", ownerArt);
        }
        std::optional<Point> at;
        if (node.attribute("at")) {
            for (const char* a : {"x", "y"})
                if (node.attribute(a)) problem(&src, node, std::string("at= already gives ") + a + "=");
            // at= uses the centre of the element: a box at (40, 25) sized 20 by 10 puts the child
            // at (50, 30).
            if (auto b = elementBox(src, node, "at", ownerArt)) at = Point{b->x + b->width / 2, b->y + b->height / 2};
        }

        // An unnamed child is called after its element, as in "owner/child". The name only labels
        // the definition and is not entered in defs_.
        std::string inlineName = owner + "/" + (bc.info.name.empty() ? std::string(node.name()) : bc.info.name);
        std::shared_ptr<const SymbolDef> def;
        std::vector<pugi::xml_node> sets;
        if (auto sym = node.attribute("symbol")) {
            checkAttributes(src, node, {&kPlacement});
            for (auto e : node.children()) {
                if (e.type() != pugi::node_element) continue;
                std::string_view el = e.name();
                // <set> elements are held back until the symbol is known, and <key> elements are
                // left for keys() further down.
                if (el == "set") sets.push_back(e);
                else if (el != "key") problem(&src, e, "a child placing a symbol holds only <key> and <set> elements");
            }
            bc.info.symbol = sym.value();
            // Builds the symbol first if it is still waiting, which is where building passes from
            // one named definition to another.
            def = named(bc.info.symbol, &src, node);
            // A mismatch is only reported, and the symbol is used as it is. A hotspot may stand
            // where a button is asked for.
            if (def && kind && def->kind != *kind &&
                !(*kind == SymbolKind::Button && def->kind == SymbolKind::Hotspot))
                problem(&src, node, "symbol \"" + bc.info.symbol + "\" is a " + symbolKindName(def->kind) + ", not a " +
                                        symbolKindName(*kind));
            if (!def) def = emptyDef(bc.info.symbol, kind.value_or(SymbolKind::Clip));
        } else {
            SymbolKind k = kind.value_or(SymbolKind::Clip);
            // Text fields and hotspots take the box as their own size; for the other kinds it
            // becomes a scale below.
            def = inlineDef(src, node, k, inlineName, box ? &*box : nullptr);
            if (!def) def = emptyDef(inlineName, k);
        }
        bc.info.kind = def->kind;
        bc.info.def = def;

        // Art taken from an element stands where the element lies, unless x and y say otherwise.
        ChildState from;
        // Only a definition written in place has its offset applied here. A named symbol has
        // already put its art at that offset inside itself, and adding it again would move the art
        // twice.
        if (auto it = impl_.places.find(def.get()); it != impl_.places.end() && bc.info.symbol.empty())
            from.x = it->second.x, from.y = it->second.y;
        // Later sources win: the art's place, then the box's corner, then the centre from at=, and
        // last the x and y written on the child.
        if (box) from.x = box->x, from.y = box->y;
        if (at) from.x = at->x, from.y = at->y;
        ChildState initial = placement(src, node, from, def.get());
        // width/height size the object; text fields and hotspots take them as their box.
        // (Plain numbers with a flag each: an optional here misleads GCC's uninitialised-use
        // analysis.)
        double wantW = 0, wantH = 0;
        bool hasW = false, hasH = false;
        if (box) {
            wantW = box->width, wantH = box->height;
            hasW = hasH = true;
        } else {
            if (auto v = number(src, node, "width")) wantW = *v, hasW = true;
            if (auto v = number(src, node, "height")) wantH = *v, hasH = true;
        }
        if ((hasW || hasH) && def->kind != SymbolKind::Text && def->kind != SymbolKind::Hotspot) {
            // The natural size is measured on an instance made for this alone. A symbol 100 wide
            // with width="150" gets scaleX 1.5, replacing the one that scale= gave; a side not
            // named keeps its scale.
            DisplayObjectPtr probe = def->make();
            Rect b = probe->getBounds(probe.get());
            // Refused before the division, as the natural size is the divisor.
            if (b.empty()) {
                problem(&src, node, "width/height on something without a size");
            } else {
                if (hasW) initial.scaleX = wantW / b.width;
                if (hasH) initial.scaleY = wantH / b.height;
            }
        }
        bc.def.name = bc.info.name;
        bc.def.initial = initial;

        // Overrides inside the placed instance, checked now against a probe.
        std::vector<Override> overrides;
        if (!sets.empty()) {
            // Bad overrides are found here, once, instead of in each instance created later.
            DisplayObjectPtr probe = def->make();
            for (auto e : sets)
                if (auto o = override(src, e, *probe)) overrides.push_back(std::move(*o));
        }
        std::optional<bool> through;
        if (auto t = node.attribute("taps")) {
            if (std::string_view(t.value()) == "through") through = true;
            else problem(&src, node, std::string("taps=\"") + t.value() + "\" is not through");
        }
        // Captured by value below, so the create function keeps the definition alive.
        std::shared_ptr<const SymbolDef> made = def;
        if (overrides.empty() && !through) {
            bc.def.create = [made]() -> DisplayObjectPtr { return made->make(); };
        } else {
            // The overrides are applied afresh to each new instance, because the definition is
            // shared by everything that places the symbol and must stay unchanged.
            bc.def.create = [made, overrides, through]() -> DisplayObjectPtr {
                DisplayObjectPtr o = made->make();
                for (auto& ov : overrides) applyOverride(*o, ov);
                if (through) {
                    // A container also has to switch off its children, or they would still take
                    // the taps themselves.
                    o->setMouseEnabled(false);
                    if (auto* c = dynamic_cast<DisplayObjectContainer*>(o.get())) c->setMouseChildren(false);
                }
                return o;
            };
        }
        if (allowKeys) {
            // The keys start from the finished initial state, size included, so a key that names
            // no scale keeps the one that width= or height= gave.
            bc.def.track = keys(src, node, initial, def.get(), maxFrame);
        } else if (node.child("key")) {
            problem(&src, node.child("key"), "<key> only moves children of a clip's timeline");
        }
        return bc;
    }

    // <set path="labelText" text="…"/> in a placed symbol: a text, frame or visibility of a
    // named descendant of that instance.
    std::optional<Override> override(SourceFile& src, pugi::xml_node e, DisplayObject& probe) {
        // A missing path, a target of the wrong kind or an unknown frame drops the whole <set>,
        // even if its other attributes are good.
        static const Names a = {"path", "text", "html", "show", "visible"};
        checkAttributes(src, e, {&a});
        Override o;
        o.path = e.attribute("path").value();
        if (o.path.empty()) {
            problem(&src, e, "<set> needs path=");
            return std::nullopt;
        }
        auto targets = overrideTargets(probe, o.path);
        // A path can match several objects; the first one decides whether the attributes fit.
        DisplayObject* target = targets.empty() ? nullptr : targets.front();
        if (!target) {
            problem(&src, e, "<set path=\"" + o.path + "\">: the symbol has no such descendant");
            return std::nullopt;
        }
        bool any = false;
        if (e.attribute("text") || e.attribute("html")) {
            if (!dynamic_cast<TextField*>(target)) {
                problem(&src, e, "<set path=\"" + o.path + "\">: text= and html= are for text fields");
                return std::nullopt;
            }
            if (e.attribute("text") && e.attribute("html")) problem(&src, e, "give text= or html=, not both");
            // When both are given text= wins, as html is chosen only in its absence.
            o.html = !e.attribute("text");
            o.text = o.html ? e.attribute("html").value() : e.attribute("text").value();
            any = true;
        }
        if (auto sh = e.attribute("show")) {
            auto* clip = dynamic_cast<MovieClip*>(target);
            if (!clip) {
                problem(&src, e, "<set path=\"" + o.path + "\">: show= is only for clips");
                return std::nullopt;
            }
            int f = 0;
            // A label is turned into its frame number now, so the Override carries just a number.
            // An unknown label gives 0, which the range check below refuses.
            if (auto n = parseInt(sh.value())) f = *n;
            else f = clip->timeline().frameOfLabel(trim(sh.value()));
            if (f < 1 || f > clip->totalFrames()) {
                problem(&src, e, "<set show=\"" + std::string(sh.value()) + "\">: the clip has no such frame or label");
                return std::nullopt;
            }
            o.frame = f;
            any = true;
        }
        if (e.attribute("visible")) {
            o.visible = boolean(src, e, "visible");
            any = any || o.visible.has_value();
        }
        // Also reached when visible= was the only attribute and could not be read.
        if (!any) problem(&src, e, "<set> sets nothing (text, html, show or visible)");
        return any ? std::optional<Override>(std::move(o)) : std::nullopt;
    }

    // Builds a definition written inside a <child>. It belongs to that child alone: it is not
    // entered in defs_, so symbol= cannot reach it.
    std::shared_ptr<SymbolDef> inlineDef(SourceFile& src, pugi::xml_node node, SymbolKind kind, const std::string& name,
                                         const Rect* box) {
        switch (kind) {
            case SymbolKind::Clip: {
                Names elements = kTimelineElements;
                // The <key> elements of an inline clip sit beside its content. clipBody() has to
                // let them by, and child() reads them afterwards as the clip's motion in its
                // parent.
                elements.insert("key");
                return clipBody(src, node, name, kPlacement, elements, true);
            }
            case SymbolKind::Button: return button(src, node, name, kPlacement, true);
            case SymbolKind::Text: return text(src, node, name, box);
            case SymbolKind::Shape: return shape(src, node, name);
            case SymbolKind::Art: {
                checkAttributes(src, node, {&kPlacement, &kArtAttrs});
                onlyKeys(src, node);
                if (!node.attribute("art")) problem(&src, node, "an art child needs art=");
                auto d = newDef(src, node, name, SymbolKind::Art);
                auto made = artMaker(src, node);
                d->maker = made.maker;
                d->art = node.attribute("art").value();
                // Left for child() to pick up when it works out the starting position.
                impl_.places[d.get()] = made.place;
                return d;
            }
            case SymbolKind::Hotspot: return hotspot(src, node, name, box);
        }
        return nullptr;
    }

    // What stands in for a child that cannot be built.
    static std::shared_ptr<const SymbolDef> emptyDef(const std::string& name, SymbolKind k) {
        // It gets no timeline, so showFrame() refuses a show= aimed at it.
        auto d = std::make_shared<SymbolDef>();
        d->name = name;
        d->kind = k;
        d->maker = std::make_shared<EmptyMaker>(k);
        return d;
    }

    // Text and comments between the elements pass; only elements other than <key> are reported.
    void onlyKeys(SourceFile& src, pugi::xml_node node) {
        for (auto e : node.children())
            if (e.type() == pugi::node_element && std::string_view(e.name()) != "key")
                problem(&src, e, "<" + std::string(node.name()) + "> of this kind holds no <" + e.name() + ">");
    }

    std::shared_ptr<SymbolDef> newDef(SourceFile& src, pugi::xml_node node, const std::string& name, SymbolKind k) {
        auto d = std::make_shared<SymbolDef>();
        d->name = name;
        d->kind = k;
        d->file = src.rel;
        // The line is worked out now, while the source file is held; finish() may let the file go
        // afterwards.
        d->line = src.lineOf(node.offset_debug());
        return d;
    }

    // --- clips

    // Longer than any clip of the game (ten minutes at 24 frames a second): a number beyond it is
    // a slip in the file, and taking it at its word would allocate without end.
    static constexpr int kMaxFrames = 24 * 600;

    // A clip's content. `placedByParent`: the clip is declared in place, so art taken from an
    // element puts the child where the element lies; a named symbol puts its art there itself.
    std::shared_ptr<SymbolDef> clipBody(SourceFile& src, pugi::xml_node node, const std::string& name,
                                        const Names& extraAttrs, const Names& elements, bool placedByParent) {
        Nesting nest(depth_);
        // Buttons count on the same depth, so clips and buttons inside each other share the limit:
        // level 64 is built and level 65 is refused.
        if (depth_ > kMaxNesting) {
            problem(&src, node, "clips nested deeper than " + std::to_string(kMaxNesting) + " levels");
            return nullptr;
        }
        // The attributes of all registered layouts are accepted at this point, whether or not the
        // clip names a layout; strays on a clip without layout= are reported further down.
        Names layoutAttrs;
        std::vector<std::string> layoutAttrNames;
        for (auto& n : clipLayoutNames())
            for (auto& a : clipLayout(n)->attributes()) layoutAttrNames.push_back(a);
        // The set is filled once the vector has stopped growing, when its strings no longer move.
        for (auto& a : layoutAttrNames) layoutAttrs.insert(a);
        checkAttributes(src, node, {&extraAttrs, &kClipBody, &layoutAttrs});
        auto d = newDef(src, node, name, SymbolKind::Clip);
        auto tl = std::make_shared<Timeline>();
        tl->name = name;
        // Grows with labels, actions, keys and frame art, and gives the clip's length when frames=
        // asks for no more.
        int maxFrame = 1;
        std::set<std::string> labelNames;
        auto addLabel = [&](pugi::xml_node at, std::string label, int frame) {
            if (label.empty()) {
                problem(&src, at, "an empty label");
                return;
            }
            // The first use of a name wins; a later label of that name is reported and dropped.
            if (!labelNames.insert(label).second) {
                problem(&src, at, "label \"" + label + "\" is declared twice");
                return;
            }
            tl->addLabel(std::move(label), frame);
            maxFrame = std::max(maxFrame, frame);
        };
        auto addAction = [&](int frame, FrameAction a) {
            // Refused before it reaches the timeline or maxFrame, so one wild number does not
            // stretch the whole clip.
            if (frame > kMaxFrames) {
                problem(&src, node, "an action on frame " + std::to_string(frame) + ", beyond the last possible frame " +
                                        std::to_string(kMaxFrames));
                return;
            }
            tl->addAction(frame, std::move(a));
            maxFrame = std::max(maxFrame, frame);
        };
        std::set<std::string> childNames;
        auto addChild = [&](BuiltChild bc, pugi::xml_node at) {
            // Code finds children by name: a second one of the same name would never be found.
            if (!bc.info.name.empty() && !childNames.insert(bc.info.name).second)
                problem(&src, at, "a child named \"" + bc.info.name + "\" is declared twice in this clip");
            // The two lists run in step: entry i of each is the same child. Whatever is added to
            // one here must be added to the other.
            d->children.push_back(std::move(bc.info));
            tl->children.push_back(std::move(bc.def));
        };

        // The clip's own art, below everything else, on every frame.
        std::string ownArt = node.attribute("art").value();
        if (node.attribute("art")) {
            ChildDef art;
            auto made = artMaker(src, node);
            auto maker = made.maker;
            // A clip declared in place keeps its art at its own origin and moves as a whole to
            // where the element lies. A named clip can be placed anywhere, so the offset goes on
            // the art inside it.
            if (placedByParent) impl_.places[d.get()] = made.place;
            else art.initial.x = made.place.x, art.initial.y = made.place.y;
            d->art = ownArt;
            art.create = [maker] { return maker->make(); };
            // An entry without name or definition, there to keep the two lists in step.
            d->children.push_back({"", SymbolKind::Art, "", nullptr});
            tl->children.push_back(std::move(art));
        } else if (node.attribute("origin") || node.attribute("hit")) {
            problem(&src, node, "origin= and hit= belong to art=");
        }

        // Each <frame> starts where the one before it ended: spans of 1, 4 and 1 cover frame 1,
        // frames 2 to 5 and frame 6.
        int nextArtFrame = 1;
        struct FrameArt {
            // An index into the timeline's children, because that list may move its elements as it
            // grows.
            size_t index;
            int end;  // first frame after its span
        };
        std::vector<FrameArt> frameArts;
        // Kept until the loop is over, when the layout gets them together.
        std::vector<pugi::xml_node> moves;
        for (auto e : node.children()) {
            if (e.type() != pugi::node_element) continue;
            std::string_view el = e.name();
            // What is allowed depends on the caller: a button state takes only <child>, while an
            // inline clip also lets <key> by.
            if (!elements.count(el)) {
                problem(&src, e, el == "key" ? std::string("<key> belongs in a <child>: it moves the child in its parent")
                                             : "<" + std::string(el) + "> does not belong in a clip");
                continue;
            }
            if (el == "label") {
                static const Names a = {"name", "frame"};
                checkAttributes(src, e, {&a});
                auto f = integer(src, e, "frame");
                if (!f || *f < 1) problem(&src, e, "<label> needs frame (from 1)");
                else addLabel(e, e.attribute("name").value(), *f);
            } else if (el == "stop" || el == "play") {
                static const Names a = {"frame"};
                checkAttributes(src, e, {&a});
                for (int f : frameList(src, e, "frame"))
                    addAction(f, {el == "stop" ? FrameAction::Stop : FrameAction::Play, {}});
            } else if (el == "dispatch") {
                static const Names a = {"frame", "event"};
                checkAttributes(src, e, {&a});
                std::string ev = e.attribute("event").value();
                if (ev.empty()) problem(&src, e, "<dispatch> needs event");
                else
                    for (int f : frameList(src, e, "frame")) addAction(f, {FrameAction::Dispatch, ev});
            } else if (el == "sound") {
                static const Names a = {"frame", "name"};
                checkAttributes(src, e, {&a});
                std::string name = e.attribute("name").value();
                // The form of the name is checked first, before it is made into a file name to
                // look for.
                if (!isValidSoundName(name)) {
                    problem(&src, e, "<sound> needs name, a sound's name (letters, digits, '_' and '-')");
                } else if (!hasSound(src, name)) {
                    problem(&src, e, "no sound \"" + name + "\" (sound/" + name + ".ogg)");
                } else {
                    for (int f : frameList(src, e, "frame")) addAction(f, {FrameAction::Sound, name});
                }
            } else if (el == "segment") {
                static const Names a = {"label", "from", "to", "stop", "event"};
                checkAttributes(src, e, {&a});
                auto from = integer(src, e, "from");
                auto to = integer(src, e, "to");
                // Both ends must be there and in order, as the label goes on one and the actions
                // on the other; a segment of a single frame is allowed.
                if (!from || !to || *from < 1 || *to < *from) {
                    problem(&src, e, "<segment> needs from and to, with from <= to");
                    continue;
                }
                // A segment is shorthand: label="open" from="10" to="18" event="opened" puts the
                // label on frame 10, and a stop and a dispatch on frame 18. It stops there unless
                // stop="false" is given.
                if (e.attribute("label")) addLabel(e, e.attribute("label").value(), *from);
                if (boolean(src, e, "stop").value_or(true)) addAction(*to, {FrameAction::Stop, {}});
                if (std::string ev = e.attribute("event").value(); !ev.empty())
                    addAction(*to, {FrameAction::Dispatch, ev});
            } else if (el == "frame") {
                static const Names a = {"art", "span", "label", "stop", "dispatch", "x", "y", "origin", "hit", "scale"};
                checkAttributes(src, e, {&a});
                int f = nextArtFrame;
                // A missing or unreadable span counts as 1, and so does one below 1.
                int span = integer(src, e, "span").value_or(1);
                if (span < 1) span = 1;
                // Written as a subtraction so that a huge span cannot overflow. On frame 14399
                // there is room for 2, so span="5" is cut to frames 14399 and 14400.
                if (span > kMaxFrames - f + 1) {
                    problem(&src, e, "span=\"" + std::to_string(span) + "\" runs beyond the last possible frame " +
                                         std::to_string(kMaxFrames));
                    // At least 1 even when no room is left; the test that follows drops such a
                    // frame.
                    span = std::max(1, kMaxFrames - f + 1);
                }
                if (f > kMaxFrames) {
                    problem(&src, e, "<frame> beyond the last possible frame " + std::to_string(kMaxFrames));
                    continue;
                }
                // A <frame> without art still takes up its span, and can carry a label, a stop or
                // an event.
                nextArtFrame += span;
                maxFrame = std::max(maxFrame, f + span - 1);
                if (e.attribute("label")) addLabel(e, e.attribute("label").value(), f);
                if (boolean(src, e, "stop").value_or(false)) addAction(f, {FrameAction::Stop, {}});
                if (std::string ev = e.attribute("dispatch").value(); !ev.empty())
                    addAction(f, {FrameAction::Dispatch, ev});
                if (e.attribute("art")) {
                    ChildDef c;
                    auto made = artMaker(src, e);
                    auto maker = made.maker;
                    c.create = [maker] { return maker->make(); };
                    Keyframe on;
                    on.frame = f;
                    ChildState at;
                    at.x = made.place.x, at.y = made.place.y;
                    // x= and y= on the <frame> replace the place where the element lies, as they
                    // do for a child.
                    on.state = placement(src, e, at, nullptr);
                    c.initial = on.state;
                    c.track.push_back(on);
                    // The key that hides the art again has to wait until the clip's length is
                    // known.
                    frameArts.push_back({tl->children.size(), f + span});
                    d->children.push_back({"", SymbolKind::Art, "", nullptr});
                    tl->children.push_back(std::move(c));
                }
            } else if (el == "child") {
                // This clip's name becomes the prefix for inline definitions inside the child, and
                // ownArt is the picture that "#id" refers to. Keys of the child may raise
                // maxFrame.
                if (auto bc = child(src, e, name, maxFrame, true, ownArt)) addChild(std::move(*bc), e);
            } else if (el == "move") {
                static const Names a = {"label", "toward"};
                checkAttributes(src, e, {&a});
                if (!node.attribute("layout")) problem(&src, e, "<move> belongs to a laid-out clip (layout=)");
                else if (!e.attribute("label") || !e.attribute("toward")) problem(&src, e, "<move> needs label= and toward=");
                else moves.push_back(e);
            }
        }

        // A layout the game registered writes the clip's segments, stops, events and transitions.
        std::optional<LaidOutClip> laid;
        // Runs after the loop, when children, labels and moves have all been collected, and before
        // the length is fixed, as the layout may need more frames.
        if (auto layout = node.attribute("layout")) {
            const ClipLayout* named = clipLayout(layout.value());
            if (!named) {
                std::string known;
                for (auto& n : clipLayoutNames()) known += (known.empty() ? "" : ", ") + n;
                problem(&src, node, std::string("layout=\"") + layout.value() + "\" is not known" +
                                        (known.empty() ? std::string(" (no layout is registered)") : " (" + known + " is)"));
            } else {
                // The layout works with what it is handed here: the timeline, the labels taken so
                // far, and functions to read, measure and report. Those functions capture locals
                // by reference, so they must not be kept past this call.
                laid.emplace(LaidOutClip{node, moves, *tl, labelNames, ownArt, maxFrame, kMaxFrames,
                                         [&](pugi::xml_node at, std::string m) { problem(&src, at, std::move(m)); },
                                         [&](const char* attr) { return integer(src, node, attr); },
                                         [&](pugi::xml_node at, const char* attr, const std::string& art) {
                                             // An empty art means the clip's own, so "#id"
                                             // resolves as it does for a child.
                                             return elementBox(src, at, attr, art.empty() ? ownArt : art);
                                         },
                                         [&](size_t i) {
                                             // Art set directly on the clip or on a <frame> has no
                                             // definition, so its entry answers an empty string.
                                             return i < d->children.size() && d->children[i].def ? d->children[i].def->art
                                                                                                  : std::string();
                                         }});
                named->lay(*laid);
                // The layout can lengthen the clip but not shorten it.
                maxFrame = std::max(maxFrame, laid->maxFrame);
                d->layout = layout.value();
            }
        } else {
            // These names passed checkAttributes() above, so on a clip without layout= a stray one
            // is caught only here.
            for (auto& n : clipLayoutNames())
                for (auto& a : clipLayout(n)->attributes())
                    if (node.attribute(a.c_str())) problem(&src, node, a + "= belongs to layout=\"" + n + "\"");
        }

        int frames = maxFrame;
        if (auto f = integer(src, node, "frames")) {
            if (*f < maxFrame)
                problem(&src, node, "frames=\"" + std::to_string(*f) + "\" but frame " + std::to_string(maxFrame) +
                                        " is used");
            // frames= can only lengthen the clip: 10 with a key on frame 14 is reported and gives
            // 14.
            frames = std::max(*f, maxFrame);
        }
        // Labels, keys and frames= have no upper bound of their own, so the limit is applied here
        // for all of them.
        if (frames > kMaxFrames) {
            problem(&src, node, std::to_string(frames) + " frames is more than a clip may have (" +
                                    std::to_string(kMaxFrames) + ")");
            frames = kMaxFrames;
        }
        tl->totalFrames = frames;

        // Per-frame art is hidden again after its span.
        for (auto& fa : frameArts) {
            // Art shown up to the last frame has no later frame to be hidden on: in a clip of 6
            // frames, art on frame 6 has its end at 7.
            if (fa.end > frames) continue;
            // A copy of the key that showed it, so the art disappears where it stood and only its
            // visibility changes.
            Keyframe off = tl->children[fa.index].track.front();
            off.frame = fa.end;
            off.state.visible = false;
            tl->children[fa.index].track.push_back(off);
        }

        // The definition and its maker share one timeline; showFrame() reads the length and the
        // labels from the definition when a parent places the clip.
        d->timeline = tl;
        d->maker = std::make_shared<ClipMaker>(tl);
        return d;
    }

    // --- buttons

    std::shared_ptr<SymbolDef> button(SourceFile& src, pugi::xml_node node, const std::string& name, const Names& attrs,
                                      bool keysAllowed) {
        Nesting nest(depth_);
        if (depth_ > kMaxNesting) {
            problem(&src, node, "buttons nested deeper than " + std::to_string(kMaxNesting) + " levels");
            return nullptr;
        }
        checkAttributes(src, node, {&attrs});
        auto d = newDef(src, node, name, SymbolKind::Button);
        // Each state has a maker and a placement of its own; one that is not given keeps a null
        // maker, which the checks below rely on.
        auto m = std::make_shared<ButtonMaker>();
        static const Names stateAttrs = {"symbol", "art", "origin", "hit", "x", "y", "scale", "scaleX", "scaleY",
                                         "rotation", "alpha"};
        static const Names stateElements = {"child"};
        for (auto e : node.children()) {
            if (e.type() != pugi::node_element) continue;
            std::string_view el = e.name();
            StateDef* target = el == "up" ? &m->up : el == "over" ? &m->over : el == "down" ? &m->down
                             : el == "hit" ? &m->hit : nullptr;
            if (!target) {
                // <key> is let by in an inline button, as child() reads it for the motion of the
                // whole button.
                if (el != "key" || !keysAllowed)
                    problem(&src, e, "<" + std::string(el) + "> does not belong in a button (up, over, down, hit do)");
                continue;
            }
            // Only reported: the later one replaces the earlier if it can be built.
            if (target->maker) problem(&src, e, "<" + std::string(el) + "> is given twice");
            std::string stateName = name + "/" + std::string(el);
            std::shared_ptr<const SymbolDef> sd;
            if (auto sym = e.attribute("symbol")) {
                checkAttributes(src, e, {&stateAttrs});
                if (e.first_child().type() == pugi::node_element || e.attribute("art"))
                    problem(&src, e, "a state placing a symbol holds nothing else");
                sd = named(sym.value(), &src, e);
            } else {
                // A state written in place is built as a clip that holds only <child> elements,
                // beside its own art and placement.
                sd = clipBody(src, e, stateName, stateAttrs, stateElements, true);
            }
            // A state that failed leaves its slot as it was, and the remaining states are still
            // built.
            if (!sd) continue;
            target->maker = sd->maker;
            ChildState from;
            // As in child(), the art's offset applies only to a state written in place, and x= and
            // y= override it.
            if (auto it = impl_.places.find(sd.get()); it != impl_.places.end() && !e.attribute("symbol"))
                from.x = it->second.x, from.y = it->second.y;
            target->placement = placement(src, e, from, sd.get());
        }
        // <hit> alone is enough, and so is <up>; <over> and <down> by themselves are not.
        if (!m->up.maker && !m->hit.maker) problem(&src, node, "a button needs <up> or <hit>");
        d->maker = m;
        return d;
    }

    // The area comes from hit=, else from the element of box=, else from width and height. It is
    // drawn in the hotspot's own coordinates; child() then moves it into place and does not scale
    // it to the box a second time.
    std::shared_ptr<SymbolDef> hotspot(SourceFile& src, pugi::xml_node node, const std::string& name, const Rect* box) {
        static const Names a = {"hit"};
        checkAttributes(src, node, {&kPlacement, &a});
        onlyKeys(src, node);
        auto d = newDef(src, node, name, SymbolKind::Hotspot);
        auto m = std::make_shared<HotspotMaker>();
        if (auto hitAttr = node.attribute("hit")) {
            std::string why;
            if (!addHitShape(m->hit, hitAttr.value(), &why)) problem(&src, node, why);
        } else if (box) {
            m->hit.fillRect(0, 0, box->width, box->height, 0, 0);
        } else if (node.attribute("box")) {
            // the box was refused already
        } else {
            auto w = number(src, node, "width"), h = number(src, node, "height");
            // Both sides must be above 0, or there would be no area to hit.
            if (!w || !h || *w <= 0 || *h <= 0) problem(&src, node, "a hotspot needs width and height, or hit=");
            else m->hit.fillRect(0, 0, *w, *h, 0, 0);
        }
        d->maker = m;
        return d;
    }

    // --- text fields

    std::shared_ptr<SymbolDef> text(SourceFile& src, pugi::xml_node node, const std::string& name, const Rect* box) {
        checkAttributes(src, node, {&kPlacement, &kTextAttrs});
        onlyKeys(src, node);
        auto d = newDef(src, node, name, SymbolKind::Text);
        auto m = std::make_shared<TextMaker>();
        // Where font, size, color, leading or align is absent or unreadable, the format's own
        // default stands.
        if (auto f = node.attribute("font")) m->format.font = f.value();
        if (auto v = number(src, node, "size")) m->format.size = *v;
        if (auto c = node.attribute("color")) {
            if (auto v = parseColor(c.value())) m->format.color = *v;
            else problem(&src, node, std::string("color=\"") + c.value() + "\" is not #rrggbb");
        }
        m->format.bold = boolean(src, node, "bold").value_or(false);
        m->format.italic = boolean(src, node, "italic").value_or(false);
        m->format.underline = boolean(src, node, "underline").value_or(false);
        if (auto v = number(src, node, "leading")) m->format.leading = *v;
        if (auto a = node.attribute("align")) {
            std::string_view v = a.value();
            if (v == "left") m->format.align = TextAlign::Left;
            else if (v == "center") m->format.align = TextAlign::Center;
            else if (v == "right") m->format.align = TextAlign::Right;
            else problem(&src, node, "align=\"" + std::string(v) + "\" is not left, center or right");
        }
        if (auto a = node.attribute("autosize")) {
            std::string_view v = a.value();
            if (v == "none") m->autoSize = AutoSize::None;
            else if (v == "left") m->autoSize = AutoSize::Left;
            else if (v == "center") m->autoSize = AutoSize::Center;
            else if (v == "right") m->autoSize = AutoSize::Right;
            else problem(&src, node, "autosize=\"" + std::string(v) + "\" is not none, left, center or right");
        }
        m->wrap = boolean(src, node, "wrap").value_or(false);
        // Wrapped text runs over several lines, so multiline follows wrap unless it is given.
        m->multiline = boolean(src, node, "multiline").value_or(m->wrap);
        if (box) {
            // The box becomes the size of the field, and child() does not scale text, so the
            // letters keep the size asked for.
            m->width = box->width, m->height = box->height;
        } else {
            if (auto v = number(src, node, "width")) m->width = std::max(0.0, *v);
            // Without a usable height the field follows its font size: 20 gives 28, and 12 gives
            // 18.4, rounded up to 19.
            if (auto v = number(src, node, "height")) m->height = std::max(0.0, *v);
            else m->height = std::ceil(m->format.size * 1.2 + 4);
        }
        // The sources in order: html=, then text=, then the text inside the element, which alone
        // is trimmed.
        if (auto h = node.attribute("html")) {
            m->text = h.value();
            m->html = true;
            if (node.attribute("text")) problem(&src, node, "give text= or html=, not both");
        } else if (auto t = node.attribute("text")) {
            m->text = t.value();
        } else {
            m->text = std::string(trim(xmlText(node)));
        }
        d->maker = m;
        return d;
    }

    // --- shapes drawn from data

    std::shared_ptr<SymbolDef> shape(SourceFile& src, pugi::xml_node node, const std::string& name) {
        checkAttributes(src, node, {&kPlacement, &kShapeAttrs});
        auto d = newDef(src, node, name, SymbolKind::Shape);
        auto m = std::make_shared<ShapeMaker>();
        // Reads a fill, falling back to the given colour when it is missing or, after a report,
        // malformed.
        auto colorOf = [&](pugi::xml_node n, uint32_t fallback) {
            if (auto c = n.attribute("fill")) {
                if (auto v = parseColor(c.value())) return *v;
                problem(&src, n, std::string("fill=\"") + c.value() + "\" is not #rrggbb");
            }
            return fallback;
        };
        // fill and opacity on the shape are the defaults for the figures inside it, and each
        // figure may override them. The figures are added in the order written.
        uint32_t fill = colorOf(node, 0x000000);
        double opacity = number(src, node, "opacity").value_or(1);
        for (auto e : node.children()) {
            if (e.type() != pugi::node_element) continue;
            std::string_view el = e.name();
            // Keys belong to the motion of the child that holds the shape, and child() reads them.
            if (el == "key") continue;
            uint32_t c = colorOf(e, fill);
            // An unreadable opacity on a figure falls back to the shape's, as a missing one does.
            double op = e.attribute("opacity") ? number(src, e, "opacity").value_or(opacity) : opacity;
            // Missing numbers count as 0, so a <rect> without x and y starts at the shape's
            // origin.
            auto num = [&](const char* a) { return number(src, e, a).value_or(0); };
            if (el == "rect") {
                static const Names a = {"x", "y", "width", "height", "radius", "fill", "opacity"};
                checkAttributes(src, e, {&a});
                if (e.attribute("radius"))
                    m->graphics.fillRoundRect(num("x"), num("y"), num("width"), num("height"), num("radius"), c, op);
                else
                    m->graphics.fillRect(num("x"), num("y"), num("width"), num("height"), c, op);
            } else if (el == "ellipse") {
                static const Names a = {"x", "y", "width", "height", "fill", "opacity"};
                checkAttributes(src, e, {&a});
                m->graphics.fillEllipse(num("x"), num("y"), num("width"), num("height"), c, op);
            } else if (el == "circle") {
                static const Names a = {"cx", "cy", "r", "fill", "opacity"};
                checkAttributes(src, e, {&a});
                m->graphics.fillCircle(num("cx"), num("cy"), num("r"), c, op);
            } else if (el == "polygon" || el == "line") {
                static const Names a = {"points", "fill", "opacity", "width"};
                checkAttributes(src, e, {&a});
                auto n = parseNumbers(e.attribute("points").value());
                // At least two points and an even count, since the numbers are taken in pairs:
                // "0,0 10,5" gives (0, 0) and (10, 5).
                if (!n || n->size() < 4 || n->size() % 2) {
                    problem(&src, e, "points=\"" + std::string(e.attribute("points").value()) + "\" is not x,y x,y ...");
                    continue;
                }
                std::vector<Point> pts;
                for (size_t i = 0; i + 1 < n->size(); i += 2) pts.push_back({(*n)[i], (*n)[i + 1]});
                // width is read only for a line, with 1 as its default.
                if (el == "polygon") m->graphics.fillPolygon(std::move(pts), c, op);
                else m->graphics.line(std::move(pts), number(src, e, "width").value_or(1), c, op);
            } else {
                problem(&src, e, "<" + std::string(el) + "> is not a shape (rect, ellipse, circle, polygon, line are)");
            }
        }
        d->maker = m;
        return d;
    }

    // Building recurses through children, symbols and button states; a file nested a few
    // thousand levels deep is refused here instead of exhausting the stack. Deep enough for
    // any real clip, shallow enough for the smallest thread stacks.
    static constexpr int kMaxNesting = 64;
    // Ties the count to a scope: the destructor takes it back on an early return or an exception
    // too, so siblings start from the same depth.
    struct Nesting {
        explicit Nesting(int& d) : d_(d) { ++d_; }
        ~Nesting() { --d_; }
        int& d_;
    };
    // Shared by clipBody() and button(), and back at 0 whenever a top-level build has ended.
    int depth_ = 0;

    ClipLibrary::Impl& impl_;
    // Receives a definition only once it is complete; names that failed or are still under way are
    // not in it.
    std::map<std::string, std::shared_ptr<const SymbolDef>, std::less<>>& defs_;
    std::vector<ContentProblem>& problems_;
};

}  // namespace

// Lets an exception pass to the caller, unlike buildNamed(). Neither function lets the art store's
// parsed files go; that is left to the caller.
void buildAll(ClipLibrary::Impl& impl, Defs& defs, std::vector<ContentProblem>& problems) {
    Builder(impl, defs, problems).buildAll();
}

// Answers null for an unknown name without reporting it, as no element refers to it, and null
// again for a name that failed earlier.
std::shared_ptr<const SymbolDef> buildNamed(ClipLibrary::Impl& impl, Defs& defs, std::vector<ContentProblem>& problems,
                                            std::string_view name) {
    return Builder(impl, defs, problems).one(name);
}

}  // namespace eng::clipfile
