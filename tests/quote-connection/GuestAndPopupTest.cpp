// The guest id and the pop-up acknowledgement texts.
#include "quote/GuestId.h"
#include "quote/PopupAcknowledgement.h"

#include <gtest/gtest.h>

namespace {

using namespace quote;

struct GuestCase {
    const char* Name;
    plat::Expected<plat::HardwareAddress> Address;
    plat::Expected<std::string> Host;
    std::string Id;
};

TEST(GuestId, ComesFromTheFirstAdapterOrTheHostName) {
    // A nonzero address gives its twelve hex digits in upper case.
    const plat::HardwareAddress zero{};
    const plat::HardwareAddress real{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
    const plat::Error none{"not available"};
    // An all-zero address falls back to the host name, padded with '0' or cut to twelve
    // characters; a failed adapter or host lookup gives an empty id.
    const GuestCase cases[] = {
        {"hardware address", real, std::string("ignored"), "001A2B3C4D5E"},
        {"all-zero address, short host name", zero, std::string("PC-01"), "PC-010000000"},
        {"all-zero address, long host name", zero, std::string("WORKSTATION-0042"), "WORKSTATION-"},
        {"all-zero address, twelve characters", zero, std::string("ABCDEFGHIJKL"), "ABCDEFGHIJKL"},
        {"all-zero address, no host name", zero, none, ""},
        {"no adapter list", none, std::string("PC-01"), ""},
    };
    for (const GuestCase& c : cases)
        EXPECT_EQ(GuestIdOf(c.Address, c.Host), c.Id) << c.Name;
    // The user name wraps the id in tildes.
    EXPECT_EQ(GuestUserName("PC-010000000"), "~PC-010000000~");
}

TEST(PopupAcknowledgement, TextsComeFromALinkWithAllFourDates) {
    const std::string full =
        "http://x/Track/Detail.aspx?date=1&date2=2&date3=20240102093000123456789&date4=4";
    const PopupClosed texts = PopupClosedTexts(full);
    // First is the 23 characters after "date3=", and Second is the last 23 characters of the link.
    EXPECT_EQ(texts.First, "20240102093000123456789");
    EXPECT_EQ(texts.Second, full.substr(full.size() - 23));

    // The shortest link holding all four is 23 characters: the first text ends with the link.
    const PopupClosed tight = PopupClosedTexts("date=date2=date4=date3=");
    EXPECT_EQ(tight.First, "");
    EXPECT_EQ(tight.Second, "date=date2=date4=date3=");

    // Links missing date3 and date4, missing "date=", or empty give two empty texts.
    for (const char* link : {"http://x/?date=1&date2=2", "http://x/?date2=2&date3=3&date4=4", ""}) {
        const PopupClosed none = PopupClosedTexts(link);
        EXPECT_EQ(none.First, "") << link;
        EXPECT_EQ(none.Second, "") << link;
    }
}

} // namespace
