/*
 * Tests the file-backed registry that the fixture points into a temporary folder. Keys are created
 * or opened by backslash path, and values of each type are set, queried and deleted. Names compare
 * without case, every write replaces the hive file, and a damaged hive is moved aside and started
 * afresh. Open never creates anything; Create also brings the parent keys.
 */
#include "platform/system/Registry.h"

#include "platform/Trace.h"
#include "platform/system/AtomicFile.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sys/stat.h>
#include <thread>

namespace {

// A key path with a non-ASCII component, used by most tests.
constexpr const char* FlagsKey = "Software\\Marrowby\\Quillon个股智能跟踪系统\\Flags";

class Registry : public ::testing::Test {
protected:
    void SetUp() override { plat::SetRegistryFile(Folder.Path / "quillon" / "registry"); }
    void TearDown() override { plat::SetRegistryFile({}); }

    // The same path SetUp installs, for tests that inspect or plant the file.
    std::filesystem::path HiveFile() const { return Folder.Path / "quillon" / "registry"; }
    // Writes raw bytes in binary mode, creating the folder first, so damaged hives can be planted.
    void WriteHive(const std::string& bytes) {
        std::filesystem::create_directories(HiveFile().parent_path());
        std::ofstream(HiveFile(), std::ios::binary) << bytes;
    }
    // Names of all entries in the hive's folder, used to show that no temporary file is left.
    std::set<std::string> FilesBeside() const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(HiveFile().parent_path()))
            names.insert(entry.path().filename().string());
        return names;
    }

    TempFolder Folder;
};

TEST_F(Registry, EveryTypeSurvivesTheFile) {
    std::string allBytes;
    // Every byte value from 0 to 255, including NUL and newline, as one binary value.
    for (int b = 0; b < 256; ++b)
        allBytes += static_cast<char>(b);
    // The cases cover the largest dword, empty strings and binaries, the expand type, the empty
    // default value name, and names holding "=", "[" and spaces.
    const std::pair<const char*, plat::RegValue> cases[] = {
        {"ExitFlag", plat::RegValue::FromDword(2)},
        {"Big", plat::RegValue::FromDword(0xFFFFFFFFu)},
        {"1", plat::RegValue::FromString("1")},
        {"RegName", plat::RegValue::FromString("匿名 [x]=%y\n")},
        {"Empty", plat::RegValue::FromString("")},
        {"Path", plat::RegValue::FromString("%HOME%\\a", plat::RegType::ExpandSz)},
        {"2", plat::RegValue::FromBinary(allBytes)},
        {"3", plat::RegValue::FromBinary("")},
        {"", plat::RegValue::FromString("default value")},
        {"名 = [值]", plat::RegValue::FromDword(7)},
    };
    auto key = plat::RegistryKey::Create(FlagsKey);
    ASSERT_TRUE(key) << key.GetError().Message;
    for (const auto& [name, value] : cases)
        ASSERT_TRUE(key->Set(name, value)) << name;

    // A second key object opened by path must see every value with its type.
    auto reopened = plat::RegistryKey::Open(FlagsKey);
    ASSERT_TRUE(reopened);
    for (const auto& [name, value] : cases) {
        std::optional<plat::RegValue> read = reopened->Query(name);
        ASSERT_TRUE(read) << name;
        EXPECT_EQ(*read, value) << name;
    }
    // Typed accessors give nothing for another type, and an expand string reads back unexpanded.
    EXPECT_EQ(reopened->Query("ExitFlag")->AsDword(), 2u);
    EXPECT_EQ(reopened->Query("ExitFlag")->AsString(), std::nullopt);
    EXPECT_EQ(reopened->Query("Path")->AsString(), "%HOME%\\a");
    EXPECT_EQ(reopened->Query("2")->AsDword(), std::nullopt);

    // Replacing changes the type too, as the system's registry does.
    ASSERT_TRUE(reopened->SetString("ExitFlag", "x"));
    EXPECT_EQ(reopened->Query("ExitFlag")->Type, plat::RegType::Sz);
}

