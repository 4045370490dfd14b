/*
 * Carries out the work of the display tree: property changes, transforms and bounds, hit tests,
 * event dispatch and the moving of children between containers. Visible changes go through
 * invalidate(), which counts a revision and marks the stage dirty. Bounds and hit tests rest on
 * the local matrices multiplied up the parent chain. When a child is added, its links are set
 * before added-to-stage goes out; when it is removed, removed-from-stage goes out before the links
 * are cut. Enter-frame listeners share one list per thread, where a destroyed object leaves a null
 * entry until the next clean-up.
 */
#include "engine/display/DisplayObject.h"

#include <algorithm>

#include "engine/display/Stage.h"

namespace eng {

namespace {
// Objects with enter-frame listeners, in the order they started listening.
std::vector<DisplayObject*>& enterFrameRegistry() {
    // The list holds plain pointers and belongs to one thread. The destructor clears its entry in
    // the list of the thread it runs on, so an object must be destroyed on the thread where it
    // began listening.
    static thread_local std::vector<DisplayObject*> r;
    return r;
}

// The subtree of an object in display order (pre-order), as owning pointers so that a
// listener removing or releasing objects cannot break the walk.
void collect(const DisplayObjectPtr& o, std::vector<DisplayObjectPtr>& out) {
    out.push_back(o);
    if (auto c = o->asContainer())
        for (auto& ch : c->children()) collect(ch, out);
}

// The link is set before the notice, so stageChangedInternal() already sees the new stage. An
// object already on that stage gets no notice, but its children are still visited.
void setStageRecursive(DisplayObject* o, Stage* s) {
    if (o->stage() != s) {
        o->setStageInternal(s);
        o->stageChangedInternal();
    }
    if (auto c = o->asContainer())
        for (auto& ch : c->children()) setStageRecursive(ch.get(), s);
}

// Keeps an object alive for a call when it is owned by a shared pointer.
DisplayObjectPtr keepAlive(DisplayObject* o) {
    // For an object no shared pointer owns, lock() gives null, where shared_from_this() would
    // throw.
    return o ? o->weak_from_this().lock() : nullptr;
}
}  // namespace

std::vector<DisplayObject*> enterFrameListeners() {
    auto& r = enterFrameRegistry();
    r.erase(std::remove(r.begin(), r.end(), nullptr), r.end());
    // The caller gets a copy, which is not updated when one of the objects dies later.
    return r;
}

void forEachEnterFrameListener(const std::function<void(DisplayObject&)>& fn) {
    auto& r = enterFrameRegistry();
    r.erase(std::remove(r.begin(), r.end(), nullptr), r.end());
    // By index: a destroyed object's entry turns null where it stands, new ones go at the end.
    const size_t n = r.size();
    for (size_t i = 0; i < n; ++i)
        if (DisplayObject* o = r[i]) fn(*o);
}

bool anyEnterFrameListener(const Stage& stage) {
    // An entry stays in the list after its listener is removed, so the object is asked whether it
    // still listens.
    for (DisplayObject* o : enterFrameRegistry())
        if (o && o->stage() == &stage && o->hasEventListener(events::ENTER_FRAME)) return true;
    return false;
}

DisplayObject::DisplayObject() = default;

DisplayObject::~DisplayObject() {
    if (enterFrameRegistered_) {
        auto& r = enterFrameRegistry();
        // Nulling the entry instead of erasing it keeps the indices steady for a walk in progress.
        std::replace(r.begin(), r.end(), static_cast<DisplayObject*>(this), static_cast<DisplayObject*>(nullptr));
    }
    // Members are destroyed after this body, so the mask is still held here and its count can be
    // lowered.
    if (mask_) --mask_->maskUsers_;
}

void DisplayObject::listenerAdded(std::string_view type) {
    // The flag is never reset, so an object has one entry however often it adds listeners, and it
    // keeps its first place in the order.
    if (type == events::ENTER_FRAME && !enterFrameRegistered_) {
        enterFrameRegistered_ = true;
        enterFrameRegistry().push_back(this);
    }
}

void DisplayObject::invalidate() {
    // The revision grows off the stage too, where there is nothing to mark dirty.
    ++revision_;
    if (stage_) stage_->markDirty();
}

// The ownership bit is set before the comparison: calling setX(0) on an object already at 0
// changes nothing visible, yet stops the timeline from moving it.
#define DH_SETTER(fn, field, bit)      \
    void DisplayObject::fn(double v) { \
        codeOwned_ |= bit;             \
        if (field == v) return;        \
        field = v;                     \
        invalidate();                  \
    }
DH_SETTER(setX, x_, kPropX)
DH_SETTER(setY, y_, kPropY)
DH_SETTER(setScaleX, scaleX_, kPropScaleX)
DH_SETTER(setScaleY, scaleY_, kPropScaleY)
DH_SETTER(setRotation, rotation_, kPropRotation)
DH_SETTER(setAlpha, alpha_, kPropAlpha)
#undef DH_SETTER

void DisplayObject::setVisible(bool v) {
    codeOwned_ |= kPropVisible;
    if (visible_ == v) return;
    visible_ = v;
    invalidate();
}

// Writes a value without claiming it for code, and leaves alone what code has claimed. It takes
// one bit at a time: a combination of bits, or kPropFrame, matches no case and does nothing.
// Visibility arrives as a number, where anything but 0 means shown.
void DisplayObject::timelineSet(uint32_t bit, double v) {
    if (codeOwned_ & bit) return;
    double* field = nullptr;
    switch (bit) {
        case kPropX: field = &x_; break;
        case kPropY: field = &y_; break;
        case kPropScaleX: field = &scaleX_; break;
        case kPropScaleY: field = &scaleY_; break;
        case kPropRotation: field = &rotation_; break;
        case kPropAlpha: field = &alpha_; break;
        case kPropVisible:
            if (visible_ != (v != 0)) {
                visible_ = v != 0;
                invalidate();
            }
            return;
        default: return;
    }
    if (*field != v) {
        *field = v;
        invalidate();
    }
}

void DisplayObject::setCacheAsBitmap(bool v) {
    if (cacheAsBitmap_ == v) return;
    cacheAsBitmap_ = v;
    invalidate();
}

void DisplayObject::setMask(std::shared_ptr<DisplayObject> m) {
    // Counting users lets one mask serve several objects: it stays out of bounds and hit tests
    // until the last of them lets go. Setting the same mask again lowers and raises the count,
    // which ends where it was.
    if (mask_) --mask_->maskUsers_;
    mask_ = std::move(m);
    if (mask_) ++mask_->maskUsers_;
    invalidate();
}

// Without a parent the target is null, meaning global space, which for such an object is its own
// matrix applied.
double DisplayObject::width() const { return getBounds(parent_).width; }
double DisplayObject::height() const { return getBounds(parent_).height; }

void DisplayObject::setWidth(double w) {
    // Measured in the object's own space, before its scale, so repeated calls do not compound.
    // With content 50 wide, a width of 100 gives a scale of 2, or -2 if the object was mirrored.
    // Rotation is not considered, so width() may read back differently on a turned object.
    Rect own = getBounds(this);
    if (own.width <= 0) return;
    setScaleX(w / own.width * (scaleX_ < 0 ? -1 : 1));
}

void DisplayObject::setHeight(double h) {
    Rect own = getBounds(this);
    // Empty content cannot be stretched to a size; the scale stays as it is and is not claimed for
    // code.
    if (own.height <= 0) return;
    setScaleY(h / own.height * (scaleY_ < 0 ? -1 : 1));
}

DisplayObject* DisplayObject::root() const {
    const DisplayObject* o = this;
    while (o->parent_) o = o->parent_;
    return const_cast<DisplayObject*>(o);
}

Matrix DisplayObject::localMatrix() const { return Matrix::fromTransform(x_, y_, scaleX_, scaleY_, rotation_); }

Matrix DisplayObject::globalMatrix() const {
    Matrix m = localMatrix();
    // Ancestors multiply from the left, so a point passes through the object's own matrix first.
    // With the object at x 10 in a parent at x 100 scaled by 2, a local x of 5 becomes 15, then
    // 130.
    for (const DisplayObject* p = parent_; p; p = p->parent_) m = p->localMatrix() * m;
    return m;
}

Point DisplayObject::localToGlobal(Point p) const { return globalMatrix().apply(p); }
Point DisplayObject::globalToLocal(Point p) const { return globalMatrix().inverted().apply(p); }

Rect DisplayObject::getBounds(const DisplayObject* targetSpace) const {
    // Own space bounds first, then into the target space.
    Rect own = contentBounds();
    if (auto c = asContainer()) {
        for (auto& ch : c->children()) {
            // A mask only clips, so it must not enlarge the box. Hidden children do count.
            if (ch->isMask()) continue;
            // The child is measured in its own space and then mapped by its own matrix alone.
            // Boxes of rotated children are boxed again at each level, so the result can be larger
            // than the drawing.
            own = own.united(ch->localMatrix().mapRect(ch->getBounds(ch.get())));
        }
    }
    if (targetSpace == this) return own;
    Matrix toTarget = globalMatrix();
    // Goes up to global space, then down into the target through its inverse, so the two objects
    // need not be related except by a common root.
    if (targetSpace) toTarget = targetSpace->globalMatrix().inverted() * toTarget;
    return toTarget.mapRect(own);
}

bool DisplayObject::maskAllows(Point global) const {
    if (!mask_) return true;
    return mask_->getBounds(nullptr).contains(global);
}

bool DisplayObject::maskAllowsLocalTree(Point inParent) const {
    if (!mask_) return true;
    // The mask's rectangle is on the stage; bring the point there through the parent.
    Point g = parent_ ? parent_->localToGlobal(inParent) : inParent;
    return mask_->getBounds(nullptr).contains(g);
}

bool DisplayObject::hitTestTree(Point inParent) const {
    if (!visible_ || isMask()) return false;
    if (!maskAllowsLocalTree(inParent)) return false;
    Matrix inv = localMatrix().inverted();
    return hitsContent(inv.apply(inParent));
}

HitResult DisplayObject::hitTarget(Point global) {
    if (!visible_ || isMask() || !maskAllows(global)) return {};
    if (!hitsContent(globalToLocal(global))) return {};
    bool takes = interactive() && mouseEnabled_;
    // A hit without a target still counts as a hit: it covers what lies beneath, and the container
    // above decides whether to take the event. This also holds for an interactive object whose
    // mouseEnabled is off.
    return {takes ? this : nullptr, true};
}

bool DisplayObject::hitTestPoint(double gx, double gy, bool shapeFlag) const {
    Point g{gx, gy};
    // The bounds test ignores the object's visibility and mask; the geometric one below respects
    // both.
    if (!shapeFlag) return getBounds(nullptr).contains(g);
    Point inParent = parent_ ? parent_->globalToLocal(g) : g;
    return hitTestTree(inParent);
}

std::string DisplayObject::path() const {
    std::vector<const DisplayObject*> chain;
    // The topmost object is left out, so an object without a parent has an empty path. Unnamed
    // objects appear as "?", as in "bg/?/hook".
    for (const DisplayObject* o = this; o && o->parent_; o = o->parent_) chain.push_back(o);
    std::string out;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!out.empty()) out += '/';
        out += (*it)->name_.empty() ? std::string("?") : (*it)->name_;
    }
    return out;
}

