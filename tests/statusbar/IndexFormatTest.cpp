// The index panes' texts: two-decimal rounding, turnover units, the colour of the change, and the
// texts of records the connection lets through although they cannot be shown as a percentage.
#include "app/IndexFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(FormatFixed2, RoundsHalfAwayFromZeroFromSixDecimals) {
    const struct {
        double Value;
        const char* Text;
    } cases[] = {
        {3108.645, "3108.65"},
        {3108.644, "3108.64"},
        {-12.345, "-12.35"},
        {9.996, "10.00"}, // the integer part grows by a digit
        {-9.996, "-10.00"},
        {-0.004, "-0.00"},
        {0.005, "0.01"},
        {1.005, "1.01"}, // 1.00499999... prints as 1.005000: the six decimals decide
        {0, "0.00"},
        {100, "100.00"},
        {-0.0049999, "-0.01"}, // prints as -0.005000
        {12345678.125, "12345678.13"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatFixed2(c.Value), c.Text) << c.Value;
}

TEST(FormatFixed2, ValuesThatAreNotNumbersShowDashes) {
    for (double v : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                     std::numeric_limits<double>::quiet_NaN()})
        EXPECT_EQ(FormatFixed2(v), "--") << v;
}

TEST(FormatAmount, ChoosesTheUnitBySize) {
    const struct {
        float Value;
        const char* Text;
    } cases[] = {
        {123456789012.0f, "1234.57亿"},
        {56789000.0f, "5678.90万"},
        {9999.0f, "9999.00"},
        {100000000.0f, "1.00亿"},
        {99990000.0f, "9999.00万"},
        {10000.0f, "1.00万"},
        {0.0f, "0.00"},
        {-5000000.0f, "-5000000.00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatAmount(c.Value), c.Text) << c.Value;
}

TEST(FormatIndexPane, TextAndColourFollowTheChangeAsShown) {
    const struct {
        float Latest;
        float PreviousClose;
        float Amount;
        const char* Text;
        plat::Colour Colour;
    } cases[] = {
        {3100.0f, 3000.0f, 123456789012.0f, "上证: 3100.00    100.00    3.33%    1234.57亿", IndexUpColour},
        {2950.5f, 3000.0f, 56789000.0f, "上证: 2950.50    -49.50    -1.65%    5678.90万", IndexDownColour},
        // A fall too small to show is not coloured as a fall.
        {2999.996f, 3000.0f, 9999.0f, "上证: 3000.00    -0.00    -0.00%    9999.00", IndexFlatColour},
        {3000.0f, 3000.0f, 0.0f, "上证: 3000.00    0.00    0.00%    0.00", IndexFlatColour},
    };
    for (const auto& c : cases) {
        const IndexPaneContent content =
            FormatIndexPane(ShanghaiPaneName, c.Latest, c.PreviousClose, c.Amount);
        EXPECT_EQ(content.Text, c.Text);
        EXPECT_EQ(content.Colour, c.Colour) << c.Text;
    }
}

TEST(FormatIndexPane, APreviousCloseOfZeroShowsDashesForThePercentage) {
    const IndexPaneContent rising = FormatIndexPane(ShenzhenPaneName, 10500.25f, 0.0f, 56789000.0f);
    EXPECT_EQ(rising.Text, "深证: 10500.25    10500.25    --    5678.90万");
    EXPECT_EQ(rising.Colour, IndexUpColour);
    // Zero over zero is no number either.
    const IndexPaneContent empty = FormatIndexPane(ShenzhenPaneName, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(empty.Text, "深证: 0.00    0.00    --    0.00");
    EXPECT_EQ(empty.Colour, IndexFlatColour);
    // Figures that are no numbers at all never show as such.
    const IndexPaneContent broken =
        FormatIndexPane(ShenzhenPaneName, std::numeric_limits<float>::quiet_NaN(), 3000.0f, 1.0f);
    EXPECT_EQ(broken.Text, "深证: --    --    --    1.00");
    for (const auto& text : {rising.Text, empty.Text, broken.Text}) {
        EXPECT_EQ(text.find("nan"), std::string::npos) << text;
        EXPECT_EQ(text.find("inf"), std::string::npos) << text;
    }
}

} // namespace
