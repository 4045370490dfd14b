#pragma once
// The preview's window mode, through the engine's SDL window.
#include <filesystem>
#include <memory>
#include <string>

#include "engine/content/ClipLibrary.h"
#include "tools/preview/Preview.h"

namespace preview {

struct WindowOptions {
    std::string clip, lang, screenshot;
    Pose pose;
    std::filesystem::path folder;
    int frames = -1;  // quit after that many frames (unattended runs)
    double scale = 1;
};
// Runs the window until Esc or closing; answers the exit code.
int runWindow(std::unique_ptr<eng::ClipLibrary> lib, const WindowOptions& o);

}  // namespace preview
