// Page addresses and their page token: the hexadecimal form, the server's time stamp, and where the
// token goes.
#include "web/PageAddress.h"

#include "crypto/SystemCipher.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <time.h>

namespace {

// 2010-01-05 09:30:00 UTC.
constexpr plat::WallMillis ServerNineThirty = 1'262'683'800'000;

std::string Unhex(std::string_view hex) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
    return bytes;
}

class PageAddress : public testing::Test {
protected:
    PageAddress() {
        ::setenv("TZ", "UTC", 1);
        ::tzset();
        // The client's clock runs 90 s ahead of the server's; a minute has passed since 9:30.
        Clock.SetWallTime(ServerNineThirty + 90'000 + 60'000);
    }

    plat::ManualClock Clock;
    plat::ScopedClock Installed{Clock};
};

TEST_F(PageAddress, HexEncodeWritesTwoUpperCaseDigitsPerByte) {
    EXPECT_EQ(HexEncode("AB"), "4142");
    EXPECT_EQ(HexEncode(std::string("\xAF\x00\x0F", 3)), "AF000F");
    EXPECT_EQ(HexEncode(""), "");
}

TEST_F(PageAddress, TheStampIsTheServersLocalTime) {
    EXPECT_EQ(ClockStamp(90), "01050931");
    EXPECT_EQ(ClockStamp(0), "01050932");
    // Eleven hours back on the server: the day before.
    EXPECT_EQ(ClockStamp(90 + 11 * 3600), "01042231");
}

struct AddressCase {
    const char* Address;
    const char* Expected; // the address before the token; empty: returned as it is
};

class PageAddresses : public PageAddress, public testing::WithParamInterface<AddressCase> {};

TEST_P(PageAddresses, RelativeOnesGoAfterTheDomainWithTheTokenAbsoluteOnesStayAsTheyAre) {
    const AddressCase& c = GetParam();
    const PageTokenInputs inputs{"http://www.example.cn/", "T1CKET", 90};
    const std::string address = BuildPageAddress(c.Address, inputs);
    if (std::string_view(c.Expected).empty()) {
        EXPECT_EQ(address, c.Address);
        return;
    }
    ASSERT_TRUE(address.starts_with(c.Expected)) << address;
    const std::string token = address.substr(std::string_view(c.Expected).size());
    EXPECT_EQ(Tessal::Security::Cryptography::DecryptString(Unhex(token)), "T1CKET|01050931");
}

INSTANTIATE_TEST_SUITE_P(
    Web, PageAddresses,
    testing::Values(AddressCase{"Track/Today.aspx", "http://www.example.cn/Track/Today.aspx?v="},
                    AddressCase{"Track/Today.aspx?id=3", "http://www.example.cn/Track/Today.aspx?id=3&v="},
                    AddressCase{"http://other.cn/page.aspx", ""},
                    // Only the exact lower-case scheme counts as absolute.
                    AddressCase{"HTTP://other.cn/page.aspx",
                                "http://www.example.cn/HTTP://other.cn/page.aspx?v="},
                    AddressCase{"", "http://www.example.cn/?v="}),
    [](const testing::TestParamInfo<AddressCase>& p) { return "Case" + std::to_string(p.index); });

TEST_F(PageAddress, WithoutATicketTheTokenHoldsOnlyTheStamp) {
    const std::string address = BuildPageAddress("a.aspx", PageTokenInputs{"http://d/", "", 0});
    ASSERT_TRUE(address.starts_with("http://d/a.aspx?v="));
    EXPECT_EQ(Tessal::Security::Cryptography::DecryptString(Unhex(address.substr(18))), "|01050932");
}

} // namespace
