/*
 * CXmlDocument parses or loads a document, walks it with a cursor made of a current element and a
 * current child, reads tag names, texts and attributes, and builds documents with AddElement,
 * AddChild and the attribute setters. ToBytes and SaveFile write one element a line, indented by
 * tabs and ended by CR LF. Text is kept as bytes whatever the declaration says, and a failed parse
 * leaves the previous document in place.
 */
#include "xml/XmlDocument.h"

#include "platform/system/AtomicFile.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

// The form the program writes: declaration, one element a line, tabs, CR LF.
const std::string GbkDocument = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
                                "<OutSoft>\r\n"
                                "\t<Item Path=\"C:\\证券\\交易.exe\">交易软件</Item>\r\n"
                                "\t<Item Path=\"D:\\表\\x.lnk\">行情表</Item>\r\n"
                                "</OutSoft>\r\n";

// The document is returned even after a failed parse, so the test reports the error and carries
// on.
CXmlDocument Parsed(std::string_view bytes) {
    CXmlDocument document;
    auto parsed = document.Parse(bytes);
    EXPECT_TRUE(parsed) << (parsed ? "" : parsed.GetError().Message);
    return document;
}

// The file declares utf-8 but holds GBK bytes; an exact copy after saving shows that no conversion
// happens in either direction.
TEST(XmlDocument, GbkBytesSurviveLoadAndSaveExactly) {
    TempFolder folder;
    const auto file = folder.Path / "OutSoft.xml";
    ASSERT_TRUE(plat::WriteFileAtomically(file, GbkDocument));

    CXmlDocument document;
    ASSERT_TRUE(document.LoadFile(file));
    // Without a name FindElement goes to the top-level element; FindChild then stops at the first
    // Item.
    ASSERT_TRUE(document.FindElement());
    ASSERT_TRUE(document.FindChild("Item"));
    EXPECT_EQ(document.ChildText(), "交易软件");
    EXPECT_EQ(document.ChildAttribute("Path"), "C:\\证券\\交易.exe");

    const auto copy = folder.Path / "copy.xml";
    ASSERT_TRUE(document.SaveFile(copy));
    auto saved = plat::ReadWholeFile(copy);
    ASSERT_TRUE(saved);
    EXPECT_EQ(*saved, GbkDocument);
    // Only the two files: the temporary file of the save is gone.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path), {}), 2);
}

TEST(XmlDocument, EntitiesAreResolvedOnReadingAndWrittenOnSaving) {
    // The five predefined entities and both forms of character reference are resolved; an unknown
    // entity and a bare ampersand are kept as written.
    CXmlDocument document =
        Parsed("<R a='&quot;x\"&apos;&lt;&gt;&amp;'>&amp;&lt;&#20013;&#x41;&bogus; & ;</R>");
    ASSERT_TRUE(document.FindElement("R"));
    EXPECT_EQ(document.Attribute("a"), "\"x\"'<>&");
    // A character reference becomes GBK bytes like the rest of the text; unknown ones stay as written.
    EXPECT_EQ(document.Text(), "&<中A&bogus; & ;");
    // On writing, ampersands and angle brackets are escaped everywhere, and quotes and apostrophes
    // too inside attributes.
    EXPECT_EQ(document.ToBytes(),
              "<R a=\"&quot;x&quot;&apos;&lt;&gt;&amp;\">&amp;&lt;中A&amp;bogus; &amp; ;</R>\r\n");
}

TEST(XmlDocument, ValuesWithLineBreaksTabsAndCdataRoundTrip) {
    CXmlDocument document;
    ASSERT_TRUE(document.AddElement("R", "line1\r\nline2\t'end'"));
    ASSERT_TRUE(document.SetAttribute("a", "x\ny\tz\r"));
    ASSERT_TRUE(document.AddChild("C"));

    // Line breaks and tabs in texts and attribute values must come back unchanged from ToBytes and
    // Parse.
    CXmlDocument again = Parsed(document.ToBytes());
    ASSERT_TRUE(again.FindElement());
    EXPECT_EQ(again.Text(), "line1\r\nline2\t'end'");
    EXPECT_EQ(again.Attribute("a"), "x\ny\tz\r");

    // The two CDATA sections join up: "a]]" and ">&amp;" give a]]>&amp;, with no entity resolved
    // inside them.
    CXmlDocument cdata = Parsed("<R><![CDATA[a]]]]><![CDATA[>&amp;]]></R>");
    ASSERT_TRUE(cdata.FindElement());
    EXPECT_EQ(cdata.Text(), "a]]>&amp;");
    // Writing this text back must still parse to the same value, even though it contains the
    // sequence that ends a CDATA section.
    CXmlDocument cdataAgain = Parsed(cdata.ToBytes());
    ASSERT_TRUE(cdataAgain.FindElement());
    EXPECT_EQ(cdataAgain.Text(), "a]]>&amp;");
}

TEST(XmlDocument, SearchesRunAfterTheCurrentPositionAndDoNotMoveOnFailure) {
    CXmlDocument document = Parsed("<!-- lead --><Root><A>1</A><B/><A>2</A><C>3</C></Root>");
    // Child searches need a current element, which only FindElement gives.
    EXPECT_FALSE(document.FindChild("A")); // no current element yet
    ASSERT_TRUE(document.FindElement());
    EXPECT_EQ(document.TagName(), "Root");
    // FindElement moves forward past the current top-level element, and the leading comment is
    // never a match.
    EXPECT_FALSE(document.FindElement()); // only one top-level element

    ASSERT_TRUE(document.FindChild("B"));
    EXPECT_FALSE(document.FindChild("X"));
    EXPECT_EQ(document.ChildTagName(), "B"); // still there
    ASSERT_TRUE(document.FindChild("A"));
    // Searches start after the current child: from B, the first A is already passed, so the A
    // found is the one holding 2.
    EXPECT_EQ(document.ChildText(), "2"); // the A before B is behind us
    EXPECT_FALSE(document.FindChild("B"));
    EXPECT_EQ(document.ChildText(), "2");
    ASSERT_TRUE(document.FindChild());
    EXPECT_EQ(document.ChildTagName(), "C");
    EXPECT_FALSE(document.FindChild());
    EXPECT_EQ(document.ChildAttribute("none"), std::nullopt);
}

