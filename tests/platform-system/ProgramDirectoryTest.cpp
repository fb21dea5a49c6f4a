/*
 * Checks where the program says it lives: by default the path /proc/self/exe links to, or a path
 * set for tests. Also checks how names written with backslashes are placed below a folder.
 */
#include "platform/system/ProgramDirectory.h"

#include <gtest/gtest.h>

#include <climits>
#include <unistd.h>

namespace {

TEST(ProgramDirectory, IsTheFolderOfTheRunningExecutable) {
    char link[PATH_MAX] = {};
    // readlink does not terminate its text; the zeroed buffer and the one byte held back keep a
    // NUL after it.
    ASSERT_GT(::readlink("/proc/self/exe", link, sizeof link - 1), 0);
    EXPECT_EQ(plat::ProgramPath(), std::filesystem::path(link));
    EXPECT_EQ(plat::ProgramPath().filename(), "platform_system_tests");
    EXPECT_EQ(plat::ProgramDirectory(), std::filesystem::path(link).parent_path());

    // An override replaces the executable's path until an empty path restores it.
    plat::SetProgramPath("/opt/Quillon/quillon");
    EXPECT_EQ(plat::ProgramDirectory(), "/opt/Quillon");
    EXPECT_EQ(*plat::ProgramFile("config\\menu\\menulist.xml"), "/opt/Quillon/config/menu/menulist.xml");
    plat::SetProgramPath({});
    EXPECT_EQ(plat::ProgramPath(), std::filesystem::path(link));
}

TEST(ProgramDirectory, RelativeNames) {
    // Backslashes and slashes both separate, while "." and doubled or trailing separators vanish.
    // Names in the client's text come out in UTF-8, and the empty name is the folder itself.
    const std::pair<const char*, const char*> cases[] = {
        {"config.xml", "/p/config.xml"},
        {"config\\menu\\menulist.xml", "/p/config/menu/menulist.xml"},
        {"Download\\", "/p/Download"},
        {"a/b\\.\\c", "/p/a/b/c"},
        {"dir\\\\file", "/p/dir/file"},
        {"背景\\LoginBGV3.bmp", "/p/\xE8\x83\x8C\xE6\x99\xAF/LoginBGV3.bmp"},
        {"\x95\x5C.txt", "/p/\xE6\x98\x9E.txt"}, // the second byte is "\" and does not split
        {"", "/p"},
    };
    for (const auto& [name, expected] : cases) {
        auto path = plat::RelativeTo("/p", name);
        ASSERT_TRUE(path) << name;
        EXPECT_EQ(*path, std::filesystem::path(expected)) << name;
    }
}

// Names climbing above the folder, absolute ones, drive-letter paths and the last byte-only name
// all give no path.
TEST(ProgramDirectory, NamesThatLeaveTheFolderAreRefused) {
    for (const char* name : {"..\\config.xml", "a\\..\\..\\b", "a/../b", "\\etc\\passwd", "/etc/passwd",
                             "C:\\Windows\\x", "\xFF\xFF"})
        EXPECT_FALSE(plat::RelativeTo("/p", name)) << name;
}

} // namespace
