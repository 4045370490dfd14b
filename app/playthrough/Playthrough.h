#pragma once
// The game played by the machine, as a player plays it: a route of steps read like a
// walkthrough ("tap bg/hook", "use hook", "combine meat plate"), each done through the real
// input path once the screen has come to rest. What the player must know (the paper password,
// the pad code, the order of the keyholes) it reads off the screen when the route says so;
// it never looks at the progress record.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/display/DisplayObject.h"
#include "engine/display/Stage.h"

namespace eng {
class HeadlessDriver;
class HeadlessRenderer;
}

namespace play {

// The player's hand on a stage: it waits for the screen to rest and taps stage points.
class Hand {
public:
    virtual ~Hand() = default;
    virtual eng::Stage& stage() = 0;
    // Runs until nothing on the screen moves; false when it never came to rest.
    virtual bool settle() = 0;
    virtual void frames(int n) = 0;
    // A point of the object where a pointer reaches it (its centre when that reaches it).
    virtual bool reachable(eng::DisplayObject* o, eng::Point& at) = 0;
    virtual void tap(eng::Point at) = 0;
    virtual void drag(eng::Point from, eng::Point to) = 0;
    // The pointer moved to a point without a press (a mouse hovering there).
    virtual void move(eng::Point to) = 0;
    // What the player sees: the stage's picture as the screen shows it, kSightWidth x
    // kSightHeight pixels (two a stage unit), each 0xRRGGBB; false when there is none.
    virtual bool look(std::vector<uint32_t>& picture) = 0;
    // The player has seen what it looked for: what seeing holds (a renderer of its own, with
    // its rasters) may go until the next look.
    virtual void lookAway() {}
};

constexpr int kSightWidth = 1200, kSightHeight = 800;

// The sight's picture from kSightWidth x kSightHeight pixels of cairo's ARGB32 (premultiplied),
// rows stride bytes apart.
void readSight(const unsigned char* data, int stride, std::vector<uint32_t>& picture);

// What the headless driver's hand sees: the stage drawn as the desktop draws it (cairo), by one
// renderer from look to look, so that its art stays rasterised.
class CairoSight {
public:
    CairoSight();
    ~CairoSight();
    bool look(eng::Stage& stage, std::vector<uint32_t>& picture);
    void forget();

private:
    std::unique_ptr<eng::HeadlessRenderer> eye_;
};

// The headless driver's hand: frames as fast as they run, taps delivered by the driver.
class HeadlessHand : public Hand {
public:
    explicit HeadlessHand(eng::HeadlessDriver& d) : driver_(d) {}
    eng::Stage& stage() override;
    bool settle() override;
    void frames(int n) override;
    bool reachable(eng::DisplayObject* o, eng::Point& at) override;
    void tap(eng::Point at) override;
    void drag(eng::Point from, eng::Point to) override;
    void move(eng::Point to) override;
    bool look(std::vector<uint32_t>& picture) override { return sight_.look(stage(), picture); }
    void lookAway() override { sight_.forget(); }

private:
    eng::HeadlessDriver& driver_;
    CairoSight sight_;
};

// Whether nothing on the stage moves: no clip plays, no tween, timer or notice is waiting, and
// the last frame changed nothing. A hand settles when this holds for three frames running.
bool atRest(eng::Stage& stage);
// The stage point where a tap reaches the object, or false (the headless driver's search).
bool reachablePoint(eng::Stage& stage, eng::DisplayObject* o, eng::Point& out);

struct Step {
    int line = 0;
    std::string verb;
    std::vector<std::string> args;
    std::string note;  // the comment after the step, printed as it is played
};

// The route of the whole story, from the loader's language to the walkthrough screen.
const std::string& storyRoute();
std::vector<Step> parseRoute(const std::string& text, std::string* error = nullptr);

class Player {
public:
    Player(std::vector<Step> route, std::string language);

    // The hand can change between steps: quitting and starting the game again gives a new one,
    // and the player keeps what it has read.
    void setHand(Hand* hand) { hand_ = hand; }
    void setLog(std::ostream* log) { log_ = log; }
    // Told after each step that was played, a mark included: a program that keeps points of
    // the way (saves to pick the game up at) looks at the screen there.
    void setAfterStep(std::function<void(const Step&)> f) { afterStep_ = std::move(f); }

    // Plays steps from the current one up to the next "mark" (which it passes) or the end.
    // Answers false with the reason on a step that cannot be done.
    bool playToMark(std::string* markName = nullptr);
    bool playAll();
    bool done() const { return next_ >= route_.size(); }
    const std::string& error() const { return error_; }
    size_t stepsPlayed() const { return played_; }

    // What the player has read off the screen.
    const std::string& paperPassword() const { return memory_.at("paper"); }
    std::string remembered(const std::string& what) const {
        auto it = memory_.find(what);
        return it == memory_.end() ? "" : it->second;
    }

    // Single actions, also for tests that leave the route.
    bool tap(const std::string& path);
    bool tapObject(eng::DisplayObject* o, const std::string& what);
    bool openBar();
    bool closeBar();
    bool askHint(const std::string& step);
    bool zoom(const std::string& item);
    bool tapIcon(const std::string& item);
    // Brings an icon of the open strip into view.
    bool showIcon(const std::string& item);
    bool choose(const std::string& action);
    bool confirm();

private:
    bool run(const Step& s);
    bool fail(const std::string& why);
    bool settle();
    std::string currentScene() const;
    bool readNote(const std::string& item);
    bool readDiary(const std::string& item);
    bool readLight();
    bool typeCode(const std::string& what);
    bool placeKeys();
    bool useItem(const std::string& item, const std::string& action);

    std::vector<Step> route_;
    std::string language_;
    Hand* hand_ = nullptr;
    std::ostream* log_ = nullptr;
    std::function<void(const Step&)> afterStep_;
    size_t next_ = 0, played_ = 0;
    std::string error_;
    std::map<std::string, std::string> memory_;
    std::map<int, std::string> holeKey_;  // keyhole → the key of its colour
};

}  // namespace play
