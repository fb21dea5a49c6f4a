/*
 * Checks the quote node files against bytes written out by hand: how a node name gives its kind
 * and market, how code-list and index-report files split into fixed-size records and are built
 * back, and how a quote stream of tagged items becomes fixed-size quote records. Each parser
 * answers falsy or empty on input it cannot split whole, so the tests pair good inputs with cut
 * ones.
 */
#include "quote/NodeNames.h"
#include "quote/NodeRecords.h"
#include "quote/QuoteStream.h"

#include "tests/quote/TestBytes.h"

#include <gtest/gtest.h>

using namespace quote;

// The kind comes from the name's ending, matched in any case, while the market needs an upper-case
// "\SH\" or "\SZ\" somewhere in the name and is found even when the kind is None. "XmlErr.MSG" is
// a Message although "Xml" is in it, and a bare "COD" without a dot has no kind.
TEST(NodeNames, KindAndMarket) {
    struct Case {
        std::string Name;
        NodeKind Kind;
        std::string_view Market;
    };
    const Case cases[] = {
        {"Root\\SZ\\HQ\\SZ.COD", NodeKind::CodeList, "SZ"},
        {"Root\\SH\\HQ\\000001.RPT", NodeKind::Report, "SH"},
        {"root\\sh\\hq\\000001.rpt", NodeKind::Report, ""}, // the ending ignores case, the market does not
        {"Root\\SH\\HQ\\1.SRPT", NodeKind::QuoteStream, "SH"},
        {"Root\\SH\\HQ\\1.srpt", NodeKind::QuoteStream, "SH"},
        {"Root\\Msg\\20240102.Msg", NodeKind::Message, ""},
        {"Root\\System\\Config.xml", NodeKind::Config, ""},
        {"Root\\System\\XmlErr.MSG", NodeKind::Message, ""},
        {"Root\\SH\\SZ\\x.COD", NodeKind::CodeList, "SH"}, // "\SH\" is tested first
        {"", NodeKind::None, ""},
        {"Root\\SH\\HQ\\000001.TXT", NodeKind::None, "SH"},
        {"COD", NodeKind::None, ""},
        // A double-byte character whose trail byte looks like "c" stays as it is.
        {"Root\\System\\\xB0"
         "config.xml",
         NodeKind::None, ""},
        {"Root\\System\\\xB0"
         "Config.xml",
         NodeKind::Config, ""},
        {"Root\\SH\\行情.cod", NodeKind::CodeList, "SH"},
    };
    for (const Case& c : cases) {
        // Puts the case's name on any failure, since the whole table runs inside one test.
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(NodeKindOf(c.Name), c.Kind);
        EXPECT_EQ(MarketOf(c.Name), c.Market);
    }
}

// A code-list record is 34 bytes: a 10-byte code field, a 20-byte name field and a little-endian
// 32-bit attribute read as signed, so 0xFFFFFFFF comes back as -1.
TEST(NodeRecords, CodeList) {
    const std::string first = FieldText("600000", 10) + FieldText("浦发银行", 20) + Le32(3);
    const std::string second = FieldText("600004", 10) + FieldText("白云机场", 20) + Le32(0xFFFFFFFF);
    auto records = ParseCodeRecords(first + second);
    ASSERT_TRUE(records);
    ASSERT_EQ(records->size(), 2u);
    EXPECT_EQ((*records)[0].Code, "600000");
    EXPECT_EQ((*records)[0].Name, "浦发银行");
    EXPECT_EQ((*records)[0].Attribute, 3);
    EXPECT_EQ((*records)[1].Attribute, -1);

    std::string built;
    // Building a record must give exactly the bytes the parser took, which keeps the two in step.
    AppendCodeRecord(built, {"600000", "浦发银行", 3});
    EXPECT_EQ(built, first);

    // An empty file is refused rather than read as no records, and a length that is not a multiple
    // of 34 is refused whole.
    EXPECT_FALSE(ParseCodeRecords(""));
    EXPECT_FALSE(ParseCodeRecords(first + "x"));          // 35 bytes
    EXPECT_FALSE(ParseCodeRecords(first + second + "x")); // a truncated third record
}