bool DisplayObject::dispatchEvent(Event& e) {
    // An event that already has a target keeps it when it is dispatched again.
    if (!e.target) e.target = this;
    // Held until the end, since a listener may release the last other pointer to this object.
    auto self = keepAlive(this);
    if (!e.bubbles) {
        invokeListeners(e);
        return !e.defaultPrevented();
    }
    // The bubbling path is fixed when the event starts: the target and its ancestors.
    std::vector<DisplayObjectPtr> pathUp;
    // Runs parallel to pathUp, whose entry is null for an object no shared pointer owns. Such an
    // object can still be the target, but as an ancestor it ends the walk.
    std::vector<DisplayObject*> rawUp;
    for (DisplayObject* o = this; o; o = o->parent_) {
        rawUp.push_back(o);
        pathUp.push_back(keepAlive(o));
    }
    auto* pe = dynamic_cast<PointerEvent*>(&e);
    for (size_t i = 0; i < rawUp.size(); ++i) {
        DisplayObject* o = rawUp[i];
        if (i > 0 && !pathUp[i]) break;  // an ancestor not owned by a shared pointer
        if (pe) {
            // Worked out anew at each step, so listeners get the point in the space of the object
            // they are attached to.
            Point l = o->globalToLocal({pe->stageX, pe->stageY});
            pe->localX = l.x, pe->localY = l.y;
        }
        if (!o->invokeListeners(e)) break;
        if (e.propagationStopped()) break;
    }
    // Tells whether the default action may go on; stopping propagation alone does not make it
    // false.
    return !e.defaultPrevented();
}

