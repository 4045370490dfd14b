#pragma once
// The content files of a desktop build: read from a content folder on disk.
#include <string>

#include "engine/services/Files.h"

namespace eng {

class FolderFiles : public Files {
public:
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
