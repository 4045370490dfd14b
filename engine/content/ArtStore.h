#pragma once
// The art store of a clip library: the SVG files under art/ read (through the files service)
// and parsed when a definition being built needs them, and every piece of art made from them
// kept once by its key, so that clips placing the same art share one source and one raster.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/SvgDocument.h"
#include "engine/display/Art.h"
#include "engine/services/Files.h"

namespace eng::clipfile {

class ArtStore {
public:
    // The SVG file at `path` under art/ ("house12/yard.svg") of those files, read and parsed on
    // first use. Null when the path, the file or its SVG cannot be used, with the reason in
    // *error the first time (a failed file is not read again, nor reported twice).
    const SvgDocument* document(const Files* files, const std::string& path, std::string* error);

    // The art of that key, made by `make` the first time it is asked for.
    template <class Make>
    std::shared_ptr<const ArtSource> source(const std::string& key, Make&& make) {
        if (auto it = sources_.find(key); it != sources_.end()) return it->second;
        std::shared_ptr<const ArtSource> a = make();
        sources_[key] = a;
        return a;
    }
    std::shared_ptr<const ArtSource> find(std::string_view key) const;
    // The keys of every piece of art made so far, sorted.
    std::vector<std::string> keys() const;

    // The files read so far, by path under art/, sorted.
    std::vector<std::string> paths() const;

    // Lets go of the parsed files once a build is done (all of it in an eager library, each
    // definition first asked for in a lazy one): every piece of art keeps its own document,
    // so the parsed files are needed only while clips are being made. A file asked for again
    // is read and parsed again.
    void releaseDocuments();

private:
    struct File {
        std::string path;  // under art/
        std::shared_ptr<SvgDocument> doc;  // null when it cannot be used
        std::string error;
        bool released = false;  // parsed once, then let go (releaseDocuments)
    };
    std::map<std::string, File, std::less<>> docs_;  // by the files' root and path
    std::map<std::string, std::shared_ptr<const ArtSource>, std::less<>> sources_;
};

// Splits "area/file.svg#id" into its file and its element id (empty for the whole file).
std::pair<std::string, std::string> splitArtPath(std::string_view path);

}  // namespace eng::clipfile
