#pragma once
// Shared helpers of the content tests: the fixture folders and a trace catcher.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/services/Trace.h"

namespace contenttest {

inline std::filesystem::path fixtures() { return std::filesystem::path(__FILE__).parent_path() / "fixtures"; }

// Collects trace lines for its lifetime.
class TraceCatcher {
public:
    TraceCatcher() {
        previous_ = eng::setTraceSink([this](std::string_view l) { lines.emplace_back(l); });
    }
    ~TraceCatcher() { eng::setTraceSink(std::move(previous_)); }
    bool saw(std::string_view a, std::string_view b = {}) const {
        for (auto& l : lines)
            if (l.find(a) != std::string::npos && l.find(b) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> lines;

private:
    eng::TraceSink previous_;
};

}  // namespace contenttest
