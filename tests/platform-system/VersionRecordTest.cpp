/*
 * Tests the version record that can sit inside any file: a marker, eight hex digits giving the
 * length of the entries, a colon, then Name=value lines. ReadVersionRecord searches a file's bytes
 * for a valid record, and Get looks up one entry. ProductVersion turns the ProductVersion entry
 * into a number with High and Low halves. ParseVersionNumber reads the dotted or comma form of
 * such numbers, which compare part by part.
 */
#include "platform/system/VersionRecord.h"

#include "platform/system/ProgramDirectory.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// The values quillon_version_record gave this test binary in its CMakeLists.txt.
TEST(VersionRecord, ReadFromTheBuiltExecutable) {
    auto record = plat::ReadVersionRecord(plat::ProgramPath());
    ASSERT_TRUE(record) << record.GetError().Message;
    EXPECT_EQ(record->Get("ProductVersion"), "3.1.2.65535");
    EXPECT_EQ(record->Get("FileVersion"), "3.1.2.7");
    EXPECT_EQ(record->Get("PrivateBuild"), "42");
    EXPECT_EQ(record->Get("FileDescription"), "platform_system_tests");
    EXPECT_EQ(record->Get("Comments"), std::nullopt);

    auto version = plat::ProductVersion(*record);
    ASSERT_TRUE(version);
    // High packs the first two parts and Low the last two, 16 bits each: 3.1.2.65535 gives High (3
    // << 16) | 1 = 196609 and Low (2 << 16) | 65535 = 196607.
    EXPECT_EQ(version->High(), (3u << 16) | 1u);
    EXPECT_EQ(version->Low(), (2u << 16) | 65535u);
}

TEST(VersionRecord, FoundBehindDecoysAndRefusedWhenBroken) {
    TempFolder folder;
    // Put together at run time: a whole record in one literal would be a record of this binary too.
    const std::string marker = "$QUILLON-VERSION-RECORD$";
    const std::string good = marker + "00000034:ProductVersion=1.2.3.4\nFileVersion=1\nPrivateBuild=7\n";
    // The marker is 24 characters and "00000034:" is 9, so 33 bytes come before the entries. The
    // entries are 23 + 14 + 15 = 52 bytes, which is 0x34.
    ASSERT_EQ(good.size() - 33, 0x34u);
    // Each case pairs a file's bytes with the PrivateBuild it must yield, or nullopt when no
    // record may be accepted.
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {std::string("\x7F"
                     "ELF\0\0",
                     6) +
             good + std::string("\0tail", 5),
         "7"},
        {"$QUILLON-VERSION-RECORD$" + std::string("\0", 1) + "$QUILLON-VERSION-RECORD$zz" + good, "7"},
        {good.substr(0, good.size() - 5), std::nullopt},                       // cut short
        {good + "X", std::nullopt},                                            // longer than its length says
        {"$QUILLON-VERSION-RECORD$0000000f:ProductVersion\n", std::nullopt},   // no "="
        {"$QUILLON-VERSION-RECORD$00000011:ProductVersion=1\n", std::nullopt}, // required entries missing
        {"no record here", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [bytes, privateBuild] : cases) {
        std::ofstream(folder.Path / "file", std::ios::binary | std::ios::trunc) << bytes;
        auto record = plat::ReadVersionRecord(folder.Path / "file");
        EXPECT_EQ(record ? record->Get("PrivateBuild") : std::nullopt, privateBuild) << bytes;
    }
    EXPECT_FALSE(plat::ReadVersionRecord(folder.Path / "missing"));
    // A folder is not a readable file, so it fails like a missing one.
    EXPECT_FALSE(plat::ReadVersionRecord(folder.Path));
}

TEST(VersionRecord, VersionNumbers) {
    using Parts = std::array<std::uint16_t, 4>;
    const std::pair<const char*, Parts> good[] = {
        {"1.2.3.4", {1, 2, 3, 4}}, {"1,1,0,5", {1, 1, 0, 5}},         {"7", {7, 0, 0, 0}},
        {"1.2", {1, 2, 0, 0}},     {"65535.0.0.1", {65535, 0, 0, 1}},
    };
    for (const auto& [text, parts] : good) {
        auto number = plat::ParseVersionNumber(text);
        ASSERT_TRUE(number) << text;
        EXPECT_EQ(number->Parts, parts) << text;
    }
    // Each part must be a plain number from 0 to 65535. There are one to four parts, and none may
    // be empty, signed or led by a space.
    for (const char* text : {"", "1..2", "65536", "1.2.3.4.5", "a.b", "-1", "1.2.", " 1"})
        EXPECT_FALSE(plat::ParseVersionNumber(text)) << text;

    EXPECT_LT(*plat::ParseVersionNumber("1.2.3.4"), *plat::ParseVersionNumber("1.2.4.0"));
    EXPECT_LT(*plat::ParseVersionNumber("1.65535"), *plat::ParseVersionNumber("2"));
}

} // namespace
