#pragma once
// The clip library: authored clips and symbols by name.
//
// Content lives in a content folder: clip files under clips/ (any depth, *.xml, the format
// of content/FORMAT.md) and their SVG art under art/, read through a files service (the
// installed one, eng::services().files, unless one is given). Loading reads and parses every
// clip file once and lists its top-level definitions. When they are built depends on the
// library's build mode:
//   - Eager (the default): loading builds every definition, parsing each SVG file it needs
//     once, so problems() holds every problem of the content when load() answers. For the
//     content checker, the preview tool and tests of what loading reports (the explorer
//     builds the game's lazy library in full before it plays).
//   - Lazy (the game's shared() library): loading builds nothing and reads no art. A
//     definition, and every symbol it places, is built when it is first asked for (create,
//     createClip, definition, definitionPtr), and the SVG files it needs are parsed then;
//     has() and names() answer from the list without building. Problems found while building
//     are traced and added to problems() then, as loading would have; buildEverything() builds
//     what still waits, after which the library is the eager one.
// What is built is immutable and shared, so creating an instance only allocates the display
// objects; the same content builds the same definitions in either mode (but for a chain of
// symbols nested deeper than a build may go, where the order of building decides which link
// is refused). A broken file or definition is traced with its file and line and skipped;
// everything else still loads. Creating an unknown name answers an empty clip and traces, so
// the player never meets a crash.
//
// Threads: a library is used from one thread, the frame thread (the game, its scenes and
// movies create their clips there). The lookups are const but a lazy library builds under
// them, changing its own state, so nothing on another thread may call one: the art worker
// (the cairo backend's ArtCache, fed by Stage::prepareToShow) works on the ArtSource of
// built art, immutable and shared, and never reaches the library. Keep it that way.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
    std::string layout;                    // the layout= it was declared with ("" without)
    std::string art;                       // the art= it was declared with ("house01/room.svg#hook")
    std::shared_ptr<const SymbolMaker> maker;
    DisplayObjectPtr make() const;
};

// When a library builds its definitions (see above).
enum class BuildMode { Eager, Lazy };

class ClipLibrary {
public:
    explicit ClipLibrary(BuildMode mode = BuildMode::Eager);
    ~ClipLibrary();
    ClipLibrary(const ClipLibrary&) = delete;
    ClipLibrary& operator=(const ClipLibrary&) = delete;

    // Loads the content those files hold (their clips/ and art/). Answers true when
    // everything loaded without a problem; problems are traced and kept in problems(), a file
    // that cannot be read under its path. A later call adds to what is loaded (names already
    // known keep their first definition, even one that could not be built). A lazy library
    // answers for what loading itself found (files that cannot be read or parsed, names
    // defined twice); a definition's own problems come when it is built.
    bool load(std::shared_ptr<const Files> files);
    // The same for a content folder of the platform, opened through the installed files
    // service (Files::openFolder): for tools and tests that are given a folder.
    bool loadDirectory(const std::filesystem::path& root);
    // Loads one clip file's text as if it were the file `file` of that content (its art is
    // read from there): used by tests and tools. Answers whether it loaded without a problem.
    bool loadText(std::string_view text, const std::string& file, std::shared_ptr<const Files> files);
    bool loadText(std::string_view text, const std::string& file, const std::filesystem::path& root);
    void clear();  // forgets everything; the build mode stays

    BuildMode buildMode() const;
    // Builds every definition still waiting, so that problems() holds every problem of what
    // is loaded (an eager library has nothing waiting). Answers true when that met no problem.
    bool buildEverything();

    // Whether the name is defined: built, or listed and not built yet (lazy), so a name whose
    // definition turns out broken is known until it is first asked for.
    bool has(std::string_view name) const;
    std::vector<std::string> names() const;  // sorted, as has() answers
    // The definition (built first when it waits); null for an unknown name or a broken one.
    const SymbolDef* definition(std::string_view name) const;
    std::shared_ptr<const SymbolDef> definitionPtr(std::string_view name) const;

    // A new instance of the symbol; an unknown name answers an empty clip (traced).
    DisplayObjectPtr create(std::string_view name) const;
    // A new instance of a clip symbol; an unknown name or a symbol that is not a clip answers
    // an empty clip (traced).
    MovieClipPtr createClip(std::string_view name) const;

    // Every problem met so far: while loading and, in a lazy library, while building.
    const std::vector<ContentProblem>& problems() const { return problems_; }
    // Art read so far, by path under art/ ("house12/yard.svg"): in a lazy library, the art of
    // the definitions built so far.
    std::vector<std::string> artPaths() const;
    std::shared_ptr<const ArtSource> art(std::string_view path) const;
    // The keys of every piece of art made so far (whole files and their elements), sorted.
    std::vector<std::string> artKeys() const;

    // The process-wide library, loaded on first use from the installed files service. It is
    // lazy: the game builds what it shows when it first shows it, so that it starts without
    // building every clip of the content first.
    static ClipLibrary& shared();
    // The folder the installed files service reads (the program chooses it when it installs
    // the service); empty when the files come from no folder.
    static std::filesystem::path contentDirectory();

    struct Impl;  // loading state, private to the implementation

private:
    // The definition of the name, built first when it waits (lazy); null when unknown or broken.
    const std::shared_ptr<const SymbolDef>* find(std::string_view name) const;

    // A lazy library builds under its const lookups: what is built, the problems met and the
    // loading state (its files, its art store) all change then. Frame thread only (see above).
    std::unique_ptr<Impl> impl_;
    mutable std::map<std::string, std::shared_ptr<const SymbolDef>, std::less<>> defs_;
    mutable std::vector<ContentProblem> problems_;
};

}  // namespace eng
