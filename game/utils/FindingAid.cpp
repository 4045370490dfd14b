#include "game/utils/FindingAid.h"

#include <algorithm>
#include <cmath>

#include "engine/display/Stage.h"

namespace game {

namespace {

// A warm lamplight: a thin line over two wide faint ones, so the outline glows a little.
constexpr uint32_t kLight = 0xFFF1CF;
constexpr uint32_t kGlow = 0xFFD98A;
struct Stroke {
    double width, alpha;
    uint32_t color;
};
constexpr Stroke kStrokes[] = {{6.0, 0.10, kGlow}, {3.2, 0.18, kGlow}, {1.1, 0.85, kLight}};
constexpr double kCorner = 4;

// A closed rounded rectangle as one line.
std::vector<eng::Point> roundedBox(const eng::Rect& r) {
    double c = std::min({kCorner, r.width / 2, r.height / 2});
    std::vector<eng::Point> pts;
    const eng::Point centres[4] = {{r.right() - c, r.y + c}, {r.right() - c, r.bottom() - c},
                                   {r.x + c, r.bottom() - c}, {r.x + c, r.y + c}};
    const int steps = 4;
    for (int corner = 0; corner < 4; ++corner) {
        double from = -M_PI / 2 + corner * M_PI / 2;
        for (int i = 0; i <= steps; ++i) {
            double a = from + (M_PI / 2) * i / steps;
            pts.push_back({centres[corner].x + c * std::cos(a), centres[corner].y + c * std::sin(a)});
        }
    }
    pts.push_back(pts.front());
    return pts;
}

}  // namespace

FindingAid::FindingAid(eng::Stage& stage) : stage_(stage), overlay_(std::make_shared<eng::Shape>()) {
    overlay_->setName("findingAid");
    overlay_->setMouseEnabled(false);
    keys_ += stage_.addEventListener(eng::events::KEY_DOWN, [this](eng::Event& e) {
        if (auto* k = dynamic_cast<eng::KeyEvent*>(&e); k && k->key == eng::Key::Tab) hold();
    });
    keys_ += stage_.addEventListener(eng::events::KEY_UP, [this](eng::Event& e) {
        if (auto* k = dynamic_cast<eng::KeyEvent*>(&e); k && k->key == eng::Key::Tab) letGo();
    });
    // Tab let go in another window never comes back here.
    keys_ += stage_.addEventListener(eng::events::DEACTIVATE, [this](eng::Event&) { letGo(); });
}

FindingAid::~FindingAid() {
    frame_.disconnect();
    if (auto* p = overlay_->parent()) p->removeChild(overlay_.get());
}

void FindingAid::hold() {
    if (held_) return;
    held_ = true;
    stage_.addChild(overlay_);
    // After the clips of every frame have moved, before drawing (the frame order of the stage).
    frame_ = overlay_->addEventListener(eng::events::ENTER_FRAME, [this](eng::Event&) { refresh(); });
    refresh();
}

void FindingAid::letGo() {
    if (!held_) return;
    held_ = false;
    frame_.disconnect();
    outlined_.clear();
    boxes_.clear();
    overlay_->graphics().clear();
    if (auto* p = overlay_->parent()) p->removeChild(overlay_.get());
}

void FindingAid::refresh() {
    // Above whatever came onto the stage since (a question, the exit panel).
    if (stage_.numChildren() > 0 && stage_.getChildAt(stage_.numChildren() - 1) != overlay_.get())
        stage_.setChildIndex(overlay_.get(), stage_.numChildren() - 1);
    outlined_ = eng::tappableObjects(stage_);
    std::vector<eng::Rect> boxes;
    for (const eng::Tappable& t : outlined_) boxes.push_back(t.bounds);
    if (boxes == boxes_) return;  // a screen at rest draws nothing new
    boxes_ = std::move(boxes);
    draw();
}

void FindingAid::draw() {
    eng::Graphics& g = overlay_->graphics();
    g.clear();
    for (const Stroke& s : kStrokes)
        for (const eng::Rect& b : boxes_) g.line(roundedBox(b), s.width, s.color, s.alpha);
    overlay_->invalidate();
}

}  // namespace game
