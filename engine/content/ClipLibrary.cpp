#include "engine/content/ClipLibrary.h"

#include <algorithm>

#include "engine/content/LibraryState.h"
#include "engine/services/Services.h"
#include "engine/services/Trace.h"

namespace eng {

using clipfile::SourceFile;
using clipfile::indexFile;

ClipLibrary::ClipLibrary() : impl_(std::make_unique<Impl>()) {}
ClipLibrary::~ClipLibrary() = default;

void ClipLibrary::clear() {
    defs_.clear();
    problems_.clear();
    impl_ = std::make_unique<Impl>();
}

namespace {

// Every clip file under `folder`, depth first, each folder in name order.
void listClipFiles(const Files& files, const std::string& folder, std::vector<std::string>& out,
                   std::vector<ContentProblem>& problems, int depth = 0) {
    FolderListing l = files.list(folder);
    if (!l.ok()) {
        problems.push_back({folder, 0, l.why});
        return;
    }
    for (auto& e : l.entries) {
        std::string path = joinContentPath(folder, e.name);
        if (e.folder) {
            // Deeper than any content is laid out; a link back to a parent would never end.
            if (depth < 16) listClipFiles(files, path, out, problems, depth + 1);
            else problems.push_back({path, 0, "folders nested too deep; skipped"});
        } else if (path.size() > 4 && path.compare(path.size() - 4, 4, ".xml") == 0) {
            out.push_back(std::move(path));
        }
    }
}

}  // namespace

bool ClipLibrary::load(std::shared_ptr<const Files> files) {
    size_t before = problems_.size();
    if (!files) files = std::make_shared<NoFiles>();
    impl_->art.setFiles(files);
    std::vector<std::string> paths;
    std::vector<ContentProblem> found;
    listClipFiles(*files, "clips", paths, found);
    for (auto& p : found) {
        trace("content", p.where(), ": ", p.message);
        problems_.push_back(std::move(p));
    }
    for (auto& path : paths) {
        FileData data = files->read(path);
        if (!data.ok()) {
            ContentProblem p{path, 0, data.why + "; file skipped"};
            trace("content", p.where(), ": ", p.message);
            problems_.push_back(std::move(p));
            continue;
        }
        auto src = std::make_shared<SourceFile>();
        src->rel = path;
        src->text = std::move(data.bytes);
        indexFile(src, *impl_, defs_, problems_);
    }
    clipfile::buildAll(*impl_, defs_, problems_);
    impl_->art.releaseDocuments();
    return problems_.size() == before;
}

bool ClipLibrary::loadDirectory(const std::filesystem::path& root) {
    return load(services().files->openFolder(root.string()));
}

bool ClipLibrary::loadText(std::string_view text, const std::string& file, std::shared_ptr<const Files> files) {
    size_t before = problems_.size();
    impl_->art.setFiles(files ? std::move(files) : std::make_shared<NoFiles>());
    auto src = std::make_shared<SourceFile>();
    src->rel = file;
    src->text = std::string(text);
    indexFile(src, *impl_, defs_, problems_);
    clipfile::buildAll(*impl_, defs_, problems_);
    impl_->art.releaseDocuments();
    return problems_.size() == before;
}

bool ClipLibrary::loadText(std::string_view text, const std::string& file, const std::filesystem::path& root) {
    return loadText(text, file, services().files->openFolder(root.string()));
}

bool ClipLibrary::has(std::string_view name) const { return defs_.find(name) != defs_.end(); }

std::vector<std::string> ClipLibrary::names() const {
    std::vector<std::string> out;
    out.reserve(defs_.size());
    for (auto& [n, d] : defs_) out.push_back(n);
    return out;
}

const SymbolDef* ClipLibrary::definition(std::string_view name) const {
    auto it = defs_.find(name);
    return it == defs_.end() ? nullptr : it->second.get();
}

std::shared_ptr<const SymbolDef> ClipLibrary::definitionPtr(std::string_view name) const {
    auto it = defs_.find(name);
    return it == defs_.end() ? nullptr : it->second;
}

DisplayObjectPtr ClipLibrary::create(std::string_view name) const {
    auto it = defs_.find(name);
    if (it == defs_.end()) {
        trace("content", "no clip named \"", name, "\"; an empty clip stands in");
        return std::make_shared<MovieClip>();
    }
    return it->second->make();
}

MovieClipPtr ClipLibrary::createClip(std::string_view name) const {
    auto it = defs_.find(name);
    if (it == defs_.end()) {
        trace("content", "no clip named \"", name, "\"; an empty clip stands in");
        return std::make_shared<MovieClip>();
    }
    if (it->second->kind != SymbolKind::Clip) {
        trace("content", "\"", name, "\" is a ", symbolKindName(it->second->kind), ", not a clip; an empty clip stands in");
        return std::make_shared<MovieClip>();
    }
    auto o = std::dynamic_pointer_cast<MovieClip>(it->second->make());
    return o ? o : std::make_shared<MovieClip>();
}

std::vector<std::string> ClipLibrary::artPaths() const { return impl_->art.paths(); }

std::shared_ptr<const ArtSource> ClipLibrary::art(std::string_view path) const { return impl_->art.find(path); }

std::filesystem::path ClipLibrary::contentDirectory() { return services().files->root(); }

ClipLibrary& ClipLibrary::shared() {
    static ClipLibrary* lib = [] {
        auto* l = new ClipLibrary();  // lives as long as the process: clips may outlive statics
        auto files = services().files;
        if (!l->load(files)) {
            std::string where = files->root().empty() ? std::string("the content files") : files->root();
            trace("content", "the content in ", where, " loaded with ", l->problems().size(), " problem(s)");
        }
        return l;
    }();
    return *lib;
}

}  // namespace eng
