// Dispatch, connection lifetimes, bubbling and stage notices.
#include <gtest/gtest.h>

#include "Fixtures.h"
#include "engine/time/Timer.h"

using namespace eng;

namespace {

// Each run of the first listener adds one more late listener, so the second dispatch raises early
// to 2 and adds another. That newest one has to wait as well, which is why late is 1 after two
// dispatches and not 2.
TEST(Events, ListenerAddedDuringDispatchIsNotCalledByIt) {
    Sprite s;
    int late = 0, early = 0;
    Connections c;
    c += s.addEventListener("x", [&](Event&) {
        ++early;
        c += s.addEventListener("x", [&](Event&) { ++late; });
    });
    s.dispatch("x");
    EXPECT_EQ(early, 1);
    EXPECT_EQ(late, 0);
    s.dispatch("x");
    EXPECT_EQ(late, 1);
}

TEST(Events, ListenerRemovedDuringDispatchIsNotCalledAfterwards) {
    Sprite s;
    int second = 0;
    Connection c2;
    // The listener captures c2 by reference because c2 is still empty here and is filled on the
    // next line. This listener has to be registered first: it must run before the second one for
    // the disconnection to matter within the same pass.
    Connection c1 = s.addEventListener("x", [&](Event&) { c2.disconnect(); });
    c2 = s.addEventListener("x", [&](Event&) { ++second; });
    s.dispatch("x");
    EXPECT_EQ(second, 0);
    c1.disconnect();
}

TEST(Events, ListenerMayReleaseTheObjectDispatchingToIt) {
    auto parent = std::make_shared<Sprite>();
    auto s = std::make_shared<Sprite>();
    parent->addChild(s);
    int after = 0;
    Connection c1 = s->addEventListener("x", [&](Event&) {
        // Both strong references go away inside the listener: the parent's here and the local one
        // on the next line. Only the dispatch itself can then keep the sprite alive for the second
        // listener.
        parent->removeChild(s.get());
        s.reset();  // the last owner lets go while its dispatch runs
    });
    Connection c2 = s->addEventListener("x", [&](Event&) { ++after; });
    // The weak pointer has to be taken before the dispatch, since s is null once it returns. It
    // adds no owner, so it can tell whether the sprite was freed.
    std::weak_ptr<Sprite> w = s;
    s->dispatch("x");
    EXPECT_TRUE(w.expired());
    EXPECT_EQ(after, 1);  // the pass goes on; the object was kept until it ended
}

TEST(Events, DestroyingAPlainDispatcherInItsOwnListenerStopsTheLoop) {
    // A unique_ptr owner leaves the dispatch no way to share ownership, unlike the sprite in the
    // test before. The pass therefore has to end when the timer is destroyed, and calls stays at
    // 1. The timer is never started; it serves only as a dispatcher that is not a display object.
    auto t = std::make_unique<Timer>(10);
    int calls = 0;
    Connections keep;
    keep += t->addEventListener("x", [&](Event&) {
        ++calls;
        t.reset();
    });
    keep += t->addEventListener("x", [&](Event&) { ++calls; });
    t->dispatch("x");
    EXPECT_EQ(calls, 1);
}

// Ties a listener to the life of the object it writes to. Members are destroyed in reverse order,
// so conn goes before calls and the listener is cut off while the counter still exists.
struct Owner {
    int calls = 0;
    ScopedConnection conn;
};

TEST(Events, ListenersOfDestroyedOwnersAreNeverCalled) {
    Sprite s;
    auto o = std::make_unique<Owner>();
    Owner* raw = o.get();
    // The listener holds a bare pointer and does nothing to keep the owner alive. Once o is reset,
    // raw must not be read, so the last check asks the sprite about its listeners and leaves the
    // counter alone.
    o->conn = s.addEventListener("x", [raw](Event&) { ++raw->calls; });
    s.dispatch("x");
    EXPECT_EQ(raw->calls, 1);
    o.reset();
    s.dispatch("x");  // would write into freed memory if still connected (ASan)
    EXPECT_FALSE(s.hasEventListener("x"));
}

TEST(Events, ConnectionOutlivingItsDispatcherIsHarmless) {
    Connection c;
    {
        Sprite s;
        c = s.addEventListener("x", [](Event&) {});
        EXPECT_TRUE(c.connected());
    }
    EXPECT_FALSE(c.connected());
    // There is no expectation here: the check is that disconnecting after the sprite is gone
    // returns without touching it.
    c.disconnect();
}

TEST(Events, PointerEventsBubbleFromTheTargetUpItsAncestors) {
    HeadlessDriver d;
    auto outer = fx::box(0, 0, 200, 200, "outer");
    auto inner = fx::box(50, 50, 50, 50, "inner");
    outer->addChild(inner);
    d.stage().addChild(outer);
    std::vector<std::string> seen;
    Connections c;
    // The casts give the braced list a single element type, which the loop needs to deduce it from
    // Sprite and Stage pointers.
    for (DisplayObject* o : {static_cast<DisplayObject*>(inner.get()), static_cast<DisplayObject*>(outer.get()),
                             static_cast<DisplayObject*>(&d.stage())})
        c += o->addEventListener(events::CLICK, [&seen, o, target = inner.get()](Event& e) {
            // Local coordinates are read anew at each step of the walk up. Inner stands at 50,50,
            // so a tap at 60,70 is 10,20 for inner but 60,70 for outer and the stage, while the
            // target stays inner throughout.
            auto& pe = static_cast<PointerEvent&>(e);
            seen.push_back((o->name().empty() ? "stage" : o->name()) + ":" + std::to_string(int(pe.localX)) + "," +
                           std::to_string(int(pe.localY)));
            EXPECT_EQ(e.target, static_cast<EventDispatcher*>(target));
        });
    d.tap(60, 70);
    EXPECT_EQ(seen, (std::vector<std::string>{"inner:10,20", "outer:60,70", "stage:60,70"}));

    // stopPropagation ends the walk up.
    seen.clear();
    c += inner->addEventListener(events::CLICK, [](Event& e) { e.stopPropagation(); });
    d.tap(60, 70);
    // The single entry is inner's own: its recording listener still runs, while outer and the
    // stage no longer hear the click.
    EXPECT_EQ(seen.size(), 1u);
}

// Both boxes count into one variable, so a click wrongly given to either the pressed or the
// released box would show. The second release is two units away from its press but still on a, and
// that counts as a click.
TEST(Events, ClickNeedsPressAndReleaseOnTheSameObject) {
    HeadlessDriver d;
    auto a = fx::box(0, 0, 50, 50, "a");
    auto b = fx::box(100, 0, 50, 50, "b");
    d.stage().addChild(a);
    d.stage().addChild(b);
    int clicks = 0;
    Connections c;
    c += a->addEventListener(events::CLICK, [&](Event&) { ++clicks; });
    c += b->addEventListener(events::CLICK, [&](Event&) { ++clicks; });
    d.press(10, 10);
    d.release(110, 10);
    EXPECT_EQ(clicks, 0);
    d.press(10, 10);
    d.release(12, 12);
    EXPECT_EQ(clicks, 1);
}

TEST(Events, OverAndOutFollowThePointer) {
    HeadlessDriver d;
    auto a = fx::box(0, 0, 50, 50, "a");
    d.stage().addChild(a);
    std::vector<std::string> seen;
    Connections c;
    c += a->addEventListener(events::ROLL_OVER, [&](Event&) { seen.push_back("over"); });
    c += a->addEventListener(events::ROLL_OUT, [&](Event&) { seen.push_back("out"); });
    d.move(10, 10);
    // This move stays inside the box and must add nothing; a second "over" here would break the
    // expected list.
    d.move(20, 20);
    d.move(300, 300);
    EXPECT_EQ(seen, (std::vector<std::string>{"over", "out"}));
}

TEST(Events, StageNoticesReachTheWholeSubtree) {
    HeadlessDriver d;
    auto root = std::make_shared<Sprite>();
    auto child = std::make_shared<Sprite>();
    auto grandchild = std::make_shared<Sprite>();
    // The tree is put together before its root joins the stage, so a single addChild has to notify
    // three levels. The recorded signs are alike for all three objects, so the checks fix how many
    // notices arrive, not which object hears first.
    child->addChild(grandchild);
    root->addChild(child);
    std::vector<std::string> seen;
    Connections c;
    for (auto* o : {root.get(), child.get(), grandchild.get()}) {
        c += o->addEventListener(events::ADDED_TO_STAGE, [&seen](Event&) { seen.push_back("+"); });
        c += o->addEventListener(events::REMOVED_FROM_STAGE, [&seen, o](Event&) {
            EXPECT_TRUE(o->stage());  // still on the stage while it hears of the removal
            seen.push_back("-");
        });
    }
    d.stage().addChild(root);
    EXPECT_EQ(seen, (std::vector<std::string>{"+", "+", "+"}));
    EXPECT_EQ(grandchild->stage(), &d.stage());
    seen.clear();
    d.stage().removeChild(root.get());
    EXPECT_EQ(seen, (std::vector<std::string>{"-", "-", "-"}));
    // The stage pointer is cleared only after the removal notices: the listeners above still see
    // it, and it is null once removeChild returns.
    EXPECT_EQ(grandchild->stage(), nullptr);
}

TEST(Events, RemovingAChildFromItsOwnRemovalNoticeIsSafe) {
    // A screen that empties itself when it leaves the stage.
    HeadlessDriver d;
    auto scene = std::make_shared<Sprite>();
    auto clip = std::make_shared<Sprite>();
    scene->addChild(clip);
    d.stage().addChild(scene);
    int clipRemoved = 0;
    Connections c;
    c += clip->addEventListener(events::REMOVED_FROM_STAGE, [&](Event&) { ++clipRemoved; });
    // The scene changes its child list while the removal is being announced to that subtree. The
    // clip could then be told twice, by the stage's removal and by this one, or be missed
    // altogether; exactly one notice is expected.
    c += scene->addEventListener(events::REMOVED_FROM_STAGE, [&](Event&) { scene->removeChild(clip.get()); });
    d.stage().removeChild(scene.get());
    EXPECT_EQ(clipRemoved, 1);
    EXPECT_EQ(scene->numChildren(), 0);
    EXPECT_EQ(clip->parent(), nullptr);
}

TEST(Events, KeysReportWhetherTheirDefaultWasSuppressed) {
    HeadlessDriver d;
    Connections c;
    bool prevented = false;
    c += d.stage().addEventListener(events::KEY_DOWN, [](Event& e) {
        if (static_cast<KeyEvent&>(e).key == Key::Back) e.preventDefault();
    });
    d.key(Key::Back, [&](bool p) { prevented = p; });
    EXPECT_TRUE(prevented);
    // The flag is still true from the Back key, so it can only become false if the callback runs
    // again for Home and reports that nothing suppressed it.
    d.key(Key::Home, [&](bool p) { prevented = p; });
    EXPECT_FALSE(prevented);
}

TEST(Events, ActivationNoticesArriveOnTheStage) {
    HeadlessDriver d;
    std::vector<std::string> seen;
    Connections c;
    c += d.stage().addEventListener(events::DEACTIVATE, [&](Event&) { seen.push_back("deactivate"); });
    c += d.stage().addEventListener(events::ACTIVATE, [&](Event&) { seen.push_back("activate"); });
    // No frame is run between the two calls or before the check, so the notices have to be
    // delivered without waiting for one.
    d.setActive(false);
    d.setActive(true);
    EXPECT_EQ(seen, (std::vector<std::string>{"deactivate", "activate"}));
}

}  // namespace
