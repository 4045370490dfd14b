#pragma once
// The content files of a desktop build: read from a content folder on disk. Only regular files
// are read (a named pipe or a device in the folder is refused, never opened for reading), and
// none larger than kMaxFileBytes, art included.
#include <cstddef>
#include <string>

#include "engine/services/Files.h"

namespace eng {

class FolderFiles : public Files {
public:
    // Ten times the largest file the game ships.
    static constexpr std::size_t kMaxFileBytes = 4u << 20;

    explicit FolderFiles(std::string root);

    FileData read(std::string_view path) const override;
    FolderListing list(std::string_view folder) const override;
    std::string root() const override { return root_; }
    std::shared_ptr<const Files> openFolder(const std::string& folder) const override;

private:
    std::string root_;
};

// Where a desktop program finds its content: the folder the environment variable
// DH_CONTENT_DIR names when it is set, else `builtIn` (the folder the program was built with).
std::string desktopContentRoot(const std::string& builtIn);

}  // namespace eng
