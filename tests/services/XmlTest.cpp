// Reading the game's XML documents: CDATA texts come through exactly, and a
// malformed document is refused with a reason.
#include "engine/services/Trace.h"
#include "engine/services/Xml.h"

#include <gtest/gtest.h>

namespace {

// The document is laid out the way a person would indent it, so the test covers both what CDATA
// must keep (quotes, ampersands, tags, tabs) and what the parser may drop, namely the whitespace
// around a CDATA section.
TEST(Xml, CdataTextIsKeptExactly) {
    const std::string doc =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
        "<subtitle>\n"
        "  <dia>\n"
        "    <door_locked>\n"
        "      <cn><![CDATA[门锁着。“钥匙” & 'key' \"<b>\"]]></cn>\n"
        "      <en>\n"
        "        <![CDATA[He said \"it's locked\" & left.\n"
        "Second line: <font color='#ff0000'>red</font> &amp; &lt;not an entity&gt;\r\n"
        "\tthird, after a tab]]>\n"
        "      </en>\n"
        "    </door_locked>\n"
        "    <blank><cn><![CDATA[  ]]></cn><en><![CDATA[]]></en></blank>\n"
        "    <split><en><![CDATA[a ]]]]><![CDATA[> b]]></en></split>\n"
        "  </dia>\n"
        "</subtitle>\n";
    pugi::xml_document xml;
    std::string error;
    ASSERT_TRUE(eng::parseXml(xml, doc, &error)) << error;
    // A missing element gives a null node in pugixml, not a crash, so a wrong path here would show
    // up as empty text in the comparisons below.
    pugi::xml_node entry = xml.child("subtitle").child("dia").child("door_locked");
    EXPECT_EQ(eng::xmlText(entry.child("cn")), "门锁着。“钥匙” & 'key' \"<b>\"");
    const std::string english =
        "He said \"it's locked\" & left.\n"
        "Second line: <font color='#ff0000'>red</font> &amp; &lt;not an entity&gt;\n"  // CRLF read as LF
        "\tthird, after a tab";
    EXPECT_EQ(eng::xmlText(entry.child("en")), english);
    // child_value() returns the first text child only. Had the newline and spaces before the CDATA
    // been kept as a node, it would return those, even if xmlText still gave the right words.
    EXPECT_STREQ(entry.child("en").child_value(), english.c_str()) << "the indentation is not a text of its own";
    pugi::xml_node dia = xml.child("subtitle").child("dia");
    // Whitespace inside CDATA is content, so two spaces stay two spaces and an empty section reads
    // as an empty string.
    EXPECT_EQ(eng::xmlText(dia.child("blank").child("cn")), "  ");
    EXPECT_EQ(eng::xmlText(dia.child("blank").child("en")), "");
    // A CDATA section cannot hold its own end mark, so the source splits it: the first section
    // gives "a ]]", the second "> b", and xmlText has to join both.
    EXPECT_EQ(eng::xmlText(dia.child("split").child("en")), "a ]]> b");
}

TEST(Xml, TheConfigurationDocumentReadsItsAddressesAndInfo) {
    const std::string doc =
        "<configuration trackingUrl=\"http://t.test/track?game=7keys&amp;v=2\" tracking_ANDROID=\"http://t.test/i\">"
        "<info><cn><![CDATA[新版本 & 更多]]></cn><en><![CDATA[New version & more]]></en></info>"
        "</configuration>";
    pugi::xml_document xml;
    // A null error pointer is allowed for callers that do not want the reason.
    ASSERT_TRUE(eng::parseXml(xml, doc, nullptr));
    pugi::xml_node root = xml.document_element();
    // Attributes, unlike CDATA, have their entities decoded: &amp; in the source comes back as a
    // plain &.
    EXPECT_STREQ(root.attribute("trackingUrl").value(), "http://t.test/track?game=7keys&v=2");
    EXPECT_STREQ(root.attribute("tracking_ANDROID").value(), "http://t.test/i");
    EXPECT_EQ(eng::xmlText(root.child("info").child("en")), "New version & more");
}

TEST(Xml, MalformedDocumentsAreRefusedWithAReason) {
    std::vector<std::string> lines;
    // The sink holds lines by reference, so the previous sink goes back at the end of the test,
    // while lines still exists.
    auto previous = eng::setTraceSink([&](std::string_view l) { lines.emplace_back(l); });
    // The last entry passes its length, 3 + 1 + 4 = 8 bytes, because a string built from the
    // literal alone would stop at the NUL and become just "<a>".
    const std::vector<std::string> bad = {
        "",
        "   \n",
        "just text",
        "<config>",
        "<a></b>",
        "<a/><b/>",
        "<a><![CDATA[never closed</a>",
        "<html><body>502 Bad Gateway</body>",
        std::string("<a>\0</a>", 8),
    };
    for (const auto& text : bad) {
        SCOPED_TRACE(text);
        // Cleared for each document, so that the count of one below means one trace line per
        // refusal.
        lines.clear();
        pugi::xml_document xml;
        std::string error;
        EXPECT_FALSE(eng::parseXml(xml, text, &error, "configuration"));
        EXPECT_FALSE(error.empty());
        EXPECT_FALSE(xml.document_element()) << "nothing half-read is left";
        ASSERT_EQ(lines.size(), 1u);
        // The name given as the last argument to parseXml must appear in the trace, so a reader of
        // the log can tell which document was bad.
        EXPECT_NE(lines[0].find("configuration is not well-formed XML"), std::string::npos) << lines[0];
    }
    eng::setTraceSink(previous);
}

}  // namespace
