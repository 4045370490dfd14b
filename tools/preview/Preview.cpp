/*
 * Makes a library clip on a headless stage, brings it to a chosen or resting pose, works out where
 * a tap on the named parts inside it would land, and turns that into text lines, an outline
 * overlay, a picture or a sheet of thumbnails. The usual path is stage(), then survey() on the
 * staged object, then printReport() or makeOverlay() with the resulting list. That order matters,
 * because survey() asks the live stage for its hit target and so needs a tree that is already
 * attached and settled. The list holds plain pointers into the staged tree, so the Staged value
 * has to outlive their use. The game's language is shared by the whole process and stays set from
 * one clip to the next.
 */
#include "tools/preview/Preview.h"

#include "engine/backends/desktop/FolderFiles.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <ostream>

#include "engine/backends/headless/HeadlessRenderer.h"
#include "engine/display/MovieClip.h"
#include "engine/display/TextField.h"
#include "engine/services/Trace.h"
#include "game/managers/GameStatus.h"

namespace preview {

namespace {

constexpr uint32_t kButtonColour = 0xffc24d;   // amber
constexpr uint32_t kHotspotColour = 0x4fd3ff;  // sky blue
constexpr uint32_t kClipColour = 0x9be36d;     // leaf green
constexpr uint32_t kBlockedColour = 0xe0524a;  // the label of something a tap cannot reach

uint32_t colourOf(Category c) {
    switch (c) {
        case Category::Button: return kButtonColour;
        case Category::Hotspot: return kHotspotColour;
        case Category::Clip: return kClipColour;
    }
    // Reached only by a value outside the enum; the switch has no default, so a compiler can point
    // out a category added later without a colour.
    return kClipColour;
}

eng::MovieClip* asClip(eng::DisplayObject* o) {
    return o && o->kind() == eng::DisplayKind::Clip ? static_cast<eng::MovieClip*>(o) : nullptr;
}

// The path of instance names from root down to o ("bg/hook"); empty for root itself.
std::string relativePath(const eng::DisplayObject* root, const eng::DisplayObject* o) {
    // The walk goes upwards, so the chain is filled from o to the top and read backwards below. If
    // root is not above o, the walk ends at the parentless top and the path starts from there.
    std::vector<const eng::DisplayObject*> chain;
    for (; o && o != root; o = o->parent()) chain.push_back(o);
    std::string out;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!out.empty()) out += '/';
        // Unnamed levels keep a place in the path, so an unnamed clip inside bg that holds hook
        // gives "bg/(unnamed)/hook".
        out += (*it)->name().empty() ? std::string("(unnamed)") : (*it)->name();
    }
    return out;
}

// Finds the library's entry for a child by instance name, taking the first match. The answer
// points into def and is valid only as long as def is. A null def is normal here: collect() passes
// one on when it has no entry for the parent.
const eng::ChildInfo* childInfo(const eng::SymbolDef* def, const std::string& name) {
    if (!def || name.empty()) return nullptr;
    for (auto& c : def->children)
        if (c.name == name) return &c;
    return nullptr;
}

// An object counts as shown only if it and every ancestor are visible. Only the visible flag is
// looked at, not transparency or position.
bool shownOnStage(const eng::DisplayObject* o) {
    for (; o; o = o->parent())
        if (!o->visible()) return false;
    return true;
}

