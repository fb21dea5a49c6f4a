/*
 * CUIXml takes a Base64 text, decodes it, reads the XML in its declared encoding and answers
 * attribute queries by slash-separated paths from the document element, giving GBK text, integers
 * or flags, or nullopt when a step is missing. Base64Lines builds the service's file form, Utf8
 * converts the GBK literals, and Loaded ties the two to LoadText.
 */
#include "xml/UIXml.h"

#include "platform/Text.h"
#include "platform/system/AtomicFile.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

namespace {

// Base64 in lines of 76 characters ending in CR LF, as the service writes the file.
std::string Base64Lines(std::string_view bytes) {
    // Four characters for every three bytes, rounded up, plus one for the terminating NUL that
    // EVP_EncodeBlock writes: 10 bytes need 4 * 4 + 1 = 17.
    std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                        reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    // The returned count leaves out the NUL, so the resize drops it.
    text.resize(static_cast<std::size_t>(n));
    std::string lines;
    // Every line, the last one included, ends in CR LF: 100 characters become a line of 76 and a
    // line of 24.
    for (std::size_t i = 0; i < text.size(); i += 76)
        lines += text.substr(i, 76) + "\r\n";
    return lines;
}

std::string Utf8(std::string_view gbk) {
    auto utf8 = plat::GbkToUtf8(gbk);
    // A failed conversion fails the test and gives an empty string rather than throwing.
    EXPECT_TRUE(utf8);
    return utf8 ? *utf8 : std::string();
}

// The literal is GBK bytes; item3 and item4 give respond values that are only partly numeric,
// which the integer tests rely on.
const std::string MenuBody = "<menulist>"
                             "<menu0 title='栏目' icon1='a.ico' icon2='b.ico'/>"
                             "<menu1 title='首页' icon='m1.ico' link='Track/Main.aspx?a=1&amp;b=2'>"
                             "<item1 title='今日' respond='1'/>"
                             "<item2 title='历史' respond='0'/>"
                             "<item3 title='x' respond='1abc'/>"
                             "<item4 title='y' respond=' 2'/>"
                             "</menu1>"
                             "<trayicons><item1 icon='t.ico' tip='消息' link=''/></trayicons>"
                             "</menulist>";

// The object is returned even when loading failed, so one bad document fails its expectations
// without stopping the test.
CUIXml Loaded(std::string_view documentBytes) {
    CUIXml xml;
    auto loaded = xml.LoadText(Base64Lines(documentBytes));
    EXPECT_TRUE(loaded) << (loaded ? "" : loaded.GetError().Message);
    return xml;
}

TEST(UIXml, PathsFindElementsFromTheDocumentElement) {
    CUIXml xml = Loaded("<?xml version=\"1.0\" encoding=\"gb2312\"?>\r\n" + MenuBody);
    // A path must start at the document element's own name; a trailing slash is accepted, but an
    // empty step or a step below a leaf finds nothing.
    const struct {
        std::string_view Path, Attribute;
        std::optional<std::string> Value;
    } cases[] = {
        {"menulist/menu0", "title", "栏目"},
        {"menulist/menu0/", "icon2", "b.ico"},
        {"menulist/menu1", "link", "Track/Main.aspx?a=1&b=2"},
        {"menulist/menu1/item2", "title", "历史"},
        {"menulist/trayicons/item1", "link", ""}, // present and empty is found
        {"menulist/trayicons/item2", "icon", std::nullopt},
        {"menulist/menu1", "tip", std::nullopt},
        {"menulist/menu2", "title", std::nullopt},
        {"menulist/menu1/item1/deeper", "title", std::nullopt},
        {"menulist//menu1", "title", std::nullopt},
        {"other/menu1", "title", std::nullopt},
        {"menu1", "title", std::nullopt},
        {"", "title", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(xml.ReadText(c.Path, c.Attribute), c.Value) << c.Path << " " << c.Attribute;
}

// ReadInt parses as atoi does, so '1abc' gives 1 and ' 2' gives 2; ReadFlag is true only for the
// value 1, so 2 reads as false.
TEST(UIXml, IntegersAndFlags) {
    CUIXml xml = Loaded(Utf8(MenuBody));
    const struct {
        std::string_view Path;
        std::optional<int> Integer;
        std::optional<bool> Flag;
    } cases[] = {
        {"menulist/menu1/item1", 1, true},
        {"menulist/menu1/item2", 0, false},
        {"menulist/menu1/item3", 1, true},
        {"menulist/menu1/item4", 2, false},
        {"menulist/menu1/item9", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(xml.ReadInt(c.Path, "respond"), c.Integer) << c.Path;
        EXPECT_EQ(xml.ReadFlag(c.Path, "respond"), c.Flag) << c.Path;
    }
    // The element exists but lacks the attribute, so there is no flag either.
    EXPECT_EQ(xml.ReadFlag("menulist/menu1", "respond"), std::nullopt);
}

// Encoding names are matched without regard to case and may have spaces around the equals sign;
// without a declaration, and after a UTF-8 byte order mark, the bytes are read as UTF-8.
TEST(UIXml, DeclaredEncodingIsHonouredAndValuesComeOutAsGbk) {
    const struct {
        std::string Name, Bytes;
    } documents[] = {
        {"utf-8 declared", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + Utf8(MenuBody)},
        {"no declaration", Utf8(MenuBody)},
        {"declaration without encoding", "<?xml version='1.0'?>" + Utf8(MenuBody)},
        {"byte order mark", "\xEF\xBB\xBF" + Utf8(MenuBody)},
        {"gbk declared", "<?xml version=\"1.0\" encoding='GBK'?>" + MenuBody},
        {"gb2312 declared", "<?xml version=\"1.0\" encoding = \"gb2312\" ?>" + MenuBody},
    };
    for (const auto& d : documents) {
        CUIXml xml = Loaded(d.Bytes);
        EXPECT_EQ(xml.ReadText("menulist/menu1", "title"), "首页") << d.Name;
        EXPECT_EQ(xml.ReadText("menulist/trayicons/item1", "tip"), "消息") << d.Name;
    }
    // A character reference in a UTF-8 document reads as GBK as well.
    CUIXml reference = Loaded("<m t='&#x9996;&#39029;'/>");
    // One hexadecimal and one decimal character reference come out as the same GBK bytes as the
    // literal.
    EXPECT_EQ(reference.ReadText("m", "t"), "首页");
}

// Each case fails at a different step: invalid Base64, Base64 cut short of a full group, an
// unclosed element, bytes that are not valid UTF-8 where UTF-8 applies, an unsupported encoding
// name and a UTF-16 byte order mark.
TEST(UIXml, WhatCannotBeReadFailsToLoad) {
    const struct {
        std::string Name, Text;
    } cases[] = {
        {"not Base64", "@@@@"},
        {"cut Base64", "PG1lbnVsaXN0Lz"},
        {"not XML", Base64Lines("<menulist>")},
        {"GBK bytes declared as UTF-8", Base64Lines("<?xml version=\"1.0\" encoding=\"utf-8\"?>" + MenuBody)},
        {"GBK bytes without declaration", Base64Lines(MenuBody)},
        {"unsupported encoding", Base64Lines("<?xml version=\"1.0\" encoding=\"ISO-8859-5\"?><m/>")},
        {"UTF-16", Base64Lines(std::string("\xFF\xFE<\0m\0/\0>\0", 10))},
    };
    for (const auto& c : cases) {
        CUIXml xml;
        EXPECT_FALSE(xml.LoadText(c.Text)) << c.Name;
    }
}

TEST(UIXml, LoadsTheFile) {
    TempFolder folder;
    CUIXml xml;
    // The file does not exist yet, so loading fails before it is written.
    EXPECT_FALSE(xml.LoadFile(folder.Path / "menulist.xml"));
    ASSERT_TRUE(plat::WriteFileAtomically(folder.Path / "menulist.xml", Base64Lines(Utf8(MenuBody))));
    ASSERT_TRUE(xml.LoadFile(folder.Path / "menulist.xml"));
    EXPECT_EQ(xml.ReadText("menulist/menu1/item1", "title"), "今日");
}

} // namespace