TEST(XmlDocument, EnterAndLeave) {
    CXmlDocument document = Parsed("<Root><L><I v='1'/><I v='2'/></L><M/></Root>");
    ASSERT_TRUE(document.FindElement());
    // Leave fails at the top level and Enter needs a current child to step into.
    EXPECT_FALSE(document.Leave()); // the top level has no parent element
    EXPECT_FALSE(document.Enter()); // no current child
    ASSERT_TRUE(document.FindChild("L"));
    ASSERT_TRUE(document.Enter());
    EXPECT_EQ(document.TagName(), "L");
    ASSERT_TRUE(document.FindChild("I"));
    ASSERT_TRUE(document.FindChild("I"));
    EXPECT_EQ(document.ChildAttribute("v"), "2");
    // Leave makes the parent current again and keeps the element just left as its current child,
    // so FindChild carries on after L and finds M.
    ASSERT_TRUE(document.Leave());
    EXPECT_EQ(document.TagName(), "Root");
    EXPECT_EQ(document.ChildTagName(), "L"); // the element left is the current child
    ASSERT_TRUE(document.FindChild());
    EXPECT_EQ(document.ChildTagName(), "M");
    // ResetPos moves back before the top-level element, which is why TagName is then empty.
    document.ResetPos();
    EXPECT_EQ(document.TagName(), "");
    ASSERT_TRUE(document.FindElement("Root"));
}

TEST(XmlDocument, MalformedInputIsAnErrorAndKeepsTheDocument) {
    CXmlDocument document = Parsed("<Kept/>");
    for (std::string_view bad :
         {"", "   ", "<R>", "<R></S>", "<R/><S/>", "text<R/>", "<R/>tail", "<R a='1/>"}) {
        EXPECT_FALSE(document.Parse(bad)) << bad;
        // FindElement only finds the single top-level element once, so every round has to reset
        // the position to see it again.
        document.ResetPos();
        ASSERT_TRUE(document.FindElement()) << bad;
        EXPECT_EQ(document.TagName(), "Kept") << bad;
    }
    TempFolder folder;
    // A missing file fails the same way as malformed text.
    EXPECT_FALSE(document.LoadFile(folder.Path / "missing.xml"));
}

TEST(XmlDocument, BuildsDocumentsOneElementALine) {
    CXmlDocument document;
    document.SetDeclaration("utf-8");
    ASSERT_TRUE(document.AddElement("OutSoft"));
    // There is room for one top-level element only, so a second AddElement fails.
    EXPECT_FALSE(document.AddElement("Second")); // a document has one top-level element
    ASSERT_TRUE(document.AddChild("Item", "A&B"));
    // SetChildAttribute acts on the child added last; setting Path twice below keeps only the
    // second value.
    ASSERT_TRUE(document.SetChildAttribute("Path", "C:\\a<b>.exe"));
    ASSERT_TRUE(document.AddChild("Item", "\"x\""));
    ASSERT_TRUE(document.SetChildAttribute("Path", ""));
    ASSERT_TRUE(document.SetChildAttribute("Path", "it's"));
    // A child with no text is written as a self-closing element.
    ASSERT_TRUE(document.AddChild("Empty"));
    EXPECT_EQ(document.ToBytes(), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
                                  "<OutSoft>\r\n"
                                  "\t<Item Path=\"C:\\a&lt;b&gt;.exe\">A&amp;B</Item>\r\n"
                                  "\t<Item Path=\"it&apos;s\">&quot;x&quot;</Item>\r\n"
                                  "\t<Empty/>\r\n"
                                  "</OutSoft>\r\n");

    // A declaration set again replaces the old one; children are inserted after the current child.
    document.SetDeclaration("gbk");
    document.ResetPos();
    ASSERT_TRUE(document.FindElement());
    ASSERT_TRUE(document.FindChild("Item"));
    // The search made the first Item the current child, so Between goes in right after it, and the
    // declaration set again replaces the old one.
    ASSERT_TRUE(document.AddChild("Between"));
    auto bytes = document.ToBytes();
    EXPECT_TRUE(bytes.starts_with("<?xml version=\"1.0\" encoding=\"gbk\"?>\r\n<OutSoft>\r\n")) << bytes;
    EXPECT_NE(bytes.find("</Item>\r\n\t<Between/>\r\n\t<Item"), std::string::npos) << bytes;
}

TEST(XmlDocument, MixedContentKeepsItsText) {
    CXmlDocument document = Parsed("<R>\r\n  <A>x</A>\r\n  <B>one <i>two</i> three</B>\r\n</R>");
    // Whitespace between elements is replaced by the writer's own tabs and CR LF, while the mixed
    // content of B is written back inline as it was.
    EXPECT_EQ(document.ToBytes(), "<R>\r\n\t<A>x</A>\r\n\t<B>one <i>two</i> three</B>\r\n</R>\r\n");
}

TEST(XmlDocument, SavingIntoAMissingFolderFails) {
    TempFolder folder;
    CXmlDocument document = Parsed("<R/>");
    // SaveFile does not create missing folders, so the save fails.
    EXPECT_FALSE(document.SaveFile(folder.Path / "no" / "such.xml"));
}

} // namespace