// ---- containers ----

DisplayObjectContainer::~DisplayObjectContainer() {
    // Children may be held elsewhere and outlive the container, so their links to it and to the
    // stage are cleared. No removed-from-stage event is sent here.
    for (auto& ch : children_) {
        ch->setParentInternal(nullptr);
        setStageRecursive(ch.get(), nullptr);
    }
}

Graphics& DisplayObjectContainer::graphics() {
    if (!graphics_) graphics_ = std::make_unique<Graphics>();
    // The caller receives a writable reference, so the call itself counts as a change. Drawing
    // later through a kept reference does not. Use graphicsIfAny() for reading, which neither
    // creates nor invalidates.
    invalidate();
    return *graphics_;
}

DisplayObject* DisplayObjectContainer::addChild(DisplayObjectPtr child) {
    return addChildAt(std::move(child), numChildren());
}

DisplayObject* DisplayObjectContainer::addChildAt(DisplayObjectPtr child, int index) {
    if (!child || child.get() == this) return nullptr;
    if (auto* asContainer = child->asContainer(); asContainer && asContainer->contains(this))
        return nullptr;  // would make a cycle
    if (child->parent()) {
        // Adding a child again to the same container only moves it, without stage events. The
        // limit is one less than for an insertion, because the child already takes up a place.
        if (child->parent() == this) {
            setChildIndex(child.get(), std::min(index, numChildren() - 1));
            return child.get();
        }
        child->parent()->removeChild(child.get());
    }
    // Clamped only now, because listeners run by the removal above may have changed this list.
    index = std::clamp(index, 0, numChildren());
    children_.insert(children_.begin() + index, child);
    child->setParentInternal(this);
    invalidate();
    if (Stage* s = stage()) {
        // The whole subtree learns its stage before the first event, so a listener on a parent
        // finds its descendants on the stage too.
        setStageRecursive(child.get(), s);
        std::vector<DisplayObjectPtr> sub;
        collect(child, sub);
        for (auto& o : sub) {
            if (o->stage() != s) continue;  // moved away by an earlier listener
            Event e(events::ADDED_TO_STAGE);
            o->dispatchEvent(e);
        }
    }
    return child.get();
}

