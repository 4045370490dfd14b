#pragma once
// A shared library opened at its first use rather than at start-up, for libraries that a run
// may never need (the HTTP client, the sound mixer): their own dependencies are then neither
// mapped nor initialised unless the game asks for them.
#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

namespace eng {

class LazyLibrary {
public:
    // The names to try in order (the versioned name of the library first).
    LazyLibrary(std::initializer_list<const char*> names) : names_(names) {}
    LazyLibrary(const LazyLibrary&) = delete;
    LazyLibrary& operator=(const LazyLibrary&) = delete;

    // Opens the library the first time it is asked; answers whether it is open. A library that
    // cannot be opened is traced once under the given area.
    bool open(const char* traceArea);
    // A symbol of the open library, null when absent.
    void* symbol(const char* name) const;
    bool isOpen() const { return handle_ != nullptr; }

private:
    std::vector<const char*> names_;
    std::once_flag once_;
    void* handle_ = nullptr;
};

}  // namespace eng
