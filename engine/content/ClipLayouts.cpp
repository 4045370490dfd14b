/*
 * Keeps the game's clip layouts in one process-wide list behind a mutex, which registration,
 * lookup and listing each hold while they touch it.
 */
#include "engine/content/ClipLayouts.h"

#include <algorithm>
#include <mutex>
#include <utility>

namespace eng {

namespace {

struct Registry {
    std::mutex lock;
    std::vector<std::pair<std::string, std::shared_ptr<const ClipLayout>>> layouts;
};

Registry& registry() {
    static Registry r;
    return r;
}

}  // namespace

void registerClipLayout(const std::string& name, std::shared_ptr<const ClipLayout> layout) {
    Registry& r = registry();
    std::lock_guard<std::mutex> g(r.lock);
    auto it = std::find_if(r.layouts.begin(), r.layouts.end(), [&](auto& e) { return e.first == name; });
    // The old entry goes before the new one is appended, so a name registered again moves to the
    // end of the order, and a null layout simply leaves it removed.
    if (it != r.layouts.end()) r.layouts.erase(it);
    if (layout) r.layouts.emplace_back(name, std::move(layout));
}

const ClipLayout* clipLayout(std::string_view name) {
    Registry& r = registry();
    std::lock_guard<std::mutex> g(r.lock);
    for (auto& [n, l] : r.layouts)
        if (n == name) return l.get();
    return nullptr;
}

std::vector<std::string> clipLayoutNames() {
    Registry& r = registry();
    std::lock_guard<std::mutex> g(r.lock);
    std::vector<std::string> out;
    for (auto& e : r.layouts) out.push_back(e.first);
    return out;
}

}  // namespace eng
