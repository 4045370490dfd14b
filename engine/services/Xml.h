#pragma once
// Reading XML documents: the text catalogues, the configuration document, clips.
//
// Parse flags: pugi::parse_default, which is parse_cdata | parse_escapes |
// parse_wconv_attribute | parse_eol. CDATA sections become nodes of their own
// whose text is kept byte for byte (quotes, ampersands, "<", markup, spaces);
// only line ends are normalised ("\r\n" and "\r" become "\n"), as every XML
// reader must. parse_ws_pcdata stays off on purpose: with it, the indentation
// before a CDATA section would become the element's first text and hide the
// CDATA text from child_value(). Read element texts with xmlText(), which
// joins every text and CDATA child (a text holding "]]>" has to be split over
// two sections). pugixml does not check every rule of well-formedness (a
// repeated attribute passes, the first one wins); what it refuses, we refuse.
#include <pugixml.hpp>

#include <string>
#include <string_view>

namespace eng {

constexpr unsigned kXmlParseFlags = pugi::parse_default;

// Parses text into doc. On a malformed document (or one without exactly one
// root element) answers false, leaves doc empty, puts the reason and byte
// offset into *error (if given) and traces it under the name `what`.
bool parseXml(pugi::xml_document& doc, std::string_view text, std::string* error,
              std::string_view what = "document");

// The text of an element: its text and CDATA children joined, in order.
std::string xmlText(const pugi::xml_node& node);

}  // namespace eng
