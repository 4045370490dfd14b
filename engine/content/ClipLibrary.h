#pragma once
// The clip library: authored clips and symbols by name.
//
// Content lives in a content folder: clip files under clips/ (any depth, *.xml, the format
// of content/FORMAT.md) and their SVG art under art/, read through a files service (the
// installed one, eng::services().files, unless one is given). Loading parses every clip file
// once and every SVG file once; what it builds is immutable and shared, so creating an
// instance only allocates the display objects. A broken file or definition is traced with
// its file and line and skipped; everything else still loads. Creating an unknown name
// answers an empty clip and traces, so the player never meets a crash.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/RoomLayout.h"
#include "engine/display/Art.h"
#include "engine/display/MovieClip.h"
#include "engine/services/Files.h"

namespace eng {

enum class SymbolKind { Clip, Button, Text, Shape, Art, Hotspot };
const char* symbolKindName(SymbolKind k);
std::optional<SymbolKind> symbolKindFromName(std::string_view name);
// The kind of display object an instance of this symbol kind is ("hotspot" makes a button).
DisplayKind displayKindOf(SymbolKind k);

// Something wrong in the content, where it was found (line 0: the file as a whole).
struct ContentProblem {
    std::string file;  // relative to the content folder, "clips/AssetHouse12.xml"
    int line = 0;
    std::string message;
    std::string where() const;  // "clips/AssetHouse12.xml:12"
};

// Builds one display object.
class SymbolMaker {
public:
    virtual ~SymbolMaker() = default;
    virtual DisplayObjectPtr make() const = 0;
};

struct SymbolDef;

// A child declared in a clip's timeline, as the definition knows it.
struct ChildInfo {
    std::string name;
    SymbolKind kind = SymbolKind::Clip;
    std::string symbol;                    // the symbol it places, empty when inline
    std::shared_ptr<const SymbolDef> def;  // what it is made from (inline or the symbol)
};

// A built definition: named ones come from the top level of clip files, inline ones from
// children declared in place.
struct SymbolDef {
    std::string name;
    SymbolKind kind = SymbolKind::Clip;
    std::string file;
    int line = 0;
    std::shared_ptr<const Timeline> timeline;  // clips
    std::vector<ChildInfo> children;           // clips: same order as timeline->children
    std::optional<RoomLayout> room;        // clips declared with layout="room"
    std::string art;                       // the art= it was declared with ("house01/room.svg#hook")
    std::shared_ptr<const SymbolMaker> maker;
    DisplayObjectPtr make() const;
};

class ClipLibrary {
public:
    ClipLibrary();
    ~ClipLibrary();
    ClipLibrary(const ClipLibrary&) = delete;
    ClipLibrary& operator=(const ClipLibrary&) = delete;

    // Loads the content those files hold (their clips/ and art/). Answers true when
    // everything loaded without a problem; problems are traced and kept in problems(), a file
    // that cannot be read under its path. A later call adds to what is loaded (names already
    // known keep their first definition).
    bool load(std::shared_ptr<const Files> files);
    // The same for a content folder of the platform, opened through the installed files
    // service (Files::openFolder): for tools and tests that are given a folder.
    bool loadDirectory(const std::filesystem::path& root);
    // Loads one clip file's text as if it were the file `file` of that content (its art is
    // read from there): used by tests and tools. Answers whether it loaded without a problem.
    bool loadText(std::string_view text, const std::string& file, std::shared_ptr<const Files> files);
    bool loadText(std::string_view text, const std::string& file, const std::filesystem::path& root);
    void clear();

    bool has(std::string_view name) const;
    std::vector<std::string> names() const;  // sorted
    const SymbolDef* definition(std::string_view name) const;
    std::shared_ptr<const SymbolDef> definitionPtr(std::string_view name) const;

    // A new instance of the symbol; an unknown name answers an empty clip (traced).
    DisplayObjectPtr create(std::string_view name) const;
    // A new instance of a clip symbol; an unknown name or a symbol that is not a clip answers
    // an empty clip (traced).
    MovieClipPtr createClip(std::string_view name) const;

    const std::vector<ContentProblem>& problems() const { return problems_; }
    // Art loaded so far, by path under art/ ("house12/yard.svg").
    std::vector<std::string> artPaths() const;
    std::shared_ptr<const ArtSource> art(std::string_view path) const;

    // The process-wide library, loaded on first use from the installed files service.
    static ClipLibrary& shared();
    // The folder the installed files service reads (the program chooses it when it installs
    // the service); empty when the files come from no folder.
    static std::filesystem::path contentDirectory();

    struct Impl;  // loading state, private to the implementation

private:
    std::unique_ptr<Impl> impl_;
    std::map<std::string, std::shared_ptr<const SymbolDef>, std::less<>> defs_;
    std::vector<ContentProblem> problems_;
};

}  // namespace eng
