#pragma once
// The clip library's loading state, shared by the files that read, index and build clip files.
//
// The library, file by file: ClipLibrary.cpp is the registry (loading through the files
// service, lookup, creating instances); ClipIndex.cpp reads a clip file and lists its top-level
// definitions; ClipBuilder.cpp builds definitions from them; ClipSchema says which attributes
// each element takes and AttributeValues reads their values; ArtStore holds the SVG files and
// the art made from them; SymbolMakers make the display objects; SymbolDef.cpp names the kinds;
// RoomLayout makes a room's labels, stops and transitions.
#include <algorithm>
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "engine/content/ClipLibrary.h"
#include "engine/content/ArtStore.h"
#include "engine/services/Files.h"

namespace eng {

namespace clipfile {

struct SourceFile {
    std::string rel;  // "clips/AssetHouse12.xml"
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
    struct Pending {
        std::shared_ptr<clipfile::SourceFile> src;
        pugi::xml_node node;
        enum State { Unbuilt, Building, Built } state = Unbuilt;
    };
    std::map<std::string, Pending, std::less<>> pending;
    clipfile::ArtStore art;  // and the files everything is read from
    // Inline definitions whose art is an element: where their placement puts them by default.
    std::map<const SymbolDef*, Point> places;
};

namespace clipfile {

// Reads a clip file and lists its top-level definitions for building. Answers false when the
// file cannot be used at all.
bool indexFile(const std::shared_ptr<SourceFile>& src, ClipLibrary::Impl& impl, const Defs& defs,
               std::vector<ContentProblem>& problems);
// Builds every definition still waiting.
void buildAll(ClipLibrary::Impl& impl, Defs& defs, std::vector<ContentProblem>& problems);

}  // namespace clipfile

}  // namespace eng