DisplayObjectPtr DisplayObjectContainer::removeChild(DisplayObject* child) {
    auto it = std::find_if(children_.begin(), children_.end(), [&](auto& c) { return c.get() == child; });
    if (it == children_.end()) return nullptr;
    // Keeps the child alive through its listeners and the erase, and is what the caller receives,
    // even if a listener has already taken the child out.
    DisplayObjectPtr keep = *it;
    if (Stage* s = stage()) {
        // Removed-from-stage reaches the whole subtree while it is still on the stage.
        std::vector<DisplayObjectPtr> sub;
        collect(keep, sub);
        for (auto& o : sub) {
            if (o->stage() != s) continue;
            if (o != keep && !(keep->asContainer() &&
                               static_cast<DisplayObjectContainer*>(keep.get())->contains(o.get())))
                continue;  // taken out of the subtree by an earlier listener
            Event e(events::REMOVED_FROM_STAGE);
            o->dispatchEvent(e);
        }
    }
    // A listener may already have removed or moved it.
    it = std::find_if(children_.begin(), children_.end(), [&](auto& c) { return c.get() == child; });
    if (it != children_.end()) {
        children_.erase(it);
        keep->setParentInternal(nullptr);
        setStageRecursive(keep.get(), nullptr);
        invalidate();
        if (Stage* s = stage()) s->markDirty();
    }
    return keep;
}

