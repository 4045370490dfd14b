/*
 * Reads and parses SVG files on demand and keeps the art made from them, in one map of files by
 * folder and path and one of finished pieces by key. A file that failed stays on record, so it is
 * neither read nor reported again, while a parsed one that releaseDocuments() let go is read anew
 * on the next request.
 */
#include "engine/content/ArtStore.h"

#include <algorithm>

#include "engine/content/AttributeValues.h"

namespace eng::clipfile {

const SvgDocument* ArtStore::document(const Files* files, const std::string& path, std::string* error) {
    if (!isContentPath(path)) {
        *error = "art \"" + path + "\" must be a path under art/";
        return nullptr;
    }
    // Keyed by the folder too: a library loaded from two folders keeps their files apart.
    std::string key = (files ? files->root() : std::string()) + "|" + path;
    auto it = docs_.find(key);
    bool fresh = it == docs_.end();
    // A file let go is read again, as the first time, but its problems were said already.
    bool again = !fresh && it->second.released;
    if (fresh || again) {
        File f;
        f.path = path;
        FileData data = files ? files->read(joinContentPath("art", path)) : FileData{};
        if (data.status == FileStatus::NotFound) {
            f.error = "art \"" + path + "\" not found under art/";
        } else if (!data.ok()) {
            f.error = "art \"" + path + "\" " + data.why;
        } else {
            std::string why;
            f.doc = SvgDocument::parse(std::move(data.bytes), &why);
            if (!f.doc) f.error = "art \"" + path + "\" cannot be used: " + why;
        }
        // A second read that fails leaves an entry not marked released, so there is no third.
        if (again) it->second = std::move(f);
        else it = docs_.emplace(std::move(key), std::move(f)).first;
    }
    if (!it->second.doc && fresh) *error = it->second.error;
    return it->second.doc.get();
}

// Pointers that document() handed out must not be used after this, so no build may be under way.
void ArtStore::releaseDocuments() {
    for (auto& [key, f] : docs_)
        if (f.doc) {
            f.doc.reset();
            f.released = true;
        }
}

std::shared_ptr<const ArtSource> ArtStore::find(std::string_view key) const {
    auto it = sources_.find(key);
    return it == sources_.end() ? nullptr : it->second;
}

std::vector<std::string> ArtStore::keys() const {
    std::vector<std::string> out;
    // source() stores a null answer of its maker too.
    for (auto& [key, a] : sources_)
        if (a) out.push_back(key);
    return out;
}

std::vector<std::string> ArtStore::paths() const {
    std::vector<std::string> out;
    for (auto& [key, f] : docs_) out.push_back(f.path);
    std::sort(out.begin(), out.end());
    // The same path read from two folders has two entries but is listed once.
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

std::pair<std::string, std::string> splitArtPath(std::string_view path) {
    std::string p(trim(path));
    auto hash = p.find('#');
    // "#hook" gives an empty file and the id "hook".
    if (hash == std::string::npos) return {p, {}};
    return {p.substr(0, hash), p.substr(hash + 1)};
}

}  // namespace eng::clipfile
