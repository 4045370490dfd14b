// A lazy library (the game's) builds a definition when it is first asked for: it builds what
// an eager one builds, reports each problem when the definition is first asked for (an eager
// one at load), builds a placed symbol through the clip that places it, refuses a cycle and
// reports a broken art file once.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>

#include "ContentTestSupport.h"
#include "engine/content/ClipLibrary.h"
#include "engine/display/SimpleButton.h"
#include "engine/display/TextField.h"

using namespace eng;
using contenttest::fixtures;
using contenttest::TraceCatcher;

namespace {

void state(std::ostream& o, const ChildState& s) {
    o << s.x << "," << s.y << " " << s.scaleX << "x" << s.scaleY << " r" << s.rotation << " a" << s.alpha
      << (s.visible ? "" : " hidden") << " f" << s.frame;
}

void timeline(std::ostream& o, const Timeline& t) {
    o << "timeline " << t.name << " frames " << t.totalFrames << "\n";
    for (auto& [l, f] : t.labels) o << "  label " << l << "@" << f << "\n";
    for (size_t f = 0; f < t.actions.size(); ++f)
        for (auto& a : t.actions[f]) o << "  action@" << f + 1 << " " << int(a.kind) << " " << a.event << "\n";
    for (auto& c : t.children) {
        o << "  child " << c.name << " ";
        state(o, c.initial);
        o << "\n";
        for (auto& k : c.track) {
            o << "    key " << k.frame << " ";
            state(o, k.state);
            o << (k.tween ? " tween " + k.easing : std::string()) << "\n";
        }
    }
}

// Everything an instance shows and does, as text: its tree, each object's placement, bounds
// and kind-specific content, and the timeline of each clip.
void dump(std::ostream& o, const DisplayObject& d, int depth = 0) {
    std::string pad(size_t(depth) * 2, ' ');
    Rect b = d.getBounds(&d);
    o << pad << int(d.kind()) << " \"" << d.name() << "\" " << d.className() << " " << d.x() << "," << d.y() << " "
      << d.scaleX() << "x" << d.scaleY() << " r" << d.rotation() << " a" << d.alpha() << (d.visible() ? "" : " hidden")
      << (d.mouseEnabled() ? "" : " untappable") << " box " << b.x << "," << b.y << "," << b.width << "," << b.height
      << "\n";
    if (auto* art = dynamic_cast<const ArtObject*>(&d)) {
        auto& s = art->source();
        if (s)
            o << pad << "  art " << s->key << " " << s->width << "x" << s->height << " @" << s->origin.x << ","
              << s->origin.y << " svg " << s->svg.size() << ":" << std::hash<std::string>{}(s->svg)
              << (art->hitShape() ? " hit" : "") << "\n";
    }
    if (auto* t = dynamic_cast<const TextField*>(&d)) {
        auto& f = t->defaultTextFormat();
        o << pad << "  text \"" << t->text() << "\" html \"" << t->htmlText() << "\" " << f.font << " " << f.size << " "
          << f.color << " " << f.bold << f.italic << f.underline << int(f.align) << " " << f.leading << "\n";
    }
    if (auto* btn = dynamic_cast<const SimpleButton*>(&d)) {
        const char* names[] = {"up", "over", "down", "hit"};
        const DisplayObjectPtr* states[] = {&btn->upState(), &btn->overState(), &btn->downState(), &btn->hitTestState()};
        for (int i = 0; i < 4; ++i) {
            o << pad << "  " << names[i] << (*states[i] ? "" : " none") << "\n";
            if (*states[i]) dump(o, **states[i], depth + 2);
        }
    }
    if (auto* clip = dynamic_cast<const MovieClip*>(&d)) {
        o << pad << "  frame " << clip->currentFrame() << (clip->isPlaying() ? " playing" : "") << "\n";
        std::ostringstream t;
        timeline(t, clip->timeline());
        o << t.str();
    }
    if (auto* c = d.asContainer()) {
        o << pad << (c->mouseChildren() ? "" : "  children untappable\n");
        for (auto& child : c->children()) dump(o, *child, depth + 1);
    }
}

std::string describe(const ClipLibrary& lib, const std::string& name) {
    std::ostringstream o;
    const SymbolDef* def = lib.definition(name);
    if (!def) return "(none)";
    o << "def " << def->name << " " << int(def->kind) << " " << def->file << ":" << def->line << " art " << def->art
      << " layout " << def->layout << "\n";
    for (auto& c : def->children)
        o << "  declares " << c.name << " " << int(c.kind) << " " << c.symbol << " "
          << (c.def ? c.def->name + " " + c.def->file + ":" + std::to_string(c.def->line) : std::string("-")) << "\n";
    DisplayObjectPtr made = lib.create(name);
    dump(o, *made);
    // And at its last frame, every child where its keys put it there.
    if (auto clip = std::dynamic_pointer_cast<MovieClip>(made); clip && clip->totalFrames() > 1) {
        clip->gotoAndStop(clip->totalFrames());
        o << "at the last frame\n";
        dump(o, *clip);
    }
    return o.str();
}

std::vector<std::string> problemLines(const ClipLibrary& lib) {
    std::vector<std::string> out;
    for (auto& p : lib.problems()) out.push_back(p.where() + ": " + p.message);
    std::sort(out.begin(), out.end());
    return out;
}

bool reported(const ClipLibrary& lib, std::string_view where, std::string_view says) {
    for (auto& p : lib.problems())
        if (p.where() == where && p.message.find(says) != std::string::npos) return true;
    return false;
}

TEST(LazyLibrary, TheSharedLibraryIsLazyAndLoadingBuildsNothing) {
    EXPECT_EQ(ClipLibrary::shared().buildMode(), BuildMode::Lazy);
    ClipLibrary eager, lazy(BuildMode::Lazy);
    ASSERT_TRUE(eager.loadDirectory(ClipLibrary::contentDirectory()));
    ASSERT_TRUE(lazy.loadDirectory(ClipLibrary::contentDirectory()));
    EXPECT_EQ(lazy.buildMode(), BuildMode::Lazy);
    // has() and names() answer from the list: nothing is built, no art is read.
    EXPECT_EQ(lazy.names(), eager.names());
    EXPECT_GT(lazy.names().size(), 150u);
    for (auto& n : eager.names()) EXPECT_TRUE(lazy.has(n)) << n;
    EXPECT_FALSE(lazy.has("NoSuchClip"));
    EXPECT_TRUE(lazy.artPaths().empty());
    EXPECT_GT(eager.artPaths().size(), 100u);
    // The first room asked for reads its art, and only what it places.
    lazy.createClip("AssetHouse01");
    auto read = lazy.artPaths();
    EXPECT_FALSE(read.empty());
    EXPECT_LT(read.size(), 10u);
    EXPECT_TRUE(std::find(read.begin(), read.end(), "house01/room.svg") != read.end());
}

// Every name of the game's content, built lazily in the reverse order (so that symbols are
// built through their users at other times than in the eager build), makes the same thing.
TEST(LazyLibrary, BuildsWhatTheEagerLibraryBuildsForEveryName) {
    ClipLibrary eager, lazy(BuildMode::Lazy);
    ASSERT_TRUE(eager.loadDirectory(ClipLibrary::contentDirectory()));
    ASSERT_TRUE(lazy.loadDirectory(ClipLibrary::contentDirectory()));
    std::vector<std::string> names = lazy.names();
    std::reverse(names.begin(), names.end());
    for (auto& n : names) EXPECT_EQ(describe(lazy, n), describe(eager, n)) << n;
    EXPECT_EQ(lazy.names(), eager.names());
    EXPECT_EQ(problemLines(lazy), problemLines(eager));
    EXPECT_EQ(lazy.artPaths(), eager.artPaths());
    EXPECT_TRUE(lazy.buildEverything()) << "nothing was left to build";
}

// The broken fixture, lazily: loading reports what the index sees (a file that is not XML, a
// name defined twice); the rest comes, where it is, when the definition is first asked for,
// once; in full the problems are the eager library's.
TEST(LazyLibrary, ABrokenDefinitionIsReportedWhenFirstAskedForAndAnEagerOneAtLoad) {
    ClipLibrary eager;
    EXPECT_FALSE(eager.loadDirectory(fixtures() / "broken"));
    EXPECT_TRUE(reported(eager, "clips/Mixed.xml:3", "no symbol named \"NoSuchSymbol\""));
    EXPECT_TRUE(reported(eager, "clips/Mixed.xml:11", "contains itself"));

    TraceCatcher traces;
    ClipLibrary lazy(BuildMode::Lazy);
    EXPECT_FALSE(lazy.loadDirectory(fixtures() / "broken"));
    EXPECT_TRUE(reported(lazy, "clips/Truncated.xml:5", "not well-formed XML"));
    EXPECT_TRUE(reported(lazy, "clips/Mixed.xml:12", "\"Good\" is defined more than once"));
    EXPECT_EQ(lazy.problems().size(), 2u);
    EXPECT_TRUE(lazy.has("Mixed"));
    EXPECT_FALSE(reported(lazy, "clips/Mixed.xml:3", "no symbol named"));
    EXPECT_FALSE(traces.saw("clips/Mixed.xml:3"));

    auto mixed = lazy.createClip("Mixed");
    for (const char* n : {"ghost", "cut", "nosize", "missing", "typo", "odd", "fine"})
        EXPECT_TRUE(mixed->getChildByName(n)) << n;
    struct Case {
        const char* where;
        const char* says;
    } cases[] = {
        {"clips/Mixed.xml:3", "no symbol named \"NoSuchSymbol\""},
        {"clips/Mixed.xml:4", "art \"cut-off.svg\" cannot be used: not well-formed"},
        {"clips/Mixed.xml:5", "art \"sizeless.svg\" cannot be used: no usable width and height"},
        {"clips/Mixed.xml:6", "art \"not-there.svg\" not found"},
        {"clips/Mixed.xml:7", "has no attribute \"rotaton\""},
        {"clips/Mixed.xml:8", "kind=\"widget\""},
    };
    for (auto& c : cases) {
        EXPECT_TRUE(reported(lazy, c.where, c.says)) << c.where << ": " << c.says;
        EXPECT_TRUE(traces.saw(c.where, c.says)) << "traced: " << c.where;
    }
    EXPECT_EQ(lazy.problems().size(), 2u + std::size(cases));
    EXPECT_FALSE(reported(lazy, "clips/Mixed.xml:11", "contains itself")) << "Loop is not asked for yet";

    // Asked for again, nothing is reported again.
    size_t before = lazy.problems().size();
    lazy.createClip("Mixed");
    lazy.definition("Mixed");
    EXPECT_EQ(lazy.problems().size(), before);

    EXPECT_FALSE(lazy.buildEverything());
    EXPECT_EQ(problemLines(lazy), problemLines(eager));
    EXPECT_EQ(lazy.names(), eager.names());
}

TEST(LazyLibrary, ALoadThatFindsNothingWrongCanStillHoldADefinitionThatIsBroken) {
    const char* xml = "<library>\n"
                      "  <clip name=\"Fine\"><stop frame=\"1\"/></clip>\n"
                      "  <clip name=\"Bad\">\n"
                      "    <child name=\"x\" symbol=\"Nowhere\"/>\n"
                      "  </clip>\n"
                      "</library>\n";
    ClipLibrary eager;
    EXPECT_FALSE(eager.loadText(xml, "clips/T.xml", fixtures() / "basic"));
    ASSERT_EQ(eager.problems().size(), 1u);
    EXPECT_EQ(eager.problems()[0].where(), "clips/T.xml:4");

    TraceCatcher traces;
    ClipLibrary lazy(BuildMode::Lazy);
    EXPECT_TRUE(lazy.loadText(xml, "clips/T.xml", fixtures() / "basic"));
    EXPECT_TRUE(lazy.problems().empty());
    lazy.createClip("Fine");
    EXPECT_TRUE(lazy.problems().empty()) << "only what is asked for is built";
    auto bad = lazy.createClip("Bad");
    ASSERT_EQ(lazy.problems().size(), 1u);
    EXPECT_EQ(lazy.problems()[0].where(), "clips/T.xml:4");
    EXPECT_NE(lazy.problems()[0].message.find("no symbol named \"Nowhere\""), std::string::npos);
    EXPECT_TRUE(traces.saw("clips/T.xml:4", "no symbol named \"Nowhere\""));
    EXPECT_TRUE(bad->getChildByName("x")) << "the broken child stands in empty";
}

// A name placed by another clip is built through it: built once, when its user is, its
// problems reported where it is declared; asking for it afterwards answers that same build.
TEST(LazyLibrary, ANamePlacedByAnotherClipIsBuiltThroughIt) {
    TraceCatcher traces;
    ClipLibrary lazy(BuildMode::Lazy);
    ASSERT_TRUE(lazy.loadText("<clip name=\"User\">\n  <child name=\"it\" symbol=\"Placed\"/>\n</clip>\n", "clips/User.xml",
                              fixtures() / "basic"));
    ASSERT_TRUE(lazy.loadText("<library>\n  <clip name=\"Placed\" art=\"box.svg\" rotaton=\"1\"/>\n"
                              "  <clip name=\"Other\" art=\"tall.svg\"/>\n</library>\n",
                              "clips/Placed.xml", fixtures() / "basic"));
    EXPECT_TRUE(lazy.artPaths().empty());
    auto user = lazy.createClip("User");
    ASSERT_EQ(lazy.problems().size(), 1u);
    EXPECT_EQ(lazy.problems()[0].where(), "clips/Placed.xml:2");
    EXPECT_EQ(lazy.artPaths(), std::vector<std::string>{"box.svg"}) << "Other, beside it, waits";
    auto userDef = lazy.definitionPtr("User");
    ASSERT_TRUE(userDef);
    ASSERT_EQ(userDef->children.size(), 1u);
    EXPECT_EQ(userDef->children[0].symbol, "Placed");
    EXPECT_EQ(userDef->children[0].def, lazy.definitionPtr("Placed")) << "built once, through its user";
    auto placed = lazy.createClip("Placed");
    EXPECT_EQ(lazy.problems().size(), 1u);
    EXPECT_EQ(placed->className(), "Placed");
    EXPECT_EQ(user->getChildByName("it")->className(), "Placed");
    EXPECT_EQ(placed->getBounds(placed.get()), user->getChildByName("it")->getBounds(user->getChildByName("it")));
}

// A cycle between symbols, first asked for at either end, is refused once, without a hang;
// both ends are still made, with an empty stand-in where the cycle closes.
TEST(LazyLibrary, ACycleBetweenSymbolsIsRefusedWithoutAHang) {
    const char* xml = "<library>\n"
                      "  <clip name=\"A\"><child name=\"b\" symbol=\"B\"/></clip>\n"
                      "  <clip name=\"B\"><child name=\"c\" symbol=\"C\"/></clip>\n"
                      "  <clip name=\"C\"><child name=\"a\" symbol=\"A\"/></clip>\n"
                      "  <clip name=\"Self\"><child name=\"me\" symbol=\"Self\"/></clip>\n"
                      "</library>\n";
    struct Start {
        const char* name;
        const char* child;
    } starts[] = {{"A", "b"}, {"B", "c"}, {"C", "a"}};
    for (auto& first : starts) {
        SCOPED_TRACE(first.name);
        ClipLibrary lazy(BuildMode::Lazy);
        ASSERT_TRUE(lazy.loadText(xml, "clips/Cycle.xml", fixtures() / "basic"));
        auto clip = lazy.createClip(first.name);
        ASSERT_TRUE(clip);
        ASSERT_EQ(lazy.problems().size(), 1u);
        EXPECT_NE(lazy.problems()[0].message.find("contains itself"), std::string::npos) << lazy.problems()[0].message;
        EXPECT_TRUE(clip->getChildByName(first.child));
        for (const char* n : {"A", "B", "C"}) EXPECT_TRUE(lazy.createClip(n)) << n;
        EXPECT_EQ(lazy.problems().size(), 1u) << "refused once";
        auto self = lazy.createClip("Self");
        EXPECT_TRUE(self->getChildByName("me"));
        EXPECT_EQ(lazy.problems().size(), 2u);
        EXPECT_NE(lazy.problems()[1].message.find("symbol \"Self\" contains itself"), std::string::npos);
        EXPECT_EQ(lazy.problems()[1].where(), "clips/Cycle.xml:5");
    }
}

// An art file that cannot be parsed is reported once, by the first definition that needs it,
// however many are built later, in either mode; the others that place it stand in empty.
TEST(LazyLibrary, AnArtFileThatFailsToParseIsReportedOnce) {
    auto broken = fixtures() / "broken";
    const char* one = "<clip name=\"One\"><child name=\"p\" art=\"cut-off.svg\"/></clip>\n";
    const char* two = "<library>\n  <clip name=\"Two\" art=\"cut-off.svg\"/>\n"
                      "  <clip name=\"Three\"><child name=\"q\" art=\"cut-off.svg\" x=\"4\"/></clip>\n</library>\n";
    for (BuildMode mode : {BuildMode::Eager, BuildMode::Lazy}) {
        SCOPED_TRACE(mode == BuildMode::Lazy ? "lazy" : "eager");
        TraceCatcher traces;
        ClipLibrary lib(mode);
        lib.loadText(one, "clips/One.xml", broken);
        lib.loadText(two, "clips/Two.xml", broken);
        for (const char* n : {"Three", "One", "Two", "Three"}) lib.createClip(n);
        lib.buildEverything();
        ASSERT_EQ(lib.problems().size(), 1u) << ::testing::PrintToString(problemLines(lib));
        EXPECT_NE(lib.problems()[0].message.find("art \"cut-off.svg\" cannot be used: not well-formed"), std::string::npos);
        int said = 0;
        for (auto& l : traces.lines) said += l.find("cut-off.svg") != std::string::npos;
        EXPECT_EQ(said, 1);
        EXPECT_EQ(lib.createClip("Three")->getChildByName("q")->x(), 4);
    }
}

// Each clip file reads its art from the folder it came from, even when it is built after a
// load from another folder.
TEST(LazyLibrary, ADefinitionBuiltLaterReadsItsArtWhereItsFileCameFrom) {
    ClipLibrary lazy(BuildMode::Lazy);
    ASSERT_TRUE(lazy.loadText("<clip name=\"FromBasic\" art=\"box.svg\"/>", "clips/A.xml", fixtures() / "basic"));
    ASSERT_TRUE(lazy.loadDirectory(fixtures() / "elements"));
    auto clip = lazy.createClip("FromBasic");
    EXPECT_TRUE(lazy.problems().empty()) << lazy.problems().front().where() << ": " << lazy.problems().front().message;
    EXPECT_EQ(clip->getBounds(clip.get()), (Rect{0, 0, 40, 20}));
}

TEST(LazyLibrary, AnUnknownNameAnswersAnEmptyClipAndTracesOnce) {
    ClipLibrary lazy(BuildMode::Lazy);
    ASSERT_TRUE(lazy.loadDirectory(fixtures() / "basic"));
    TraceCatcher traces;
    auto c = lazy.createClip("NoSuchClip");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->numChildren(), 0);
    EXPECT_TRUE(lazy.create("NoSuchClip"));
    EXPECT_EQ(lazy.definition("NoSuchClip"), nullptr);
    ASSERT_EQ(traces.lines.size(), 2u) << "one line for each clip made";
    EXPECT_TRUE(traces.saw("no clip named \"NoSuchClip\""));
    EXPECT_TRUE(lazy.problems().empty());
    EXPECT_TRUE(lazy.artPaths().empty()) << "nothing was built for it";
}