// The 71-byte index record has its stamp in the first 8 bytes, the code at offset 13, the previous
// close at 23, the latest value at 39 and the amount at 51; 0x7F fills the bytes between, so an
// accessor reading the wrong offset would not get the expected value.
TEST(NodeRecords, IndexReport) {
    const std::string record = Le32s({0x01020304, 0}) + std::string(5, '\x7F') + FieldText("000001", 10) +
                               LeFloat(3050.5f) + std::string(12, '\x7F') + LeFloat(3061.25f) +
                               std::string(8, '\x7F') + LeFloat(4.5e11f) + std::string(16, '\x7F');
    ASSERT_EQ(record.size(), IndexRecordSize);
    // A record whose first 13 bytes are zero has no stamp but still yields its code.
    const std::string unstamped = std::string(13, '\0') + FieldText("399001", 10) + std::string(48, '\0');
    auto records = ParseIndexRecords(record + unstamped);
    ASSERT_TRUE(records);
    ASSERT_EQ(records->size(), 2u);
    const IndexRecord& sh = (*records)[0];
    EXPECT_TRUE(sh.HasStamp());
    EXPECT_EQ(sh.Code(), "000001");
    EXPECT_EQ(sh.PreviousClose(), 3050.5f);
    EXPECT_EQ(sh.LatestValue(), 3061.25f);
    EXPECT_EQ(sh.Amount(), 4.5e11f);
    EXPECT_EQ(std::string(sh.Bytes.begin(), sh.Bytes.end()), record) << "carried unchanged";
    EXPECT_FALSE((*records)[1].HasStamp());
    EXPECT_EQ((*records)[1].Code(), "399001");

    const IndexRecord built = BuildIndexRecord({0x01020304, "000001", 3050.5f, 3061.25f, 4.5e11f});
    EXPECT_EQ(built.Code(), "000001");
    EXPECT_EQ(std::string(built.Bytes.begin(), built.Bytes.begin() + 8), Le32s({0x01020304, 0}));
    EXPECT_EQ(built.LatestValue(), 3061.25f);

    EXPECT_FALSE(ParseIndexRecords(""));
    // 70 bytes is one short of a record and 111 bytes leaves a 40-byte tail; both are refused.
    EXPECT_FALSE(ParseIndexRecords(record.substr(0, 70)));
    EXPECT_FALSE(ParseIndexRecords(record + record.substr(0, 40)));
}

// Each item is 5 bytes, a tag then a little-endian value; a 'C' item opens a new record and its
// value is written as at least six digits, so 1 gives "000001". The 4-byte "CABC" tail is too
// short for an item and is dropped.
TEST(QuoteStream, ItemsBecomeRecords) {
    auto item = [](char tag, std::uint32_t value) { return std::string(1, tag) + Le32(value); };
    const std::string stream = item('N', 0x1111) + item('C', 600000) + item('L', 0x3F800000) +
                               item('V', 0xFFFFFFF0) + item('E', 9) + item('z', 9) + item('C', 1) +
                               item('S', 5) + item('N', 0x2222) +
                               std::string("CABC"); // a trailing item shorter than 5 bytes
    auto records = ParseQuoteStream(stream, "SH");
    ASSERT_EQ(records.size(), 2u);

    const QuoteRecord& first = records[0];
    EXPECT_EQ(first.Market(), "SH");
    EXPECT_EQ(first.Code(), "600000");
    EXPECT_EQ(first.Value('N'), 0x1111u) << "items before the first C belong to the first record";
    EXPECT_EQ(first.Value('L'), 0x3F800000u);
    EXPECT_EQ(first.Value('V'), 0xFFFFFFF0u);
    EXPECT_EQ(first.Value('S'), std::nullopt);
    // The 128-byte record puts the market at offset 8, the code at 13, 'L' at 24, 'N' at 40 and
    // 'V' at 48; the words set to 1 come from no item of this record.
    const std::string expectedFirst =
        std::string(8, '\0') + FieldText("SH", 5) + FieldText("600000", 10) + std::string(1, '\0') +
        Le32(0x3F800000) + Le32s({0, 0, 0}) + Le32(0x1111) + Le32(0) + Le32s({0xFFFFFFF0, 0}) +
        Le32s({0, 0, 0, 0, 0, 0}) + Le32s({1, 0, 0, 0, 1, 1, 0, 0, 0, 0}) + std::string(8, '\0');
    ASSERT_EQ(expectedFirst.size(), QuoteRecordSize);
    EXPECT_EQ(std::string(first.Bytes.begin(), first.Bytes.end()), expectedFirst);

    const QuoteRecord& second = records[1];
    EXPECT_EQ(second.Code(), "000001");
    EXPECT_EQ(second.Value('S'), 5u);
    EXPECT_EQ(second.Value('N'), 0x2222u);
    EXPECT_EQ(second.Value('L'), std::nullopt);

    EXPECT_TRUE(ParseQuoteStream(item('N', 1) + item('L', 2), "SZ").empty()) << "no C, no record";
    EXPECT_TRUE(ParseQuoteStream("", "SZ").empty());
    // Seven digits fill the code as they are, with no cut or padding.
    EXPECT_EQ(ParseQuoteStream(item('C', 1234567), "SZ")[0].Code(), "1234567");
    // 0x80000000 is read as signed, -2147483648, and its text is cut to the 9 characters that fit
    // the 10-byte code field with its NUL.
    EXPECT_EQ(ParseQuoteStream(item('C', 0x80000000), "SZ")[0].Code(), "-21474836")
        << "cut to the code field";

    std::string built;
    AppendQuoteItem(built, 'C', 600000);
    EXPECT_EQ(built, item('C', 600000));
}
