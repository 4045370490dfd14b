#pragma once
// The clip library's loading state, shared by the files that read, index and build clip files.
//
// The library, file by file: ClipLibrary.cpp is the registry (loading through the files
// service, lookup, creating instances); ClipIndex.cpp reads a clip file and lists its top-level
// definitions; ClipBuilder.cpp builds definitions from them; ClipSchema says which attributes
// each element takes and AttributeValues reads their values; ArtStore holds the SVG files and
// the art made from them; SymbolMakers make the display objects; SymbolDef.cpp names the kinds;
// ClipLayouts holds the layouts a game registers to write a clip's labels, stops and transitions.
#include <algorithm>
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "engine/content/ClipLibrary.h"
#include "engine/content/ArtStore.h"
#include "engine/services/Files.h"

namespace eng {

namespace clipfile {

struct SourceFile {
    std::string rel;  // "clips/AssetHouse12.xml"
    std::shared_ptr<const Files> files;  // what it was read from: its art is read there too
    std::string text;
    std::vector<size_t> lineStarts;
    pugi::xml_document doc;

    void index() {
        lineStarts.assign(1, 0);
        for (size_t i = 0; i < text.size(); ++i)
            if (text[i] == '\n') lineStarts.push_back(i + 1);
    }
    int lineOf(ptrdiff_t offset) const {
        if (offset < 0) return 0;
        auto it = std::upper_bound(lineStarts.begin(), lineStarts.end(), size_t(offset));
        return int(it - lineStarts.begin());
    }
};


using Defs = std::map<std::string, std::shared_ptr<const SymbolDef>, std::less<>>;

}  // namespace clipfile

struct ClipLibrary::Impl {
    // Every top-level definition indexed, kept once built (so a name stays known whatever
    // became of its definition, and a later file defining it again is refused in both build
    // modes alike). A built one lets go of its file: the file's text and parsed tree live as
    // long as one of its definitions waits.
    struct Pending {
        std::shared_ptr<clipfile::SourceFile> src;  // null once built
        pugi::xml_node node;
        enum State { Unbuilt, Building, Built } state = Unbuilt;
    };
    std::map<std::string, Pending, std::less<>> pending;
    size_t unbuilt = 0;  // how many of them wait
    BuildMode mode = BuildMode::Eager;
    clipfile::ArtStore art;
    // Inline definitions whose art is an element: where their placement puts them by default.
    // Only read within the top-level build that made them; emptied after each.
    std::map<const SymbolDef*, Point> places;
};

namespace clipfile {

// Reads a clip file and lists its top-level definitions for building. Answers false when the
// file cannot be used at all.
bool indexFile(const std::shared_ptr<SourceFile>& src, ClipLibrary::Impl& impl, const Defs& defs,
               std::vector<ContentProblem>& problems);
// Builds every definition still waiting.
void buildAll(ClipLibrary::Impl& impl, Defs& defs, std::vector<ContentProblem>& problems);
// Builds the definition of `name` when it waits, and whatever it places that waits too (the
// lazy library's build on first use). Answers the definition, or null when the name is not
// indexed or its definition cannot be built (its problems reported). Throws nothing: an
// exception while building is reported as a problem of the definition and it stays unbuilt
// for good.
std::shared_ptr<const SymbolDef> buildNamed(ClipLibrary::Impl& impl, Defs& defs, std::vector<ContentProblem>& problems,
                                            std::string_view name);

}  // namespace clipfile

}  // namespace eng
