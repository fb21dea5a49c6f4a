// What the login dialog keeps between runs: the remembered credentials, the start-with-the-system
// setting and the two server options.
#include "tests/login/LoginFixture.h"

#include "app/ShellIds.h"
#include "crypto/CredentialCipher.h"
#include "platform/Controls.h"
#include "platform/Window.h"
#include "platform/system/AtomicFile.h"
#include "platform/system/Autostart.h"
#include "platform/system/ProgramDirectory.h"
#include "platform/system/Registry.h"

#include <functional>
#include <regex>

namespace {

using Tessal::Security::Cryptography::CredentialCipher;

std::string Value(std::string_view name) {
    auto key = plat::RegistryKey::Open(FlagsKey);
    if (!key)
        return "<no key>";
    auto value = key->Query(name);
    if (!value)
        return "<none>";
    if (auto text = value->AsString())
        return *text;
    if (auto number = value->AsDword())
        return std::to_string(*number);
    return CredentialCipher::Decrypt(value->Data);
}

// The fixture's single Socket and LoginDone serve each dialog a test opens, one after another.
class Remember : public LoginTest {
protected:
    // The first run: the user logs in and the login is accepted.
    void LogIn(std::string_view name, std::string_view password, bool remember) {
        auto dialog = OpenDialog();
        Type(*dialog, IDC_USERNAME, name);
        Type(*dialog, IDC_PASSWORD, password);
        Check(*dialog, IDC_REMEMBER, remember);
        Click(*dialog, IDC_LOGIN);
        // Storing happens on acceptance, not on the click; NothingIsStoredWithoutAnAcceptedLogin
        // checks the other side.
        AcceptLogin(*dialog);
        EXPECT_EQ(dialog->LoggedIn.load(), 1);
        EXPECT_TRUE(LoginDone.IsSet());
        // The connection the accepted login used is closed, so the next dialog starts from a
        // closed socket.
        Socket->Close();
    }
};

TEST_F(Remember, ACheckedBoxStoresBothAndTheNextRunLogsInWithoutAClick) {
    LogIn(" 张三 ", "zs8888", true);
    // "1" is the remember flag, "2" the encrypted name and "3" the encrypted password, as Value
    // decrypts them.
    EXPECT_EQ(Value("1"), "1");
    EXPECT_EQ(Value("2"), "张三"); // the name as sent, without its blanks
    EXPECT_EQ(Value("3"), "zs8888");
    EXPECT_EQ(Value("Guest"), "0");

    // FirstLogin is static and outlives the first dialog. It is set to 1 so the next dialog
    // behaves as at a program start, where a remembered login is tried at once.
    quote::CLoginOwner::FirstLogin = 1;
    auto next = OpenDialog();
    EXPECT_EQ(Text(*next, IDC_USERNAME), "张三");
    EXPECT_EQ(Text(*next, IDC_PASSWORD), "zs8888");
    EXPECT_EQ(plat::IsDlgButtonChecked(next->GetSafeHwnd(), IDC_REMEMBER), plat::BST_CHECKED);
    // The stored pair is used without a click: a connection has been started.
    EXPECT_TRUE(Connecting(*next));
    EXPECT_FALSE(Shown(*next)); // the login runs without the dialog
}

// The Change lambdas use ASSERT_TRUE. In a void lambda that only ends the lambda, and the failure
// is still recorded.
struct NextRun {
    const char* Case;
    bool Remember;
    std::function<void(plat::RegistryKey&)> Change; // made to the stored values between the runs
    const char* UserName;                           // in the box at the next start (GBK)
};

class NextStart : public Remember, public testing::WithParamInterface<NextRun> {};

// Each case starts from a real accepted login, then changes the stored values, then opens a dialog
// as at a new start.
TEST_P(NextStart, FillsInOnlyWhatCanBeReadBackAndDoesNotLogIn) {
    const NextRun& c = GetParam();
    LogIn("demo", "demo123", c.Remember);
    auto key = plat::RegistryKey::Open(FlagsKey);
    ASSERT_TRUE(key);
    c.Change(*key);

    quote::CLoginOwner::FirstLogin = 1;
    auto next = OpenDialog();
    EXPECT_EQ(Text(*next, IDC_USERNAME), c.UserName);
    EXPECT_EQ(Text(*next, IDC_PASSWORD), "");
    EXPECT_EQ(next->ConnectCount, 0u);
    EXPECT_TRUE(Shown(*next));
}

// Unchecked keeps the plain RegName in the box. A missing, damaged or plain-string credential
// leaves both boxes empty, even though the other value is intact. A Guest flag of 1 does the same.
// The damaged case is 15 bytes that the cipher cannot read back.
INSTANTIATE_TEST_SUITE_P(
    Login, NextStart,
    testing::Values(
        NextRun{"Unchecked", false, [](plat::RegistryKey&) {}, "demo"},
        NextRun{"PasswordMissing", true, [](plat::RegistryKey& k) { ASSERT_TRUE(k.Delete("3")); }, ""},
        NextRun{"PasswordDamaged", true,
                [](plat::RegistryKey& k) { ASSERT_TRUE(k.SetBinary("3", std::string(15, 'x'))); }, ""},
        NextRun{"NameNotBinary", true, [](plat::RegistryKey& k) { ASSERT_TRUE(k.SetString("2", "demo")); },
                ""},
        NextRun{"GuestFlag", true, [](plat::RegistryKey& k) { ASSERT_TRUE(k.SetDword("Guest", 1)); }, ""}),
    [](const testing::TestParamInfo<NextRun>& c) { return std::string(c.param.Case); });

// Unchecking rewrites only the flag and RegName. The old encrypted "2" and "3" remain but are not
// used while "1" is "0".
TEST_F(Remember, AnUncheckedBoxKeepsTheOldEncryptedValuesButNotTheirUse) {
    auto key = plat::RegistryKey::Create(FlagsKey);
    ASSERT_TRUE(key);
    ASSERT_TRUE(key->SetString("1", "0"));
    ASSERT_TRUE(key->SetBinary("2", CredentialCipher::Encrypt("demo")));
    ASSERT_TRUE(key->SetBinary("3", CredentialCipher::Encrypt("demo123")));
    LogIn("other", "pw", false);
    EXPECT_EQ(Value("1"), "0");
    EXPECT_EQ(Value("RegName"), "other");
    EXPECT_EQ(Value("2"), "demo");
    EXPECT_EQ(Value("3"), "demo123");
}

TEST_F(Remember, NothingIsStoredWithoutAnAcceptedLogin) {
    {
        auto dialog = OpenDialog();
        Type(*dialog, IDC_USERNAME, "demo");
        Type(*dialog, IDC_PASSWORD, "demo123");
        Check(*dialog, IDC_REMEMBER, true);
        Click(*dialog, IDC_LOGIN);
    }
    // Without acceptance, not even the flags key is made.
    EXPECT_EQ(Value("1"), "<no key>");
}

TEST_F(Remember, AGuestLoginIsRememberedAsGuestOnly) {
    {
        auto dialog = OpenDialog();
        Check(*dialog, IDC_REMEMBER, true);
        Click(*dialog, IDC_GUEST);
        AcceptLogin(*dialog);
        Socket->Close();
    }
    EXPECT_EQ(Value("Guest"), "1");
    EXPECT_EQ(Value("1"), "0");
    // A guest login with the box checked stores Guest 1 and the flag "0", and neither a name nor
    // credentials.
    EXPECT_EQ(Value("RegName"), "<none>"); // "匿名" is never remembered as a name
    EXPECT_EQ(Value("2"), "<none>");
}

// --- The start-with-the-system setting ---------------------------------------------------------

struct RunKeyCase {
    const char* Case;
    // Entry and After use the same encoding as RunAtStartup::Entry returns.
    const char* Entry; // the program the entry starts before the run; "" none, "self" this program
    bool CheckedAtOpen;
    bool CheckAtClose;
    bool Notice;       // the registry notice is shown when the dialog goes
    const char* After; // the entry afterwards, as Entry
};

class RunAtStartup : public LoginTest, public testing::WithParamInterface<RunKeyCase> {
protected:
    // Returns "" when the autostart folder cannot be opened or holds no entry for AppName. It
    // returns "self" when the entry is this program's path, and otherwise the path text.
    std::string Entry() {
        auto autostart = plat::Autostart::Open();
        auto program = autostart ? autostart->Read(AppName) : std::nullopt;
        if (!program)
            return "";
        return *program == plat::ProgramPath() ? "self" : program->string();
    }
};

TEST_P(RunAtStartup, IsReadWhenTheDialogOpensAndWrittenOnlyWhenChanged) {
    const RunKeyCase& c = GetParam();
    if (*c.Entry) {
        auto autostart = plat::Autostart::Open();
        ASSERT_TRUE(autostart);
        ASSERT_TRUE(autostart->Write(
            AppName, std::string(c.Entry) == "self" ? plat::ProgramPath() : std::filesystem::path(c.Entry)));
    }
    {
        auto dialog = OpenDialog();
        EXPECT_EQ(plat::IsDlgButtonChecked(dialog->GetSafeHwnd(), IDC_RUN_AT_STARTUP) == plat::BST_CHECKED,
                  c.CheckedAtOpen);
        Check(*dialog, IDC_RUN_AT_STARTUP, c.CheckAtClose);
    }
    // The notice appears exactly when the box at close differs from the box at open. An entry
    // naming another program counts as checked. Unchecking leaves that entry in place, and keeping
    // the box checked writes nothing.
    EXPECT_EQ(Logged("^messagebox shown .*为了保存开机启动设置"), c.Notice);
    EXPECT_EQ(Entry(), c.After);
}

INSTANTIATE_TEST_SUITE_P(Login, RunAtStartup,
                         testing::Values(RunKeyCase{"TurnedOn", "", false, true, true, "self"},
                                         RunKeyCase{"TurnedOff", "self", true, false, true, ""},
                                         RunKeyCase{"OffLeavesAnotherProgram", "/opt/other/quillon", true,
                                                    false, true, "/opt/other/quillon"},
                                         RunKeyCase{"OnTakesOverAnotherProgram", "/opt/other/quillon", true,
                                                    true, false, "/opt/other/quillon"},
                                         RunKeyCase{"Unchanged", "", false, false, false, ""}),
                         [](const testing::TestParamInfo<RunKeyCase>& c) {
                             return std::string(c.param.Case);
                         });

TEST_F(LoginTest, AnAutostartFolderThatCannotBeWrittenShowsTheBoxOff) {
    // A plain file stands where the autostart folder should be, so opening the folder fails. The
    // box then shows off and the open-failure trace is captured.
    ASSERT_TRUE(plat::WriteFileAtomically(Folder.Path / "not-a-folder", "x"));
    plat::SetAutostartFolder(Folder.Path / "not-a-folder");
    auto dialog = OpenDialog();
    EXPECT_EQ(dialog->RunAtStartup, 0);
    EXPECT_TRUE(
        Traces.Contains("打开HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run失败！\n"));
}

// --- The two server options -------------------------------------------------------------------

TEST_F(LoginTest, TheServerOptionsAreWrittenWhenTheDialogGoesIfTheFlagsKeyExists) {
    {
        auto dialog = OpenDialog();
        Check(*dialog, IDC_PROXY, true);
        // The option reaches Config at once; the registry is written only when the dialog goes.
        EXPECT_EQ(Config->UseProxy, 1);
    }
    EXPECT_EQ(Value("UseProxy"), "<no key>"); // the key is not made for them

    // The key is created empty. The second dialog then writes both options, including UseProxy
    // back to 0.
    ASSERT_TRUE(plat::RegistryKey::Create(FlagsKey));
    {
        auto dialog = OpenDialog();
        Check(*dialog, IDC_ZEROZIVO, true);
        Check(*dialog, IDC_PROXY, false);
    }
    EXPECT_EQ(Value("ZeroZivoUser"), "1");
    EXPECT_EQ(Value("UseProxy"), "0");
}

} // namespace
