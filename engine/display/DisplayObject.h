#pragma once
// The display tree: objects with a transform, opacity and visibility, containers with ordered
// children, and the rules for events that travel through the tree.
//
// Objects are owned through std::shared_ptr; a parent owns its children, the link back to the
// parent does not own. An object remembers the stage it is on, so stage() is cheap; added- and
// removed-from-stage notices reach every object of a subtree.
//
// Properties set by code belong to the code from then on: the timeline of the parent clip
// stops driving them for that object (see MovieClip).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/display/Geometry.h"
#include "engine/display/Graphics.h"
#include "engine/events/EventDispatcher.h"

namespace eng {

class DisplayObjectContainer;
class Stage;
class DisplayObject;

enum class DisplayKind { Object, Container, Shape, Clip, Button, Text, Art, Stage };

// Bits of the properties a parent's timeline may drive.
enum PropBit : uint32_t {
    kPropX = 1,
    kPropY = 2,
    kPropScaleX = 4,
    kPropScaleY = 8,
    kPropRotation = 16,
    kPropAlpha = 32,
    kPropVisible = 64,
    kPropFrame = 128,
};

// Result of a pointer hit test in a subtree: whether something was hit, and the object that
// takes the event (null when the hit object takes no pointer input of its own).
struct HitResult {
    DisplayObject* target = nullptr;
    bool hit = false;
};

class DisplayObject : public EventDispatcher, public std::enable_shared_from_this<DisplayObject> {
public:
    DisplayObject();
    ~DisplayObject() override;

    virtual DisplayKind kind() const { return DisplayKind::Object; }
    // Whether the object can be the target of pointer events (shapes and art cannot: a tap on
    // them goes to their parent).
    virtual bool interactive() const { return false; }
    // The object as a container, or null (cheaper than a dynamic_cast in tree walks).
    virtual DisplayObjectContainer* asContainer() { return nullptr; }
    virtual const DisplayObjectContainer* asContainer() const { return nullptr; }

    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    // The authored symbol this object is an instance of ("NavigateButton"), empty for objects
    // made by code.
    const std::string& className() const { return className_; }
    void setClassName(std::string n) { className_ = std::move(n); }

    double x() const { return x_; }
    double y() const { return y_; }
    double scaleX() const { return scaleX_; }
    double scaleY() const { return scaleY_; }
    double rotation() const { return rotation_; }
    double alpha() const { return alpha_; }
    bool visible() const { return visible_; }
    void setX(double v);
    void setY(double v);
    void setPosition(double x, double y) { setX(x), setY(y); }
    void setScaleX(double v);
    void setScaleY(double v);
    void setScale(double v) { setScaleX(v), setScaleY(v); }
    void setRotation(double deg);
    void setAlpha(double v);
    void setVisible(bool v);

    // Width and height of the bounds in the parent's space; setting them scales the object
    // (text fields change their box instead).
    virtual double width() const;
    virtual double height() const;
    virtual void setWidth(double w);
    virtual void setHeight(double h);

    bool mouseEnabled() const { return mouseEnabled_; }
    void setMouseEnabled(bool v) { mouseEnabled_ = v; }

    // A rendering hint: the subtree may be drawn once into a bitmap and reused.
    bool cacheAsBitmap() const { return cacheAsBitmap_; }
    void setCacheAsBitmap(bool v);

    // The mask clips drawing and hits to its bounds on the stage (a rectangle).
    const std::shared_ptr<DisplayObject>& mask() const { return mask_; }
    void setMask(std::shared_ptr<DisplayObject> m);
    bool isMask() const { return maskUsers_ > 0; }

    DisplayObjectContainer* parent() const { return parent_; }
    Stage* stage() const { return stage_; }
    DisplayObject* root() const;

    // Transforms.
    Matrix localMatrix() const;
    Matrix globalMatrix() const;  // to stage coordinates
    Point localToGlobal(Point p) const;
    Point globalToLocal(Point p) const;

    // Bounds of the object and its children in the space of targetSpace (the stage when null).
    Rect getBounds(const DisplayObject* targetSpace = nullptr) const;
    // Bounds of the object's own content (not children), in its own space.
    virtual Rect contentBounds() const { return {}; }

    // Geometric test against the object's own content, at a point in its own space.
    virtual bool hitsContent(Point /*local*/) const { return false; }
    // Geometric test of the whole subtree at a point in the parent's space, ignoring
    // mouseEnabled; invisible objects are not hit, masks clip.
    virtual bool hitTestTree(Point inParent) const;
    // Pointer hit test at a stage point (see HitResult).
    virtual HitResult hitTarget(Point global);
    // Whether a stage point lies on the object (by geometry when shapeFlag, else by bounds).
    bool hitTestPoint(double gx, double gy, bool shapeFlag = true) const;

