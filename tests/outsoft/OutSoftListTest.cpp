/*
 * Checks that SaveOutSoft and LoadOutSoft agree. Saving writes an XML document with CRLF line ends
 * and one tab-indented Item per entry, with the path as attribute and the name as text, both
 * escaped. Loading appends the Item elements found under an OutSoft root to the given list. A
 * missing, empty, malformed or wrongly rooted file fails and leaves the list untouched.
 */
#include "outsoft/OutSoftList.h"

#include "platform/system/AtomicFile.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

TEST(OutSoftList, RoundTripKeepsGbkNamesAndEscapesMarkup) {
    TempFolder folder;
    const auto file = folder.Path / OutSoftFileName;
    const OutSoftList entries{
        {"招商证券&交易", "C:\\Tools\\Trade\\Trade.exe"},
        {"<\"行情\">", "D:\\it's\\a.lnk"},
        {"无路径", ""},
    };
    ASSERT_TRUE(SaveOutSoft(file, entries));

    auto bytes = plat::ReadWholeFile(file);
    ASSERT_TRUE(bytes);
    // The exact bytes: names are written as given, and the five markup characters in either field
    // become entities.
    EXPECT_EQ(*bytes, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
                      "<OutSoft>\r\n"
                      "\t<Item Path=\"C:\\Tools\\Trade\\Trade.exe\">招商证券&amp;交易</Item>\r\n"
                      "\t<Item Path=\"D:\\it&apos;s\\a.lnk\">&lt;&quot;行情&quot;&gt;</Item>\r\n"
                      "\t<Item Path=\"\">无路径</Item>\r\n"
                      "</OutSoft>\r\n");

    OutSoftList loaded;
    ASSERT_TRUE(LoadOutSoft(file, loaded));
    EXPECT_EQ(loaded, entries);
}

TEST(OutSoftList, AnEmptyListIsAnEmptyRoot) {
    TempFolder folder;
    const auto file = folder.Path / OutSoftFileName;
    ASSERT_TRUE(SaveOutSoft(file, {}));
    OutSoftList loaded;
    EXPECT_TRUE(LoadOutSoft(file, loaded));
    EXPECT_TRUE(loaded.empty());
}

// An Item without Path loads with an empty path, other elements are skipped, and loaded entries
// follow those already in the list.
TEST(OutSoftList, ReadingAppendsAndSkipsOtherElements) {
    TempFolder folder;
    const auto file = folder.Path / OutSoftFileName;
    ASSERT_TRUE(plat::WriteFileAtomically(
        file, "<OutSoft><Item>甲</Item><Other/><Item Path='p'>乙</Item></OutSoft>"));
    OutSoftList list{{"old", "x"}};
    ASSERT_TRUE(LoadOutSoft(file, list));
    EXPECT_EQ(list, (OutSoftList{{"old", "x"}, {"甲", ""}, {"乙", "p"}}));
}

// Every case fails, including a root that differs from OutSoft only in case.
TEST(OutSoftList, UnreadableFilesLeaveTheListAsItWas) {
    TempFolder folder;
    const OutSoftList before{{"keep", "me"}};
    const struct {
        const char* Name;
        const char* Bytes; // nullptr: no file at all
    } cases[] = {
        {"missing", nullptr},
        {"wrong root", "<outsoft><Item Path='p'>a</Item></outsoft>"},
        {"not well-formed", "<OutSoft><Item>a</OutSoft>"},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        const auto file = folder.Path / (std::string(c.Name) + ".xml");
        if (c.Bytes) {
            ASSERT_TRUE(plat::WriteFileAtomically(file, c.Bytes));
        }
        OutSoftList list = before;
        EXPECT_FALSE(LoadOutSoft(file, list)) << c.Name;
        EXPECT_EQ(list, before) << c.Name;
    }
}

TEST(OutSoftList, SavingIntoAMissingFolderFailsAndKeepsNothingBehind) {
    TempFolder folder;
    EXPECT_FALSE(SaveOutSoft(folder.Path / "missing" / OutSoftFileName, {{"a", "b"}}));
    // The failed save leaves no temporary or partial file in the existing folder.
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path));
}

} // namespace
