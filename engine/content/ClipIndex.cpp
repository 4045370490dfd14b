/*
 * Parses one clip file and lists its top-level clips and buttons as pending, without building
 * them. A file that is not XML or has an unexpected root is given up whole, while a bad element
 * costs only itself. Each problem is traced and appended to the caller's list with its line.
 */
#include "engine/content/LibraryState.h"

#include "engine/services/Trace.h"
#include "engine/services/Xml.h"

namespace eng::clipfile {

bool indexFile(const std::shared_ptr<SourceFile>& src, ClipLibrary::Impl& impl,
               const std::map<std::string, std::shared_ptr<const SymbolDef>, std::less<>>& defs,
               std::vector<ContentProblem>& problems) {
    auto report = [&](int line, std::string msg) {
        ContentProblem p{src->rel, line, std::move(msg)};
        trace("content", p.where(), ": ", p.message);
        problems.push_back(std::move(p));
    };
    src->index();
    // load_buffer parses a copy and leaves src->text as it was read.
    pugi::xml_parse_result res =
        src->doc.load_buffer(src->text.data(), src->text.size(), kXmlParseFlags, pugi::encoding_auto);
    if (!res) {
        report(src->lineOf(res.offset), std::string("not well-formed XML: ") + res.description() + "; file skipped");
        return false;
    }
    pugi::xml_node root = src->doc.document_element();
    std::vector<pugi::xml_node> tops;
    std::string_view rootName = root.name();
    if (rootName == "library") {
        for (auto a : root.attributes()) report(src->lineOf(root.offset_debug()), std::string("<library> has no attribute \"") + a.name() + "\"");
        for (auto e : root.children())
            if (e.type() == pugi::node_element) tops.push_back(e);
    } else if (rootName == "clip" || rootName == "button") {
        tops.push_back(root);
    } else {
        report(src->lineOf(root.offset_debug()),
               "the root element is <" + std::string(rootName) + ">; expected <clip>, <button> or <library>; file skipped");
        return false;
    }
    bool ok = true;
    // A rejected element does not stop the loop: of three clips with the second nameless, the
    // first and third become pending and the answer is false.
    for (auto e : tops) {
        int line = src->lineOf(e.offset_debug());
        std::string name = e.attribute("name").value();
        std::string_view el = e.name();
        if (el != "clip" && el != "button") {
            report(line, "<" + std::string(el) + "> cannot be a top-level definition (use <clip> or <button>)");
            ok = false;
            continue;
        }
        if (name.empty()) {
            report(line, "a top-level <" + std::string(el) + "> needs a name");
            ok = false;
            continue;
        }
        // Both maps are asked, so a name is taken whether its first definition is built or still
        // waits.
        if (defs.count(name) || impl.pending.count(name)) {
            report(line, "\"" + name + "\" is defined more than once; the first definition is kept");
            ok = false;
            continue;
        }
        // The node is only a handle into src->doc, so src is stored beside it for the later build.
        impl.pending[name] = ClipLibrary::Impl::Pending{src, e};
        // Must rise with each new entry: at zero, ClipLibrary's find() and buildEverything() stop
        // before they look for anything to build.
        ++impl.unbuilt;
    }
    return ok;
}

}  // namespace eng::clipfile