TEST_F(Registry, OpenDoesNotCreate) {
    EXPECT_FALSE(plat::RegistryKey::Open(FlagsKey)); // no hive at all
    EXPECT_FALSE(std::filesystem::exists(HiveFile()));

    ASSERT_TRUE(plat::RegistryKey::Create("Software\\Other"));
    EXPECT_FALSE(plat::RegistryKey::Open(FlagsKey)); // hive, but not this key
    // Creating a sibling key does not create Software\Marrowby.
    EXPECT_FALSE(plat::RegistryKey::Open("Software\\Marrowby"));

    ASSERT_TRUE(plat::RegistryKey::Create(FlagsKey));
    EXPECT_TRUE(plat::RegistryKey::Open("Software\\Marrowby")); // parents come with the key
    // Names compare without regard to case; separators at the ends and doubled do not matter.
    auto key = plat::RegistryKey::Open("\\software\\MARROWBY\\\\Quillon个股智能跟踪系统\\flags\\");
    ASSERT_TRUE(key);
    // Path gives the spelling the key was created with, not the one it was opened with.
    EXPECT_EQ(key->Path(), FlagsKey);
    ASSERT_TRUE(key->SetDword("useproxy", 1));
    EXPECT_EQ(key->Query("UseProxy")->AsDword(), 1u);

    // An empty path and one made only of separators name no key.
    EXPECT_FALSE(plat::RegistryKey::Open(""));
    EXPECT_FALSE(plat::RegistryKey::Create("\\\\"));
}

TEST_F(Registry, SecondByteOfAGbkCharacterIsNotCaseFolded) {
    // 0x81 0x41 and 0x81 0x61 are two different characters whose second bytes are "A" and "a".
    auto key = plat::RegistryKey::Create("Software\\\x81\x41");
    ASSERT_TRUE(key);
    // Different second bytes mean different keys, even though ASCII case folding would merge them.
    EXPECT_FALSE(plat::RegistryKey::Open("Software\\\x81\x61"));
    ASSERT_TRUE(key->SetDword("\x81\x41", 1));
    ASSERT_TRUE(key->SetDword("\x81\x61", 2));
    EXPECT_EQ(key->Query("\x81\x41")->AsDword(), 1u);
    EXPECT_EQ(key->Query("\x81\x61")->AsDword(), 2u);
    // A GBK character whose second byte is "\" stays one name, not two keys.
    auto odd = plat::RegistryKey::Create("Software\\\x95\x5C");
    ASSERT_TRUE(odd);
    // Path keeps the two bytes together as one component.
    EXPECT_EQ(odd->Path(), "Software\\\x95\x5C");
}

TEST_F(Registry, DeleteRemovesOnlyThatValue) {
    auto key = plat::RegistryKey::Create(FlagsKey);
    ASSERT_TRUE(key);
    ASSERT_TRUE(key->SetDword("Guest", 1));
    ASSERT_TRUE(key->SetString("RegName", "张三"));
    // Deleting matches names case-insensitively; a second delete of the same name fails since
    // nothing is left.
    ASSERT_TRUE(key->Delete("GUEST"));
    EXPECT_FALSE(key->Query("Guest"));
    EXPECT_EQ(key->Query("RegName")->AsString(), "张三");
    EXPECT_FALSE(key->Delete("Guest"));
}

TEST_F(Registry, WritesReplaceTheFileAndLeaveNoTemporaryFile) {
    auto key = plat::RegistryKey::Create(FlagsKey);
    ASSERT_TRUE(key);
    ASSERT_TRUE(key->SetDword("ExitNotify", 1));
    struct stat info {};
    ASSERT_EQ(::stat(HiveFile().c_str(), &info), 0);
    // The hive is created readable and writable by its owner only.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ino_t before = info.st_ino;
    ASSERT_TRUE(key->SetDword("ExitNotify", 0));
    ASSERT_EQ(::stat(HiveFile().c_str(), &info), 0);
    EXPECT_NE(info.st_ino, before); // a new file was renamed into place, not the old one rewritten
    // Only the hive and its lock file remain in the folder.
    EXPECT_EQ(FilesBeside(), (std::set<std::string>{"registry", "registry.lock"}));
}

