/*
 * Checks GBK and UTF-8 conversion: the strict functions round-trip text exactly and fail on
 * malformed bytes, while the lossy variant writes a bad byte as a \xNN escape.
 */
#include "platform/Text.h"

#include <gtest/gtest.h>

TEST(Text, GbkRoundTrip) {
    const std::string gbk = "登录失败！"; // GBK bytes: the tests are compiled like the product
    auto utf8 = plat::GbkToUtf8(gbk);
    ASSERT_TRUE(utf8);
    EXPECT_EQ(*utf8, "\xE7\x99\xBB\xE5\xBD\x95\xE5\xA4\xB1\xE8\xB4\xA5\xEF\xBC\x81");
    auto back = plat::Utf8ToGbk(*utf8);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, gbk);
}

TEST(Text, BadBytesAreReportedNotMangled) {
    EXPECT_FALSE(plat::GbkToUtf8("ab\xFF"));
    EXPECT_FALSE(plat::Utf8ToGbk("\xC3"));
    EXPECT_EQ(plat::GbkToUtf8Lossy("ab\xFF" "c"), "ab\\xFFc");
}