// Walks the live tree and its library definition side by side, depth first, adding a parent before
// what it holds. The definition may be null, in which case the walk goes on but can no longer tell
// hotspots from buttons.
void collect(const eng::SymbolDef* def, eng::DisplayObject& parent, eng::DisplayObject& root,
             std::vector<Named>& out) {
    auto* c = parent.asContainer();
    if (!c) return;
    for (auto& child : c->children()) {
        eng::DisplayKind k = child->kind();
        if (k != eng::DisplayKind::Button && k != eng::DisplayKind::Clip && k != eng::DisplayKind::Container)
            continue;
        const eng::ChildInfo* info = childInfo(def, child->name());
        if (!child->name().empty()) {
            Named n;
            // A plain pointer that owns nothing; it is good only while the tree still holds this
            // child.
            n.object = child.get();
            n.name = child->name();
            n.path = relativePath(&root, child.get());
            // A hotspot is a Button in the live tree, and only its library entry tells the two
            // apart. Without an entry it is listed as a button. Clips and plain containers keep
            // the default category, Clip.
            if (k == eng::DisplayKind::Button)
                n.category = info && info->kind == eng::SymbolKind::Hotspot ? Category::Hotspot : Category::Button;
            out.push_back(std::move(n));
        }
        // Unnamed containers are not listed but are still entered, so named parts below them are
        // found. Buttons are not entered.
        if (k != eng::DisplayKind::Button) collect(info ? info->def.get() : nullptr, *child, root, out);
    }
}

// Puts into words what takes a tap meant for n. The list must already be complete, since the taker
// may come later in it than n does.
std::string describeTaker(const eng::DisplayObject& root, const eng::DisplayObject* t, const Named& n,
                          const std::vector<Named>& all) {
    if (!t || t->kind() == eng::DisplayKind::Stage) return "nothing (no hit area at its centre)";
    if (t == &root) return "the previewed clip's own art";
    std::string kind;
    // A taker that is in the list gets its category name, which keeps "hotspot" distinct from
    // "button". Others, such as texts and unnamed clips, fall back to their display kind.
    for (auto& o : all)
        if (o.object == t) kind = categoryName(o.category);
    if (kind.empty()) {
        switch (t->kind()) {
            case eng::DisplayKind::Text: kind = "text"; break;
            case eng::DisplayKind::Button: kind = "button"; break;
            default: kind = "clip"; break;
        }
    }
    std::string p = relativePath(&root, t);
    auto* c = t->asContainer();
    // When the taker is an ancestor of n, no sibling is in the way: the hit landed on the ancestor
    // itself, so the wording says so.
    if (c && c->contains(n.object)) return p + " (" + kind + ", which holds it: its own art lies over it)";
    return p + " (" + kind + ")";
}

}  // namespace

const char* categoryName(Category c) {
    switch (c) {
        case Category::Button: return "button";
        case Category::Hotspot: return "hotspot";
        case Category::Clip: return "clip";
    }
    return "clip";
}

std::filesystem::path defaultContentFolder() { return eng::desktopContentRoot(DH_CONTENT_DIR); }

std::unique_ptr<eng::ClipLibrary> loadContent(const std::filesystem::path& folder) {
    auto lib = std::make_unique<eng::ClipLibrary>();
    lib->load(std::make_shared<eng::FolderFiles>(folder.string()));
    return lib;
}