TEST_F(Registry, DamagedHiveReadsAsAbsentAndIsKeptAside) {
    const std::string valid = "quillon-registry 1\n[Software\\A]\nX=dword:00000001\nend\n";
    // Each case breaks the hive in one way. The cases are an empty file, a missing end line or
    // final newline, another version, a value before any key, and malformed dword, type, binary
    // and string values. The rest are a duplicate value, the same key repeated in other case, and
    // raw bytes.
    const std::string damaged[] = {
        "",
        "quillon-registry 1\n[Software\\A]\nX=dword:00000001\n", // cut before its end
        valid.substr(0, valid.size() - 1),                       // last newline missing
        "quillon-registry 2\n[Software\\A]\nend\n",
        "quillon-registry 1\nX=dword:00000001\nend\n", // a value outside any key
        "quillon-registry 1\n[Software\\A]\nX=dword:0001\nend\n",
        "quillon-registry 1\n[Software\\A]\nX=word:00000001\nend\n",
        "quillon-registry 1\n[Software\\A]\nX=binary:abc\nend\n",
        "quillon-registry 1\n[Software\\A]\nX=sz:%G1\nend\n",
        "quillon-registry 1\n[Software\\A]\nX=sz:1\nX=sz:2\nend\n",
        "quillon-registry 1\n[Software\\A]\n[software\\a]\nend\n",
        std::string("\x00\xFF\x13garbage", 10),
    };
    // For each case, Open refuses. Create traces once, sets the bytes aside unchanged as
    // registry.damaged, and starts an empty hive that takes new writes.
    for (const std::string& bytes : damaged) {
        SCOPED_TRACE(bytes);
        WriteHive(bytes);
        EXPECT_FALSE(plat::RegistryKey::Open("Software\\A"));

        std::vector<std::string> traces;
        plat::SetTraceSink([&](std::string_view line) { traces.emplace_back(line); });
        auto key = plat::RegistryKey::Create("Software\\A");
        plat::SetTraceSink({});
        ASSERT_TRUE(key);
        EXPECT_FALSE(key->Query("X"));
        EXPECT_EQ(traces.size(), 1u);
        auto aside = plat::ReadWholeFile(HiveFile().string() + ".damaged");
        ASSERT_TRUE(aside);
        EXPECT_EQ(*aside, bytes); // nothing of the damaged file is lost
        ASSERT_TRUE(key->SetDword("Y", 3));
        EXPECT_EQ(plat::RegistryKey::Open("Software\\A")->Query("Y")->AsDword(), 3u);
    }

    WriteHive(valid); // the same bytes, complete, read fine
    // Keys and value names are found case-insensitively in the planted file.
    EXPECT_EQ(plat::RegistryKey::Open("software\\a")->Query("x")->AsDword(), 1u);
}

TEST_F(Registry, UnreadableHiveIsNotOverwritten) {
    std::filesystem::create_directories(HiveFile()); // a folder where the file should be
    EXPECT_FALSE(plat::RegistryKey::Open(FlagsKey));
    // Create refuses too, rather than replacing the folder.
    EXPECT_FALSE(plat::RegistryKey::Create(FlagsKey));
    EXPECT_TRUE(std::filesystem::is_directory(HiveFile()));
}

TEST_F(Registry, TwoThreadsWritingLoseNothing) {
    auto key = plat::RegistryKey::Create(FlagsKey);
    ASSERT_TRUE(key);
    // 15 values per thread, named a0 to a14 and b0 to b14. Each write replaces the file, so all 30
    // reading back shows that no write overwrote another's.
    constexpr std::uint32_t perThread = 15;
    auto writer = [&](std::string prefix) {
        for (std::uint32_t i = 0; i < perThread; ++i)
            EXPECT_TRUE(key->SetDword(prefix + std::to_string(i), i));
    };
    std::thread first(writer, "a"), second(writer, "b");
    first.join();
    second.join();
    for (std::uint32_t i = 0; i < perThread; ++i) {
        EXPECT_EQ(key->Query("a" + std::to_string(i))->AsDword(), i);
        EXPECT_EQ(key->Query("b" + std::to_string(i))->AsDword(), i);
    }
}

} // namespace