// A name whose definition cannot be built is known until it is asked for, and then no more;
// a later file defining it again is refused in both modes alike. (A top-level definition fails
// as a whole only at the end of a chain of symbols nested deeper than a build may go.)
TEST(LazyLibrary, ANameThatCannotBeBuiltIsForgottenOnceTriedAndStaysTaken) {
    std::string xml = "<library>\n";
    auto name = [](int i) { return std::string("C") + (i < 10 ? "0" : "") + std::to_string(i); };
    for (int i = 0; i < 70; ++i) xml += "<clip name=\"" + name(i) + "\"><child name=\"next\" symbol=\"" + name(i + 1) + "\"/></clip>\n";
    xml += "<clip name=\"" + name(70) + "\"/>\n</library>\n";
    for (BuildMode mode : {BuildMode::Eager, BuildMode::Lazy}) {
        SCOPED_TRACE(mode == BuildMode::Lazy ? "lazy" : "eager");
        ClipLibrary lib(mode);
        lib.loadText(xml, "clips/Chain.xml", fixtures() / "basic");
        EXPECT_EQ(lib.has("C64"), mode == BuildMode::Lazy);
        EXPECT_EQ(lib.names().size(), mode == BuildMode::Lazy ? 71u : 70u);
        EXPECT_TRUE(lib.createClip("C00"));
        EXPECT_TRUE(reported(lib, "clips/Chain.xml:66", "nested deeper than 64"));
        EXPECT_FALSE(lib.has("C64"));
        EXPECT_TRUE(lib.has("C63"));
        EXPECT_EQ(lib.names().size(), 70u);
        EXPECT_FALSE(lib.loadText("<clip name=\"C64\"/>", "clips/Again.xml", fixtures() / "basic"));
        EXPECT_TRUE(reported(lib, "clips/Again.xml:1", "\"C64\" is defined more than once"));
        EXPECT_FALSE(lib.has("C64"));
    }
}

}  // namespace
