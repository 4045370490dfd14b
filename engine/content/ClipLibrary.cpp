#include "engine/content/ClipLibrary.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/content/LibraryState.h"
#include "engine/services/Trace.h"

#ifndef DH_CONTENT_DIR
#define DH_CONTENT_DIR "content"
#endif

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

bool ClipLibrary::loadDirectory(const std::filesystem::path& root) {
    size_t before = problems_.size();
    impl_->root = root;
    std::error_code ec;
    std::filesystem::path clips = root / "clips";
    if (!std::filesystem::is_directory(clips, ec)) {
        ContentProblem p{(root / "clips").generic_string(), 0, "no clips folder"};
        trace("content", p.where(), ": ", p.message);
        problems_.push_back(std::move(p));
        return false;
    }
    std::vector<std::filesystem::path> files;
    for (auto it = std::filesystem::recursive_directory_iterator(clips, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_regular_file(ec) && it->path().extension() == ".xml") files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    for (auto& f : files) {
        auto src = std::make_shared<SourceFile>();
        src->rel = std::filesystem::relative(f, root, ec).generic_string();
        if (ec || src->rel.empty()) src->rel = f.filename().generic_string();
        std::ifstream in(f, std::ios::binary);
        if (!in) {
            ContentProblem p{src->rel, 0, "cannot be read; file skipped"};
            trace("content", p.where(), ": ", p.message);
            problems_.push_back(std::move(p));
            continue;
        }
        std::ostringstream ss;
        ss << in.rdbuf();
        src->text = ss.str();
        indexFile(src, *impl_, defs_, problems_);
    }
    clipfile::buildAll(*impl_, defs_, problems_);
    return problems_.size() == before;
}

bool ClipLibrary::loadText(std::string_view text, const std::string& file, const std::filesystem::path& root) {
    size_t before = problems_.size();
    impl_->root = root;
    auto src = std::make_shared<SourceFile>();
    src->rel = file;
    src->text = std::string(text);
    indexFile(src, *impl_, defs_, problems_);
    clipfile::buildAll(*impl_, defs_, problems_);
    return problems_.size() == before;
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

std::vector<std::string> ClipLibrary::artPaths() const {
    std::vector<std::string> out;
    for (auto& [full, f] : impl_->artFiles) out.push_back(f.path);
    std::sort(out.begin(), out.end());
    return out;
}

std::shared_ptr<const ArtSource> ClipLibrary::art(std::string_view path) const {
    auto it = impl_->arts.find(path);
    return it == impl_->arts.end() ? nullptr : it->second;
}

std::filesystem::path ClipLibrary::contentDirectory() {
    if (const char* env = std::getenv("DH_CONTENT_DIR"); env && *env) return env;
    return DH_CONTENT_DIR;
}

ClipLibrary& ClipLibrary::shared() {
    static ClipLibrary* lib = [] {
        auto* l = new ClipLibrary();  // lives as long as the process: clips may outlive statics
        std::filesystem::path dir = contentDirectory();
        if (!l->loadDirectory(dir))
            trace("content", "the content in ", dir.generic_string(), " loaded with ", l->problems().size(), " problem(s)");
        return l;
    }();
    return *lib;
}

}  // namespace eng