// The pattern must cover the whole text, so "House" does not match "AssetHouse" but "*House" does.
// For "a*c" against "abcc", the star first takes nothing, then "b", then "bc", after which the
// last "c" matches and both ends are reached.
bool wildcardMatch(std::string_view p, std::string_view s) {
    // Iterative matching with backtracking to the last star.
    size_t pi = 0, si = 0, star = std::string_view::npos, mark = 0;
    while (si < s.size()) {
        if (pi < p.size() && (p[pi] == '?' || p[pi] == s[si])) {
            ++pi, ++si;
        } else if (pi < p.size() && p[pi] == '*') {
            star = pi++, mark = si;
        } else if (star != std::string_view::npos) {
            // The last star takes one more character and matching resumes just after it. Earlier
            // stars need no second try, and since mark only grows, the loop ends.
            pi = star + 1, si = ++mark;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == '*') ++pi;
    // Stars left at the end may stand for nothing, so "ab*" matches "ab"; any other leftover
    // pattern character is a failure.
    return pi == p.size();
}

std::vector<std::string> matchingClips(const eng::ClipLibrary& lib, const std::string& pattern) {
    std::vector<std::string> out;
    for (auto& name : lib.names()) {
        const eng::SymbolDef* d = lib.definition(name);
        if (d && d->kind == eng::SymbolKind::Clip && wildcardMatch(pattern, name)) out.push_back(name);
    }
    return out;
}

// A label wins when a pose has both a label and a frame. The frame is set to 0 first, so a caller
// that gets false also has 0 in it.
bool resolvePose(const eng::DisplayObject& object, const std::string& name, const Pose& pose, int& frame,
                 std::string& why) {
    frame = 0;
    if (pose.label.empty() && pose.frame == 0) return true;
    auto* clip = object.kind() == eng::DisplayKind::Clip ? static_cast<const eng::MovieClip*>(&object) : nullptr;
    if (!clip) {
        why = name + " is not a clip, so it has no frames or labels";
        return false;
    }
    if (!pose.label.empty()) {
        frame = clip->timeline().frameOfLabel(pose.label);
        // Frames count from 1, which leaves 0 free to mean that the label does not exist. The
        // reason then lists the labels the clip does have.
        if (frame == 0) {
            std::string known;
            for (auto& [l, f] : clip->labels()) known += (known.empty() ? "" : " ") + l;
            why = name + " has no label " + pose.label +
                  (known.empty() ? " (it has no labels)" : " (its labels: " + known + ")");
            return false;
        }
        return true;
    }
    if (pose.frame < 1 || pose.frame > clip->totalFrames()) {
        why = name + " has frames 1 to " + std::to_string(clip->totalFrames()) + ", not " + std::to_string(pose.frame);
        return false;
    }
    frame = pose.frame;
    return true;
}

namespace {
// Visits a clip before its children, so the children walked are those present after the jump to
// the language label. The self flag can be false only for the root; everything below is called
// with true. Buttons are left as they are.
void languageWalk(eng::DisplayObject& o, const std::string& lang, bool self) {
    if (auto* clip = asClip(&o); clip && self && clip->hasLabel("cn") && clip->hasLabel("en"))
        clip->gotoAndStop(lang);
    if (o.kind() == eng::DisplayKind::Button) return;
    if (auto* c = o.asContainer())
        for (auto& child : c->children()) languageWalk(*child, lang, true);
}
}  // namespace

void applyLanguage(eng::DisplayObject& root, const std::string& lang, bool includeRoot) {
    if (lang.empty()) return;
    game::GameStatus::getInstance().language = lang;
    languageWalk(root, lang, includeRoot);
}

// On false, out may be partly filled: an unknown name leaves it untouched, but a bad frame or
// label leaves a driver and an object that was never put on the stage. Callers should use out only
// after true.
bool stage(const eng::ClipLibrary& lib, const std::string& name, const Pose& pose, const std::string& lang,
           Staged& out, std::string& why) {
    if (!lib.has(name)) {
        why = "no clip named " + name + " in the content folder";
        return false;
    }
    eng::installPangoMeasurer();  // texts laid out at the sizes they are drawn
    out.driver = std::make_unique<eng::HeadlessDriver>();
    out.object = lib.create(name);
    int frame = 0;
    if (!resolvePose(*out.object, name, pose, frame, why)) return false;
    out.driver->stage().addChild(out.object);
    auto* clip = asClip(out.object.get());
    if (clip && frame > 0) {
        clip->gotoAndStop(frame);
    } else if (clip) {
        // Picks the INTRO label with the lowest frame, whatever order the labels come in; 0 means
        // none found yet. With INTRO_B at 30 and INTRO_A at 10, INTRO_A is played. Without such a
        // label the clip is left to play by itself.
        int first = 0;
        std::string intro;
        for (auto& [l, f] : clip->labels())
            if (l.rfind("INTRO", 0) == 0 && (first == 0 || f < first)) first = f, intro = l;
        if (!intro.empty()) clip->gotoAndPlay(intro);
    }
    // The language goes on before the clip settles and again after, for clips made on the way.
    applyLanguage(*out.object, lang, frame == 0);
    // The argument is an upper limit, so a clip that loops for ever cannot hold up the tool.
    out.driver->runUntilIdle(24 * 60);
    applyLanguage(*out.object, lang, frame == 0);
    // One more frame lets the clips moved by the second language pass take effect before the frame
    // number is read.
    out.driver->frame();
    out.frame = clip ? clip->currentFrame() : 0;
    return true;
}

// Stages a throwaway copy, with an empty language so that the game's current one is not changed.
// The answer is 0 both for a symbol that cannot be staged and for one that is not a clip.
int restFrame(const eng::ClipLibrary& lib, const std::string& name) {
    Staged s;
    std::string why;
    return stage(lib, name, {}, "", s, why) ? s.frame : 0;
}

// Whether taps can reach the object at all: a decoration (taps="through") and whatever lies inside
// it let them pass to what is under them.
bool takesTaps(const eng::DisplayObject* o) {
    // The object's own mouseChildren flag plays no part, as it concerns only what lies inside; the
    // same flag on any ancestor shuts the object out.
    if (!o->mouseEnabled()) return false;
    for (auto* p = o->parent(); p; p = p->parent())
        if (auto* c = p->asContainer(); c && !c->mouseChildren()) return false;
    return true;
}


// The tests run from most to least basic: no area, hidden, centre off the stage, lets taps
// through, and only then who takes the tap. The first that applies is the answer, so a hidden
// decoration is reported as hidden. A root that is not on a stage makes every entry Empty.
std::vector<Named> survey(const eng::ClipLibrary& lib, const std::string& symbol, eng::DisplayObject& root) {
    std::vector<Named> out;
    collect(lib.definition(symbol), root, root, out);
    eng::Stage* st = root.stage();
    for (auto& n : out) {
        eng::DisplayObject* o = n.object;
        eng::Rect local = o->getBounds(o);
        eng::Matrix m = o->globalMatrix();
        // The corners are the object's own box carried through its full transform, so they turn
        // with it, while bounds is the upright box around it. The outline uses the first, the tap
        // point and label the second.
        n.corners[0] = m.apply({local.x, local.y});
        n.corners[1] = m.apply({local.right(), local.y});
        n.corners[2] = m.apply({local.right(), local.bottom()});
        n.corners[3] = m.apply({local.x, local.bottom()});
        n.bounds = o->getBounds(nullptr);
        if (!st || n.bounds.empty()) {
            n.reach = Named::Reach::Empty;
        } else if (!shownOnStage(o)) {
            n.reach = Named::Reach::Hidden;
        } else {
            eng::Point c = n.bounds.center();
            // The right and bottom edges lie outside: on a stage 600 wide, a centre at x = 600 is
            // off it and one at 599.9 is on it.
            if (c.x < 0 || c.y < 0 || c.x >= st->stageWidth() || c.y >= st->stageHeight()) {
                n.reach = Named::Reach::OffStage;
                continue;
            }
            eng::DisplayObject* t = st->targetAt(c);
            auto* oc = o->asContainer();
            if (!takesTaps(o)) {
                n.reach = Named::Reach::Through;  // a decoration: what lies under it takes the tap
            } else if (t == o) {
                n.reach = Named::Reach::Reached;
            } else if (oc && oc->contains(t)) {
                n.reach = Named::Reach::Reached;
                // This path starts at the object, not at the root: for bg/hook taken by its child
                // tip, it is just "tip".
                n.other = relativePath(o, t);
            } else {
                n.reach = Named::Reach::Blocked;
                n.other = describeTaker(root, t, n, out);
            }
        }
    }
    return out;
}

void printReport(std::ostream& out, const std::vector<Named>& named) {
    size_t width = 0;
    for (auto& n : named) width = std::max(width, n.path.size());
    for (auto& n : named) {
        // Pads each path to the longest one plus two spaces, so the categories line up.
        std::string line = "  " + n.path + std::string(width - n.path.size() + 2, ' ');
        std::string cat = categoryName(n.category);
        // The category column is 9 wide: "hotspot" gets 2 spaces and "clip" 5. A longer category
        // name needs a wider column, because the subtraction is unsigned.
        line += cat + std::string(9 - cat.size(), ' ');
        switch (n.reach) {
            case Named::Reach::Reached:
                line += n.other.empty() ? "reached" : "reached (by its child " + n.other + ")";
                break;
            case Named::Reach::Blocked: line += "BLOCKED: a tap at its centre goes to " + n.other; break;
            case Named::Reach::Hidden: line += "hidden"; break;
            case Named::Reach::OffStage: line += "OFF THE STAGE: its centre lies outside 600 x 400"; break;
            case Named::Reach::Empty: line += "empty: nothing to tap"; break;
            case Named::Reach::Through: line += "lets taps through (a decoration)"; break;
        }
        out << line << '\n';
    }
}

// Works only from the names, corners and bounds stored in the list and never follows the object
// pointers. Positions are in stage units, and s scales line widths, text and padding but not the
// positions.
eng::DisplayObjectPtr makeOverlay(const std::vector<Named>& named, double s) {
    auto overlay = std::make_shared<eng::Sprite>();
    overlay->setName("preview-overlay");
    overlay->setMouseEnabled(false);
    overlay->setMouseChildren(false);
    auto& g = overlay->graphics();
    // Outlines first (clips, which are often large, under the rest), then the labels on top.
    std::vector<const Named*> order;
    for (auto& n : named)
        if (n.reach != Named::Reach::Hidden && n.reach != Named::Reach::Empty) order.push_back(&n);
    // Comparing two bools with > puts true first, so clips are drawn before the rest. The stable
    // sort keeps display order within each group.
    std::stable_sort(order.begin(), order.end(), [](const Named* a, const Named* b) {
        return (a->category == Category::Clip) > (b->category == Category::Clip);
    });
    for (const Named* n : order) {
        std::vector<eng::Point> ring(n->corners, n->corners + 4);
        ring.push_back(n->corners[0]);
        ring.push_back(n->corners[1]);  // closes the corner the ring starts on
        bool clip = n->category == Category::Clip;
        // A wider, faint black line goes under the coloured one, so the outline shows on both
        // light and dark art.
        g.line(ring, 2.0 * s, 0x000000, 0.28);
        g.line(ring, (clip ? 0.8 : 1.0) * s, colourOf(n->category), clip ? 0.75 : 0.92);
    }
    // Labels of buttons and hotspots find their places first; a clip's label gives way.
    std::vector<const Named*> labels(order.begin(), order.end());
    std::stable_sort(labels.begin(), labels.end(), [](const Named* a, const Named* b) {
        return (a->category != Category::Clip) > (b->category != Category::Clip);
    });
    std::vector<eng::Rect> placed;
    const double size = 6.5 * s, padX = 2.5 * s, padY = 0.8 * s, gap = 0.8 * s;
    for (const Named* n : labels) {
        bool blocked = n->reach == Named::Reach::Blocked || n->reach == Named::Reach::OffStage;
        auto tf = std::make_shared<eng::TextField>();
        eng::TextFormat f;
        f.size = size;
        f.bold = true;
        f.color = blocked ? 0xffffff : 0x16181c;
        tf->setDefaultTextFormat(f);
        tf->setText(blocked ? n->name + " \u00b7 blocked" : n->name);
        // Rounds up with a unit to spare, so a text 30.2 wide gets a field of 32; at scale 1 the
        // padding then makes the label 37 wide.
        double tw = std::ceil(tf->textWidth() + 1), th = std::ceil(tf->textHeight() + 1);
        tf->setWidth(tw);
        tf->setHeight(th);
        double w = tw + 2 * padX, h = th + 2 * padY;
        // Above the object's top left corner, else below it, else just inside it; when all of
        // those are taken, stacked under the first free place.
        auto clashes = [&](double cx, double cy) {
            eng::Rect r{cx, cy, w, h};
            for (auto& p : placed)
                if (!r.intersected(p).empty()) return true;
            return false;
        };
        auto fit = [&](double cx, double cy) {
            // Pushes a label back inside the stage: one 37 wide wanted at x = 590 goes to 563.
            return eng::Point{std::clamp(cx, 0.0, 600 - w), std::clamp(cy, 0.0, 400 - h)};
        };
        const eng::Rect& b = n->bounds;
        std::vector<eng::Point> spots;
        // The upper and lower places are offered only if the label fits there whole. With the
        // object's top at 8, a label 10.6 high and a gap of 0.8, the upper place would start at
        // -3.4 and is left out.
        if (b.y - h - gap >= 0) spots.push_back(fit(b.x, b.y - h - gap));
        if (b.bottom() + gap + h <= 400) spots.push_back(fit(b.x, b.bottom() + gap));
        // Offered without a condition, so the list is never empty and front() has something to
        // give.
        spots.push_back(fit(b.x + gap, b.y + gap));
        eng::Point spot = spots.front();
        bool found = false;
        for (auto& p : spots)
            if (!clashes(p.x, p.y)) {
                spot = p, found = true;
                break;
            }
        // Steps down by one label height and gap at a time, or two steps up where another step
        // down would leave the stage. After 12 tries the label stays where it is, even over
        // another.
        for (int tries = 0; !found && tries < 12 && clashes(spot.x, spot.y); ++tries)
            spot = fit(spot.x, spot.y + h + gap > 400 - h ? spot.y - 2 * (h + gap) : spot.y + h + gap);
        double x = spot.x, y = spot.y;
        placed.push_back({x, y, w, h});
        g.fillRoundRect(x, y, w, h, 2.5 * s, blocked ? kBlockedColour : colourOf(n->category), 0.9);
        tf->setPosition(x + padX, y + padY);
        overlay->addChild(tf);
    }
    return overlay;
}

// The outlines pointer may be null for a plain picture. The overlay is on the stage only while
// rendering and is taken off again, so the staged clip can be used further.
bool renderPng(Staged& staged, const std::vector<Named>* outlines, int width, int height, const std::string& path) {
    eng::HeadlessRenderer r(width, height);
    eng::Stage& st = staged.driver->stage();
    eng::DisplayObjectPtr overlay;
    if (outlines) {
        overlay = makeOverlay(*outlines, 1);
        st.addChild(overlay);
    }
    r.render(st);
    if (overlay) st.removeChild(overlay.get());
    return r.writePng(path);
}

SheetSize sheetSize(int clips, int columns) {
    SheetSize s;
    s.columns = std::max(1, std::min(columns, clips));
    // Rounds up to whole rows. Ten clips in 4 columns give (10 + 3) / 4 = 3 rows, a width of 14 +
    // 4 × 314 = 1270 and a height of 14 + 3 × 240 = 734. Fewer clips than columns narrow the
    // sheet, and a column count below 1 becomes 1.
    s.rows = clips <= 0 ? 0 : (clips + s.columns - 1) / s.columns;
    s.width = kGap + s.columns * (kThumbW + kGap);
    s.height = kGap + s.rows * (kThumbH + kCaptionH + kGap);
    return s;
}

namespace {
// A caption line drawn with the game's own text code (one font setup for the whole process).
void caption(eng::CairoRenderer& r, cairo_t* cr, const std::string& text, double x, double y, double w, double size,
             bool bold, uint32_t rgb, bool right) {
    auto tf = std::make_shared<eng::TextField>();
    eng::TextFormat f;
    f.size = size;
    f.bold = bold;
    f.color = rgb;
    f.align = right ? eng::TextAlign::Right : eng::TextAlign::Left;
    tf->setDefaultTextFormat(f);
    tf->setText(text);
    tf->setWidth(w);
    double h = std::ceil(tf->textHeight() + 2);
    tf->setHeight(h);
    // Centres the text in the caption strip: a field 18 high in the 26 strip starts 4 below y.
    tf->setPosition(x, y + (kCaptionH - h) / 2);
    r.drawTree(cr, *tf, eng::Matrix{});
}
}  // namespace

// A clip that cannot be staged keeps its cell, captioned "not shown", and still counts in the
// answer. A 0 means either that nothing matched or that the file could not be written; the reason
// tells which.
int writeSheet(const eng::ClipLibrary& lib, const SheetOptions& o, const std::string& path, std::ostream& report,
               std::string& why) {
    std::vector<std::string> names = matchingClips(lib, o.pattern);
    if (names.empty()) {
        why = "no clip matches " + o.pattern;
        return 0;
    }
    SheetSize size = sheetSize(int(names.size()), o.columns);
    cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size.width, size.height);
    cairo_t* cr = cairo_create(sheet);
    // Its own 1 × 1 picture is not used; it is here to draw captions into the sheet's context.
    eng::CairoRenderer text(1, 1);
    cairo_set_source_rgb(cr, 0.118, 0.125, 0.137);
    cairo_paint(cr);
    for (size_t i = 0; i < names.size(); ++i) {
        int col = int(i) % size.columns, row = int(i) / size.columns;
        double x = kGap + col * (kThumbW + kGap), y = kGap + row * (kThumbH + kCaptionH + kGap);
        // Each clip gets a fresh stage, dropped at the end of its turn, so only one is held at a
        // time.
        Staged st;
        std::string err;
        std::string info;
        if (stage(lib, names[i], {}, o.lang, st, err)) {
            auto named = survey(lib, names[i], *st.object);
            int blocked = 0;
            // Adds 1 for each blocked or off-stage object. Hidden, empty and tap-through ones are
            // not counted.
            for (auto& n : named) blocked += n.reach == Named::Reach::Blocked || n.reach == Named::Reach::OffStage;
            report << names[i] << ": frame " << st.frame << ", " << named.size() << " named, "
                   << (blocked ? std::to_string(blocked) + " not reached by a tap" : std::string("all reached"))
                   << '\n';
            eng::HeadlessRenderer r(kThumbW, kThumbH);
            eng::DisplayObjectPtr overlay;
            if (o.outlines) {
                // A thumbnail is a quarter as wide as the 1200 picture that scale 1 suits, so
                // lines and labels are drawn larger to stay visible.
                overlay = makeOverlay(named, 2.2);
                st.driver->stage().addChild(overlay);
            }
            r.render(st.driver->stage());
            if (overlay) st.driver->stage().removeChild(overlay.get());
            // Cairo keeps its own reference to the source surface, so it stays valid after the
            // renderer goes. Outside that surface the source is transparent, so painting changes
            // only this cell.
            cairo_set_source_surface(cr, r.surface(), x, y);
            cairo_paint(cr);
            info = "frame " + std::to_string(st.frame);
            if (blocked) info += " \u00b7 " + std::to_string(blocked) + " blocked";
        } else {
            report << names[i] << ": " << err << '\n';
            info = "not shown";
        }
        cairo_set_source_rgba(cr, 1, 1, 1, 0.12);
        cairo_set_line_width(cr, 1);
        // The half-pixel shift puts the 1 wide stroke on whole pixels just outside the thumbnail:
        // for x = 14 the left line covers 13 to 14.
        cairo_rectangle(cr, x - 0.5, y - 0.5, kThumbW + 1, kThumbH + 1);
        cairo_stroke(cr);
        caption(text, cr, names[i], x + 2, y + kThumbH, kThumbW * 0.66, 14, true, 0xece6d6, false);
        caption(text, cr, info, x + kThumbW * 0.5, y + kThumbH, kThumbW * 0.5 - 2, 11, false, 0x9c978c, true);
    }
    // Drawing is finished before the sheet is written; the surface has its own reference and lives
    // on until it is destroyed below, whether or not writing worked.
    cairo_destroy(cr);
    bool ok = eng::writePng(sheet, path);
    cairo_surface_destroy(sheet);
    if (!ok) {
        why = "cannot write " + path;
        return 0;
    }
    return int(names.size());
}

}  // namespace preview
