/*
 * Reads credits.xml into one ordered list of entries per language and renders that list as rich
 * text or plain text. Both renderers go through entries() and switch on each entry's kind, so a
 * new kind needs a case in each. The licence file list is taken from the same parsed document,
 * which is loaded on first use and kept until the program ends.
 */
#include "game/movies/house/Credits.h"

#include <pugixml.hpp>

#include "engine/services/Files.h"
#include "engine/services/Services.h"
#include "engine/services/Trace.h"
#include "engine/services/Xml.h"
#include "game/managers/LineBreaks.h"
#include "game/managers/TextContentManager.h"

namespace game::credits {

namespace {

constexpr const char* kFile = "credits.xml";

// The credits document, read once; an empty document when it cannot be read.
const pugi::xml_document& document() {
    // The result of the first call is kept even when reading fails, so there is no second attempt.
    // The document is never deleted, so nodes taken from it stay valid.
    static const pugi::xml_document* doc = [] {
        auto* d = new pugi::xml_document;
        auto files = eng::services().files;
        eng::FileData data = files ? files->read(kFile) : eng::FileData{};
        std::string why;
        if (!data.ok()) eng::trace("credits", data.error(), ": the credits show the title alone");
        else if (!eng::parseXml(*d, data.bytes, &why, kFile)) eng::trace("credits", why, ": the credits show the title alone");
        return d;
    }();
    return *doc;
}

std::string in(const pugi::xml_node& n, const std::string& lang) { return eng::xmlText(n.child(lang.c_str())); }

// Markup's special characters as entities, so that a name is shown as written.
std::string escaped(const std::string& s) {
    std::string out;
    // One pass over the bytes, so the ampersand of an entity just written is not escaped again.
    // UTF-8 text survives because the three characters are ASCII and never occur inside a longer
    // sequence.
    for (char c : s) {
        if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '&') out += "&amp;";
        else out += c;
    }
    return out;
}

}  // namespace

std::vector<Entry> entries(const std::string& lang) {
    std::vector<Entry> out;
    // A missing node gives pugixml's null node, so the chain needs no checks and the title entry
    // is pushed regardless.
    auto title = TextContentManager::getInstance().xmllist().child("labels").child("game_title");
    out.push_back({Entry::Title, in(title, lang)});
    const std::string licence = lang == "cn" ? "许可证：" : "licence: ";
    for (pugi::xml_node part : document().child("credits").children()) {
        const std::string kind = part.name();
        if (kind == "closing") {
            out.push_back({Entry::Closing, in(part, lang)});
            continue;
        }
        // Other elements show nothing here, among them the "texts" that licenceFiles() reads.
        if (kind != "part" && kind != "works") continue;
        out.push_back({Entry::Heading, in(part.child("heading"), lang)});
        // A part's lines come before its works, whatever their order in the file.
        for (pugi::xml_node line : part.children("line")) out.push_back({Entry::Line, in(line, lang)});
        for (pugi::xml_node work : part.children("work")) {
            out.push_back({Entry::Work, std::string(work.attribute("name").value()) + " · " + in(work, lang)});
            out.push_back({Entry::Notice, licence + work.attribute("licence").value() + " · " + work.attribute("notice").value()});
        }
    }
    return out;
}

std::string rollMarkup(const std::string& lang) {
    std::string out;
    for (const Entry& e : entries(lang)) {
        // Runs on the plain text before escaping, so it sees the characters themselves and not
        // entities.
        const std::string t = escaped(linebreaks::keepEndsTogether(e.text, lang));
        switch (e.kind) {
            case Entry::Title: out += "<font size=\"28\"><b>" + t + "</b></font>\n\n"; break;
            case Entry::Heading: out += "\n<font color=\"#c9b27c\">" + t + "</font>\n"; break;
            case Entry::Line: out += t + "\n"; break;
            case Entry::Work: out += "<font size=\"16\">" + t + "</font>\n"; break;
            // The size 8 line holding one space leaves a small gap before the next work.
            case Entry::Notice: out += "<font size=\"11\" color=\"#a9a398\">" + t + "</font>\n<font size=\"8\"> </font>\n"; break;
            case Entry::Closing: out += "\n\n" + t; break;
        }
    }
    return out;
}

std::string plainText(const std::string& lang) {
    std::string out;
    for (const Entry& e : entries(lang)) {
        switch (e.kind) {
            case Entry::Title: out += e.text + "\n"; break;
            case Entry::Heading: out += "\n" + e.text + "\n"; break;
            case Entry::Line: out += "  " + e.text + "\n"; break;
            case Entry::Work: out += "  " + e.text + "\n"; break;
            case Entry::Notice: out += "    " + e.text + "\n"; break;
            case Entry::Closing: out += "\n" + e.text + "\n"; break;
        }
    }
    return out;
}

std::vector<std::string> licenceFiles() {
    std::vector<std::string> out;
    auto add = [&](const std::string& files) {
        // Empty pieces are dropped: in "a.txt  b.txt" the second space gives end == at == 6,
        // nothing is added, and the next piece starts at 7.
        for (size_t at = 0; at < files.size();) {
            size_t end = files.find(' ', at);
            if (end == std::string::npos) end = files.size();
            if (end > at) out.push_back(files.substr(at, end - at));
            at = end + 1;
        }
    };
    pugi::xml_node credits = document().child("credits");
    // The works' files come first, then the full texts. A file named by two works is listed twice.
    for (pugi::xml_node part : credits.children("works"))
        for (pugi::xml_node work : part.children("work")) add(work.attribute("file").value());
    for (pugi::xml_node texts : credits.children("texts")) add(texts.attribute("file").value());
    return out;
}

}  // namespace game::credits