    // Path of instance names from the stage, "bg/hook"-style.
    std::string path() const;

    // Bubbling dispatch: the target's listeners, then every ancestor's for bubbling events.
    bool dispatchEvent(Event& e) override;
    using EventDispatcher::dispatchEvent;

    // Timeline support: which properties code has taken over.
    uint32_t codeOwned() const { return codeOwned_; }
    void takeOver(uint32_t bits) { codeOwned_ |= bits; }
    void timelineSet(uint32_t bit, double v);

    // Marks the stage for redrawing when this object is on it.
    void invalidate();

    // Internal: called by containers.
    void setParentInternal(DisplayObjectContainer* p) { parent_ = p; }
    void setStageInternal(Stage* s) { stage_ = s; }
    // Called after the object came onto a stage or left it.
    virtual void stageChangedInternal() {}
    uint64_t revision() const { return revision_; }

protected:
    void listenerAdded(std::string_view type) override;
    bool maskAllows(Point global) const;
    bool maskAllowsLocalTree(Point inParent) const;

private:
    std::string name_;
    std::string className_;
    double x_ = 0, y_ = 0, scaleX_ = 1, scaleY_ = 1, rotation_ = 0, alpha_ = 1;
    bool visible_ = true;
    bool mouseEnabled_ = true;
    bool cacheAsBitmap_ = false;
    std::shared_ptr<DisplayObject> mask_;
    int maskUsers_ = 0;
    uint32_t codeOwned_ = 0;
    uint64_t revision_ = 0;
    DisplayObjectContainer* parent_ = nullptr;
    Stage* stage_ = nullptr;
    bool enterFrameRegistered_ = false;
};

using DisplayObjectPtr = std::shared_ptr<DisplayObject>;

class DisplayObjectContainer : public DisplayObject {
public:
    DisplayObjectContainer() = default;
    ~DisplayObjectContainer() override;
    DisplayKind kind() const override { return DisplayKind::Container; }
    bool interactive() const override { return true; }
    DisplayObjectContainer* asContainer() override { return this; }
    const DisplayObjectContainer* asContainer() const override { return this; }

    DisplayObject* addChild(DisplayObjectPtr child);
    DisplayObject* addChildAt(DisplayObjectPtr child, int index);
    // Removes the child; answers it (still alive as long as the caller keeps it), or null when
    // it was not a child of this container.
    DisplayObjectPtr removeChild(DisplayObject* child);
    DisplayObjectPtr removeChildAt(int index);
    void removeChildren();

    int numChildren() const { return int(children_.size()); }
    DisplayObject* getChildAt(int index) const;
    DisplayObject* getChildByName(std::string_view name) const;
    DisplayObjectPtr childPtr(const DisplayObject* child) const;
    int getChildIndex(const DisplayObject* child) const;
    void setChildIndex(DisplayObject* child, int index);
    bool contains(const DisplayObject* o) const;  // true for itself and every descendant
    const std::vector<DisplayObjectPtr>& children() const { return children_; }

    // Finds a descendant by a path of instance names ("bg/hook").
    DisplayObject* find(std::string_view path) const;
    template <typename T>
    T* findAs(std::string_view path) const {
        return dynamic_cast<T*>(find(path));
    }

    bool mouseChildren() const { return mouseChildren_; }
    void setMouseChildren(bool v) { mouseChildren_ = v; }

    // Vector drawing of the container itself, below its children.
    Graphics& graphics();
    const Graphics* graphicsIfAny() const { return graphics_.get(); }

    Rect contentBounds() const override;
    bool hitsContent(Point local) const override;
    bool hitTestTree(Point inParent) const override;
    HitResult hitTarget(Point global) override;

protected:
    std::vector<DisplayObjectPtr> children_;

private:
    bool mouseChildren_ = true;
    std::unique_ptr<Graphics> graphics_;
};

// A container with graphics: the usual base for code-built objects.
class Sprite : public DisplayObjectContainer {};

// Vector drawing by code, not a container; a tap on it goes to its parent.
class Shape : public DisplayObject {
public:
    DisplayKind kind() const override { return DisplayKind::Shape; }
    Graphics& graphics() { return graphics_; }
    const Graphics& graphics() const { return graphics_; }
    Rect contentBounds() const override { return graphics_.bounds(); }
    bool hitsContent(Point local) const override { return graphics_.hits(local); }

private:
    Graphics graphics_;
};

// Objects that listen for enter-frame, in the order they started listening.
std::vector<DisplayObject*> enterFrameListeners();
// Calls fn for each of them that is alive when its turn comes; objects that start listening
// during the walk wait for the next one.
void forEachEnterFrameListener(const std::function<void(DisplayObject&)>& fn);
// Whether an object on that stage listens for enter-frame now.
bool anyEnterFrameListener(const Stage& stage);

}  // namespace eng
