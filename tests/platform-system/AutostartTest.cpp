/*
 * Exercises autostart entries kept as .desktop files in a folder the fixture points into a
 * temporary folder. Open prepares the folder and Write stores a program path under an application
 * name. Read returns that path, or nothing when the desktop would ignore the entry, and Remove
 * deletes the entry. Paths must survive quoting, and names that cannot be file names are refused
 * by every call.
 */
#include "platform/system/Autostart.h"

#include "platform/system/AtomicFile.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

constexpr const char* AppName = "Quillon个股智能跟踪系统";

class AutostartEntry : public ::testing::Test {
protected:
    // Every test writes into its own temporary folder; TearDown's empty path undoes the
    // redirection.
    void SetUp() override { plat::SetAutostartFolder(Folder.Path / "config" / "autostart"); }
    void TearDown() override { plat::SetAutostartFolder({}); }
    std::filesystem::path EntryFile() const {
        return Folder.Path / "config" / "autostart" /
               "Quillon\xE4\xB8\xAA\xE8\x82\xA1\xE6\x99\xBA\xE8\x83\xBD"
               "\xE8\xB7\x9F\xE8\xB8\xAA\xE7\xB3\xBB\xE7\xBB\x9F.desktop";
    }
    TempFolder Folder;
};

TEST_F(AutostartEntry, WriteReadRemove) {
    auto autostart = plat::Autostart::Open(); // creates the missing folder
    ASSERT_TRUE(autostart) << autostart.GetError().Message;
    // No entry yet reads as absent.
    EXPECT_FALSE(autostart->Read(AppName));

    ASSERT_TRUE(autostart->Write(AppName, "/opt/quillon/quillon"));
    EXPECT_EQ(autostart->Read(AppName), std::filesystem::path("/opt/quillon/quillon"));
    auto text = plat::ReadWholeFile(EntryFile()); // named by the application name, in UTF-8
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("[Desktop Entry]\n"), std::string::npos);
    EXPECT_NE(text->find("Type=Application\n"), std::string::npos);
    // The path is written quoted after Exec.
    EXPECT_NE(text->find("Exec=\"/opt/quillon/quillon\"\n"), std::string::npos);

    ASSERT_TRUE(autostart->Remove(AppName));
    EXPECT_FALSE(autostart->Read(AppName));
    EXPECT_FALSE(std::filesystem::exists(EntryFile()));
    EXPECT_TRUE(autostart->Remove(AppName)); // already gone is what was asked for
}

TEST_F(AutostartEntry, ProgramPathsThatNeedQuoting) {
    auto autostart = plat::Autostart::Open();
    ASSERT_TRUE(autostart);
    // Spaces, shell characters, quotes, backslashes, percent signs and non-ASCII text must each
    // read back as the exact path written.
    const char* paths[] = {"/home/a b/Quillon 3/quillon", "/opt/$HOME/`x`/quillon", "/opt/q\"uote/quillon",
                           "/opt/back\\slash/quillon",    "/opt/100%/quillon",      "/opt/行情/quillon"};
    for (const char* path : paths) {
        ASSERT_TRUE(autostart->Write(AppName, path)) << path;
        EXPECT_EQ(autostart->Read(AppName), std::filesystem::path(path)) << path;
    }
}

TEST_F(AutostartEntry, EntriesTheDesktopIgnoresCountAsAbsent) {
    auto autostart = plat::Autostart::Open();
    ASSERT_TRUE(autostart);
    // Hidden=true, a file without a Desktop Entry section, and an Exec only in another section all
    // read as absent. Spaces around "=" are allowed, arguments are dropped and a later section is
    // ignored. An entry without Exec reads as an empty path.
    const std::pair<const char*, std::optional<std::filesystem::path>> cases[] = {
        {"[Desktop Entry]\nType=Application\nExec=/usr/bin/quillon --x\nHidden=true\n", std::nullopt},
        {"just some text\n", std::nullopt},
        {"[Other]\nExec=/usr/bin/quillon\n", std::nullopt},
        {"[Desktop Entry]\nExec = /usr/bin/quillon --x\nHidden=false\n[Other]\nExec=/bad\n",
         "/usr/bin/quillon"},
        {"[Desktop Entry]\r\nName=Q\r\n", std::filesystem::path()}, // present, but starts nothing
    };
    for (const auto& [text, expected] : cases) {
        // Each case overwrites the same entry file directly.
        std::ofstream(EntryFile()) << text;
        EXPECT_EQ(autostart->Read(AppName), expected) << text;
    }
}

TEST_F(AutostartEntry, FolderThatCannotBeWrittenIsReported) {
    // A file where the folder should be: even root cannot make it a folder.
    std::filesystem::create_directories(Folder.Path / "config");
    std::ofstream(Folder.Path / "config" / "autostart") << "not a folder";
    EXPECT_FALSE(plat::Autostart::Open());

    // A folder below a regular file cannot be created either.
    plat::SetAutostartFolder(Folder.Path / "config" / "autostart" / "below");
    EXPECT_FALSE(plat::Autostart::Open());
}

TEST_F(AutostartEntry, NamesThatAreNotFileNamesAreRefused) {
    auto autostart = plat::Autostart::Open();
    ASSERT_TRUE(autostart);
    // The empty name, "..", a name with "/" and the single-byte name each fail in all three calls.
    for (const char* name : {"", "..", "a/b", "\xFF"}) {
        EXPECT_FALSE(autostart->Write(name, "/bin/true")) << name;
        EXPECT_FALSE(autostart->Read(name)) << name;
        EXPECT_FALSE(autostart->Remove(name)) << name;
    }
}

} // namespace
