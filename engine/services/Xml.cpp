/*
 * Runs text through pugixml and then checks the root count itself; a parser error and a wrong
 * count both fill one reason string, and a non-empty reason is what marks failure.
 */
#include "engine/services/Xml.h"

#include "engine/services/Trace.h"

namespace eng {

bool parseXml(pugi::xml_document& doc, std::string_view text, std::string* error, std::string_view what) {
    doc.reset();
    pugi::xml_parse_result result = doc.load_buffer(text.data(), text.size(), kXmlParseFlags, pugi::encoding_auto);
    std::string why;
    if (!result) {
        why = std::string(result.description()) + " at byte " + std::to_string(result.offset);
    } else {
        int roots = 0;
        // Only elements count: "<a/><b/>" gives 2 and is refused.
        for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling())
            if (n.type() == pugi::node_element) ++roots;
        if (roots != 1) why = roots == 0 ? "no root element" : "more than one root element";
    }
    if (why.empty()) return true;
    // A failed load can leave a partly built tree behind, so it is dropped.
    doc.reset();
    trace("xml", what, " is not well-formed XML: ", why);
    // Moved last, because the trace above still reads it.
    if (error) *error = std::move(why);
    return false;
}

std::string xmlText(const pugi::xml_node& node) {
    std::string out;
    for (pugi::xml_node n = node.first_child(); n; n = n.next_sibling())
        if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) out += n.value();
    return out;
}

}  // namespace eng
