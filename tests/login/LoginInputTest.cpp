// The login button's input checks and their balloons, and what a login that passes them starts.
#include "tests/login/LoginFixture.h"

#include "app/ShellIds.h"
#include "platform/Balloon.h"
#include "platform/Controls.h"
#include "platform/Window.h"
#include "platform/system/Registry.h"

#include <regex>

namespace {

// One refused input per row. Case names the generated test. Control is the numeric dialog control
// id that the balloon's event line must name. FocusOnLogin chooses which control must hold the
// focus after the refusal.
struct Refusal {
    const char* Case;
    std::string UserName; // GBK
    std::string Password;
    int Control;       // where the balloon points
    const char* Text;  // its text
    bool FocusOnLogin; // the focus moves to the login button (else it stays in the password box)
};

// Every row runs on a fresh LoginTest, so each case gets its own temporary folder, registry hive
// and connection.
class InputCheck : public LoginTest, public testing::WithParamInterface<Refusal> {};

TEST_P(InputCheck, RefusesWithABalloonBeforeAnythingIsSent) {
    const Refusal& c = GetParam();
    auto dialog = OpenDialog();
    Type(*dialog, IDC_USERNAME, c.UserName);
    Type(*dialog, IDC_PASSWORD, c.Password);
    // The refusal is reached by Enter, not a click, so the checks are tested on the default-button
    // path as well.
    PressEnter(*dialog);

    // The expected line reads "balloon shown CLoginDlgV2 <id> "" "<text>"": an empty title, then
    // the case's text. None of the texts holds a regex metacharacter, so the pattern matches them
    // literally.
    const std::string control = "CLoginDlgV2 " + std::to_string(c.Control);
    EXPECT_TRUE(Logged("^balloon shown " + control + " \"\" \"" + c.Text + "\""));
    EXPECT_TRUE(plat::IsBalloonShown(dialog->GetSafeHwnd()));
    EXPECT_EQ(plat::GetFocus(), dialog->GetDlgItem(c.FocusOnLogin ? IDC_LOGIN : IDC_PASSWORD));
    // Nothing was started: no connection, the inputs stay usable.
    EXPECT_EQ(dialog->ConnectCount, 0u);
    // Idle shows that the socket was never asked to connect. ConnectCount alone would not show
    // this.
    EXPECT_EQ(dialog->ConnectionState.load(), quote::StateIdle);
    // The name box stays enabled, in contrast with a started login, which turns it off.
    EXPECT_TRUE(plat::IsWindowEnabled(dialog->GetDlgItem(IDC_USERNAME)));

    // The balloon goes when the focus enters an edit box.
    Type(*dialog, IDC_USERNAME, "x");
    // Typing "x" moves the focus into the name box, and that focus change alone closes the
    // balloon.
    EXPECT_FALSE(plat::IsBalloonShown(dialog->GetSafeHwnd()));
}

// The lambda names each instance by its Case, so the Case strings must be unique identifiers. A
// name of only blanks and tabs is refused as if it were empty. Either quote character in the name
// is refused.
INSTANTIATE_TEST_SUITE_P(
    Login, InputCheck,
    testing::Values(Refusal{"EmptyName", "", "secret", IDC_USERNAME, "请您输入用户名后再登录!", true},
                    Refusal{"SpacesOnly", "   \t ", "secret", IDC_USERNAME, "请您输入用户名后再登录!", true},
                    Refusal{"Apostrophe", "o'brien", "secret", IDC_USERNAME,
                            "用户名存在非法字符，请修正后再登录!", true},
                    Refusal{"DoubleQuote", "say\"hi", "secret", IDC_USERNAME,
                            "用户名存在非法字符，请修正后再登录!", true},
                    Refusal{"EmptyPassword", "demo", "", IDC_PASSWORD, "请您输入密码后再登录!", false}),
    [](const testing::TestParamInfo<Refusal>& c) { return std::string(c.param.Case); });

TEST_F(LoginTest, LongNamesAndPasswordsAreCutTo39BytesAndTheLoginStarts) {
    auto dialog = OpenDialog();
    // Two leading blanks, 45 bytes, then two trailing blanks: 49 bytes in all. The expected name
    // shows that the blanks are trimmed before the cut. Trimming leaves 45 bytes, and the cut
    // keeps the first 39: 26 letters, 10 digits and "ABC".
    const std::string name45 = "  abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHI  ";
    // An apostrophe after the 39th byte is cut away before the check.
    const std::string password = std::string(39, 'p') + "'tail";
    Type(*dialog, IDC_USERNAME, name45);
    Type(*dialog, IDC_PASSWORD, password);
    Click(*dialog, IDC_LOGIN);

    EXPECT_EQ(dialog->LoginUserName, "abcdefghijklmnopqrstuvwxyz0123456789ABC");
    EXPECT_EQ(dialog->Password, std::string(39, 'p'));
    EXPECT_FALSE(Logged("^balloon shown"));
    // Exactly one connection was started by the single click.
    EXPECT_EQ(dialog->ConnectCount, 1u);
    EXPECT_TRUE(Connecting(*dialog));
    // Logging in: the inputs are off and the button shows its disabled picture; the two remembered
    // settings stay usable.
    for (int id : {IDC_LOGIN, IDC_USERNAME, IDC_PASSWORD, IDC_ZEROZIVO, IDC_PROXY})
        EXPECT_FALSE(plat::IsWindowEnabled(dialog->GetDlgItem(id))) << id;
    // Remember and run-at-startup stay usable because they are stored only when the dialog goes or
    // the login is accepted.
    for (int id : {IDC_REMEMBER, IDC_RUN_AT_STARTUP})
        EXPECT_TRUE(plat::IsWindowEnabled(dialog->GetDlgItem(id))) << id;
    // The enabled picture is IDB_LOGIN, as the guest-button test checks right after opening.
    EXPECT_EQ(plat::GetPicture(dialog->GetDlgItem(IDC_LOGIN)), IDB_LOGIN_OFF);
}

TEST_F(LoginTest, AnApostropheWithinTheFirst39BytesIsRefusedEvenAfterTheCut) {
    auto dialog = OpenDialog();
    // 38 a's, then the apostrophe as byte 39, then 6 b's. The cut keeps the apostrophe as its last
    // byte, so the name is still refused.
    Type(*dialog, IDC_USERNAME, std::string(38, 'a') + "'" + std::string(6, 'b'));
    Type(*dialog, IDC_PASSWORD, "secret");
    Click(*dialog, IDC_LOGIN);
    // 1000 is the control number of the name box in the event line; the rest of the line is not
    // matched.
    EXPECT_TRUE(Logged("^balloon shown CLoginDlgV2 1000 "));
    EXPECT_EQ(dialog->ConnectCount, 0u);
}

TEST_F(LoginTest, NoServerLeftIsReportedAndNothingStarts) {
    auto dialog = OpenDialog();
    Type(*dialog, IDC_USERNAME, "demo");
    Type(*dialog, IDC_PASSWORD, "demo123");
    // Each server may be tried three times per reading of config.xml.
    for (int attempt = 0; attempt < 3; ++attempt)
        ASSERT_TRUE(Config->SelectServer());
    Click(*dialog, IDC_LOGIN);
    EXPECT_TRUE(Logged("^messagebox shown .*\"选取服务器失败\""));
    EXPECT_EQ(dialog->ConnectCount, 0u);
    // The login button stays enabled, so the user can try again.
    EXPECT_TRUE(plat::IsWindowEnabled(dialog->GetDlgItem(IDC_LOGIN)));
}

TEST_F(LoginTest, TheGuestButtonIsOfferedOnlyWhileNoUserNameIsKnown) {
    {
        auto dialog = OpenDialog();
        EXPECT_TRUE(plat::IsWindowVisible(dialog->GetDlgItem(IDC_GUEST)));
        EXPECT_TRUE(Shown(*dialog));
        EXPECT_EQ(plat::GetPicture(dialog->GetDlgItem(IDC_LOGIN)), IDB_LOGIN);
        EXPECT_EQ(Text(*dialog, IDC_HOME), HomePageAddress);
    }
    auto key = plat::RegistryKey::Create(FlagsKey);
    ASSERT_TRUE(key);
    // "1" set to "0" means the credentials are not remembered, yet RegName still makes the name
    // known, and that alone hides the guest button.
    ASSERT_TRUE(key->SetString("1", "0"));
    ASSERT_TRUE(key->SetString("RegName", "demo"));
    auto dialog = OpenDialog();
    EXPECT_FALSE(plat::IsWindowVisible(dialog->GetDlgItem(IDC_GUEST)));
    EXPECT_EQ(Text(*dialog, IDC_USERNAME), "demo");
}

TEST_F(LoginTest, TheGuestButtonLogsInUnderTheMachinesGuestName) {
    auto dialog = OpenDialog();
    Click(*dialog, IDC_GUEST);
    // In guest mode the box shows GuestDisplayName, while the name sent is the machine's guest
    // name: one or more characters other than '~', between two tildes.
    EXPECT_EQ(dialog->GuestMode.load(), 1);
    EXPECT_EQ(Text(*dialog, IDC_USERNAME), GuestDisplayName);
    EXPECT_TRUE(std::regex_match(dialog->LoginUserName, std::regex("~[^~]+~")));
    EXPECT_TRUE(Connecting(*dialog));
}

TEST_F(LoginTest, AGuestModeRememberedFromTheLastRunLogsInAsAGuestAgain) {
    auto key = plat::RegistryKey::Create(FlagsKey);
    ASSERT_TRUE(key);
    ASSERT_TRUE(key->SetDword("Guest", 1));
    auto dialog = OpenDialog();
    EXPECT_EQ(dialog->GuestMode.load(), 1);
    // With empty boxes and no balloon, the remembered guest mode skips the input checks entirely.
    Click(*dialog, IDC_LOGIN);
    EXPECT_TRUE(std::regex_match(dialog->LoginUserName, std::regex("~[^~]+~")));
    EXPECT_FALSE(Logged("^balloon shown"));
    EXPECT_TRUE(Connecting(*dialog));
}

} // namespace
