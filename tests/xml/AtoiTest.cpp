/*
 * AtoI reads a string view the way atoi does: it skips leading whitespace, takes one optional sign
 * and then decimal digits up to the first other character, gives 0 when there are no digits, and
 * clamps overflow to INT_MAX or INT_MIN.
 */
#include "xml/Atoi.h"

#include <climits>
#include <gtest/gtest.h>

TEST(AtoI, ReadsLikeAtoi) {
    const struct {
        std::string_view Text;
        int Value;
    } cases[] = {
        {"8000", 8000},
        {"  42", 42},
        {"\t\n-17x", -17},
        {"+5", 5},
        {"", 0},
        {"abc", 0},
        {"12abc", 12},
        {"- 3", 0},
        {"0x10", 0},
        {"007", 7},
        {"2147483647", INT_MAX},
        {"99999999999999999999", INT_MAX},
        {"-2147483648", INT_MIN},
        {"-99999999999", INT_MIN},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AtoI(c.Text), c.Value) << c.Text;
}