DisplayObjectPtr DisplayObjectContainer::removeChildAt(int index) {
    if (index < 0 || index >= numChildren()) return nullptr;
    return removeChild(children_[index].get());
}

// Each turn looks at the list afresh, so children added by a listener during a removal are removed
// as well; the loop ends only once the list is empty.
void DisplayObjectContainer::removeChildren() {
    while (!children_.empty()) removeChild(children_.back().get());
}

DisplayObject* DisplayObjectContainer::getChildAt(int index) const {
    if (index < 0 || index >= numChildren()) return nullptr;
    return children_[index].get();
}

// When names repeat, the first in child order wins, which is the one furthest back.
DisplayObject* DisplayObjectContainer::getChildByName(std::string_view name) const {
    for (auto& c : children_)
        if (c->name() == name) return c.get();
    return nullptr;
}

DisplayObjectPtr DisplayObjectContainer::childPtr(const DisplayObject* child) const {
    for (auto& c : children_)
        if (c.get() == child) return c;
    return nullptr;
}

int DisplayObjectContainer::getChildIndex(const DisplayObject* child) const {
    for (int i = 0; i < numChildren(); ++i)
        if (children_[i].get() == child) return i;
    return -1;
}

void DisplayObjectContainer::setChildIndex(DisplayObject* child, int index) {
    int from = getChildIndex(child);
    if (from < 0) return;
    index = std::clamp(index, 0, numChildren() - 1);
    if (from == index) return;
    auto keep = children_[from];
    children_.erase(children_.begin() + from);
    // The index is the final position, counted after the child is taken out: moving A to 2 in A,
    // B, C leaves B, C, and inserting at 2 gives B, C, A.
    children_.insert(children_.begin() + index, keep);
    invalidate();
    if (Stage* s = stage()) s->orderChanged();
}

bool DisplayObjectContainer::contains(const DisplayObject* o) const {
    for (; o; o = o->parent())
        if (o == this) return true;
    return false;
}

DisplayObject* DisplayObjectContainer::find(std::string_view path) const {
    const DisplayObjectContainer* at = this;
    DisplayObject* found = nullptr;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        // Empty parts are skipped, so "/bg//hook" finds the same as "bg/hook". A path with no
        // names in it answers null.
        if (part.empty()) continue;
        // The previous name led to something that is not a container, yet the path goes on.
        if (!at) return nullptr;
        found = at->getChildByName(part);
        if (!found) return nullptr;
        at = found->asContainer();
    }
    return found;
}

Rect DisplayObjectContainer::contentBounds() const { return graphics_ ? graphics_->bounds() : Rect{}; }

bool DisplayObjectContainer::hitsContent(Point local) const {
    if (graphics_ && graphics_->hits(local)) return true;
    // This container's own space is its children's parent space, so the point is passed on
    // unchanged.
    for (auto it = children_.rbegin(); it != children_.rend(); ++it)
        if ((*it)->hitTestTree(local)) return true;
    return false;
}

bool DisplayObjectContainer::hitTestTree(Point inParent) const {
    if (!visible() || isMask()) return false;
    if (!maskAllowsLocalTree(inParent)) return false;
    return hitsContent(localMatrix().inverted().apply(inParent));
}

HitResult DisplayObjectContainer::hitTarget(Point global) {
    if (!visible() || isMask() || !maskAllows(global)) return {};
    if (!mouseChildren_ && !mouseEnabled()) return {};  // the whole subtree lets pointers through
    bool takes = mouseEnabled();
    // Later children lie on top, so the walk runs backwards and the first hit decides.
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
        HitResult r = (*it)->hitTarget(global);
        if (!r.hit) continue;
        // Only reached with mouseEnabled on, as the check above has left when both flags are off,
        // so this container can take the event.
        if (!mouseChildren_) return {this, true};
        if (r.target) return r;
        // Something without pointer input of its own was hit (a shape, art, or a container
        // that takes none): the event is this container's.
        return {takes ? this : nullptr, true};
    }
    // The container's own drawing lies below its children, so it is tried only after all of them
    // have missed.
    if (graphics_ && graphics_->hits(globalToLocal(global))) return {takes ? this : nullptr, true};
    return {};
}

}  // namespace eng
