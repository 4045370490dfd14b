/*
 * Fills a library from clip files and answers lookups by name, building a definition on the way
 * when it still waits. Loading gives each file's text to indexFile, and an eager library then goes
 * straight on to buildEverything. Lookups that need a definition share find, which builds only the
 * name asked for and then lets the parsed art documents go. The indexing and building calls all
 * work on the same three things: the loading state in impl_, the finished definitions in defs_ and
 * the list in problems_.
 */
#include "engine/content/ClipLibrary.h"

#include <algorithm>

#include "engine/content/LibraryState.h"
#include "engine/services/Services.h"
#include "engine/services/Trace.h"

namespace eng {

using clipfile::SourceFile;
using clipfile::indexFile;

ClipLibrary::ClipLibrary(BuildMode mode) : impl_(std::make_unique<Impl>()) { impl_->mode = mode; }
ClipLibrary::~ClipLibrary() = default;

// A fresh Impl drops the waiting names and the art store together. The mode is saved first because
// it lives in the Impl that is thrown away.
void ClipLibrary::clear() {
    BuildMode mode = impl_->mode;
    defs_.clear();
    problems_.clear();
    impl_ = std::make_unique<Impl>();
    impl_->mode = mode;
}

BuildMode ClipLibrary::buildMode() const { return impl_->mode; }

bool ClipLibrary::buildEverything() {
    // Success is judged by whether problems_ grew, so problems left from earlier calls do not make
    // this one fail.
    size_t before = problems_.size();
    if (impl_->unbuilt == 0) return true;
    clipfile::buildAll(*impl_, defs_, problems_);
    impl_->art.releaseDocuments();
    return problems_.size() == before;
}

namespace {

// Every clip file under `folder`, depth first, each folder in name order.
void listClipFiles(const Files& files, const std::string& folder, std::vector<std::string>& out,
                   std::vector<ContentProblem>& problems, int depth = 0) {
    // A folder that cannot be listed becomes a problem of its own and ends this branch only; the
    // caller goes on with the folder's siblings.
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
    // A null service is replaced here so that the listing and reading below can call it without a
    // check.
    if (!files) files = std::make_shared<NoFiles>();
    std::vector<std::string> paths;
    std::vector<ContentProblem> found;
    listClipFiles(*files, "clips", paths, found);
    for (auto& p : found) {
        // Traced before the move, which would leave the message empty.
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
        src->files = files;
        src->text = std::move(data.bytes);
        indexFile(src, *impl_, defs_, problems_);
    }
    // Building waits until the loop has indexed each readable file, so a definition can place a
    // symbol that is listed in a later file.
    if (impl_->mode == BuildMode::Eager) buildEverything();
    return problems_.size() == before;
}

bool ClipLibrary::loadDirectory(const std::filesystem::path& root) {
    return load(services().files->openFolder(root.string()));
}

bool ClipLibrary::loadText(std::string_view text, const std::string& file, std::shared_ptr<const Files> files) {
    size_t before = problems_.size();
    auto src = std::make_shared<SourceFile>();
    src->rel = file;
    src->files = files ? std::move(files) : std::make_shared<NoFiles>();
    // The text is copied into the source, so the caller's view need only last for this call.
    src->text = std::string(text);
    indexFile(src, *impl_, defs_, problems_);
    if (impl_->mode == BuildMode::Eager) buildEverything();
    return problems_.size() == before;
}

bool ClipLibrary::loadText(std::string_view text, const std::string& file, const std::filesystem::path& root) {
    return loadText(text, file, services().files->openFolder(root.string()));
}

// The answer points at the map's own entry. Later builds may add entries without moving it, since
// std::map nodes stay put, but clear() ends it.
const std::shared_ptr<const SymbolDef>* ClipLibrary::find(std::string_view name) const {
    if (auto it = defs_.find(name); it != defs_.end()) return &it->second;
    if (impl_->unbuilt == 0) return nullptr;
    auto p = impl_->pending.find(name);
    // Only an Unbuilt name starts a build. A name in another state that is missing from defs_
    // answers null at once, so a broken definition is not built again at every lookup.
    if (p == impl_->pending.end() || p->second.state != Impl::Pending::Unbuilt) return nullptr;
    clipfile::buildNamed(*impl_, defs_, problems_, name);
    // The parsed SVG files go again. A room's movies read some of the room's files again
    // when they are first made, but a parse is a small part of a build: a whole playthrough
    // parses 148 times instead of 118, under a millisecond more, not worth keeping files for.
    impl_->art.releaseDocuments();
    // Looked up afresh because the build may have failed and left no entry.
    auto it = defs_.find(name);
    return it == defs_.end() ? nullptr : &it->second;
}

bool ClipLibrary::has(std::string_view name) const {
    if (defs_.find(name) != defs_.end()) return true;
    auto p = impl_->pending.find(name);
    // Built without an entry in defs_ means that the build failed, so the name stops counting as
    // known.
    return p != impl_->pending.end() && p->second.state != Impl::Pending::Built;
}

std::vector<std::string> ClipLibrary::names() const {
    std::vector<std::string> out;
    out.reserve(impl_->pending.size());
    for (auto& [n, p] : impl_->pending)
        if (p.state != Impl::Pending::Built || defs_.find(n) != defs_.end()) out.push_back(n);
    return out;
}

const SymbolDef* ClipLibrary::definition(std::string_view name) const {
    auto d = find(name);
    return d ? d->get() : nullptr;
}

std::shared_ptr<const SymbolDef> ClipLibrary::definitionPtr(std::string_view name) const {
    auto d = find(name);
    return d ? *d : nullptr;
}

DisplayObjectPtr ClipLibrary::create(std::string_view name) const {
    auto d = find(name);
    if (!d) {
        trace("content", "no clip named \"", name, "\"; an empty clip stands in");
        return std::make_shared<MovieClip>();
    }
    return (*d)->make();
}

MovieClipPtr ClipLibrary::createClip(std::string_view name) const {
    auto d = find(name);
    if (!d) {
        trace("content", "no clip named \"", name, "\"; an empty clip stands in");
        return std::make_shared<MovieClip>();
    }
    // The kind is checked before make(), so a symbol of the wrong kind is not instantiated just to
    // be thrown away.
    if ((*d)->kind != SymbolKind::Clip) {
        trace("content", "\"", name, "\" is a ", symbolKindName((*d)->kind), ", not a clip; an empty clip stands in");
        return std::make_shared<MovieClip>();
    }
    auto o = std::dynamic_pointer_cast<MovieClip>((*d)->make());
    return o ? o : std::make_shared<MovieClip>();
}

std::vector<std::string> ClipLibrary::artPaths() const { return impl_->art.paths(); }

std::shared_ptr<const ArtSource> ClipLibrary::art(std::string_view path) const { return impl_->art.find(path); }

std::vector<std::string> ClipLibrary::artKeys() const { return impl_->art.keys(); }

std::filesystem::path ClipLibrary::contentDirectory() { return services().files->root(); }

ClipLibrary& ClipLibrary::shared() {
    // The static's initialiser runs once, on first use. Problems in the content are only traced
    // here, and the library is handed out with whatever did load.
    static ClipLibrary* lib = [] {
        // Lives as long as the process: clips may outlive statics. Lazy: the game starts
        // without building every clip first (see the header).
        auto* l = new ClipLibrary(BuildMode::Lazy);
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
