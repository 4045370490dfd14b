#pragma once
// The window mode's workings without the window: one clip on a stage, played, paused, stepped
// and reloaded from the content folder, with the outlines and a status line drawn over it.
// The SDL window (Window.cpp) turns keys into these actions; tests drive them headless.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/ClipLibrary.h"
#include "engine/display/Stage.h"
#include "engine/display/TextField.h"
#include "tools/preview/Preview.h"

namespace preview {

class Viewer {
public:
    enum class Action { PlayPause, Next, Previous, First, NextLabel, ToggleOutlines, Reload };

    // Shows the clip on the stage, paused at the pose (at rest when the pose is empty).
    Viewer(eng::Stage& stage, std::unique_ptr<eng::ClipLibrary> lib, std::filesystem::path folder,
           std::string clip, std::string lang);
    ~Viewer();
    bool start(const Pose& pose, std::string& why);

    void act(Action a);
    // Brings the outlines and the status line up to date with the clip; call it after every
    // frame and action.
    void refresh();

    eng::DisplayObject* object() const { return object_.get(); }
    eng::MovieClip* clip() const;
    const std::vector<Named>& named() const { return named_; }
    std::string status() const;
    bool outlinesShown() const { return showOutlines_; }
    // What the last reload did ("reloaded in 14 ms").
    const std::string& note() const { return note_; }

    // Called when reloading drops the art the renderer may have cached.
    std::function<void()> onReload;

private:
    void place(int frame, bool playing);

    eng::Stage& stage_;
    std::unique_ptr<eng::ClipLibrary> lib_;
    std::filesystem::path folder_;
    std::string name_, lang_;
    eng::DisplayObjectPtr object_, outlines_;
    std::shared_ptr<eng::Sprite> bar_;
    std::shared_ptr<eng::TextField> barText_;
    std::vector<Named> named_;
    bool showOutlines_ = true;
    int shownFrame_ = -1;
    bool stale_ = true;
    std::string note_;
};

}  // namespace preview
