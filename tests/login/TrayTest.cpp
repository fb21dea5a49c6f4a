// The tray icon: its clicks, its menu, its blinking and its commands.
#include "tests/login/LoginFixture.h"

#include "app/ShellIds.h"
#include "platform/Input.h"
#include "platform/MessageLoop.h"
#include "platform/Thread.h"
#include "platform/TrayIcon.h"
#include "platform/Window.h"

#include <regex>

namespace {

// $ anchors the whole line. The three items carry the command ids 32807, 32814 and 32806, and the
// first one is marked default.
constexpr const char* TrayMenuLine =
    "^menu shown CLoginDlgV2 32807 \"打开Quillon\" default, 32814 \"切换用户\", 32806 \"退出\"$";

class Tray : public LoginTest {
protected:
    // Exactly one icon is expected. When there is none, a default state is returned so the test
    // can go on after the failure.
    plat::TrayIconState Icon() {
        auto icons = plat::GetTrayIcons();
        EXPECT_EQ(icons.size(), 1u);
        return icons.empty() ? plat::TrayIconState{} : icons.front();
    }
    // The mouse message goes to the tray icon, and the pump lets the dialog's handler run before
    // the test looks.
    void Mouse(plat::UINT message) {
        plat::Status done = plat::input::TrayMouse(message);
        ASSERT_TRUE(done) << done.GetError().Message;
        Pump();
    }
    void Post(const CLoginDlgV2& dialog, plat::UINT message) {
        plat::PostMessage(dialog.GetSafeHwnd(), message);
        Pump();
    }
    // Timers run on the manual clock, so a timer fires only after Advance, and the pump delivers
    // the resulting message.
    void Tick(plat::Millis ms) {
        Clock.Advance(ms);
        Pump();
    }
    // Take drains the capture, so each count covers only what was traced since the previous Take,
    // and lines are compared whole.
    std::size_t CountTraces(std::string_view line) {
        std::size_t n = 0;
        for (const std::string& l : Traces.Take())
            n += l == line;
        return n;
    }
};

TEST_F(Tray, TheIconComesWithTheDialogAndGoesWithIt) {
    {
        auto dialog = OpenDialog();
        const plat::TrayIconState icon = Icon();
        EXPECT_EQ(icon.Window, dialog->GetSafeHwnd());
        EXPECT_EQ(icon.Id, 341u);
        EXPECT_EQ(icon.CallbackMessage, WMU_TRAY_NOTIFY);
        EXPECT_EQ(icon.Icon, IDR_TRAY);
        EXPECT_EQ(icon.Tip, "Quillon个股智能跟踪系统");
    }
    // Destroying the dialog removes its icon.
    EXPECT_TRUE(plat::GetTrayIcons().empty());
}

TEST_F(Tray, TwoStartsMakeOneTimerThatAlternatesTheIconsKeepingTheTip) {
    auto dialog = OpenDialog();
    // The traces of opening the dialog are dropped, so only the SetTimer of the starts is counted.
    Traces.Take();
    Post(*dialog, WMU_TRAY_START_BLANK);
    Post(*dialog, WMU_TRAY_START_BLANK);
    // The second start finds the blinking already on and sets no second 400 ms timer.
    EXPECT_EQ(CountTraces("this->SetTimer(ID_BLANK_TRAY,400,NULL)"), 1u);
    EXPECT_EQ(dialog->BlinkActive, 1);

    const int expected[] = {IDR_TRAY2, IDR_TRAY, IDR_TRAY2};
    // Each period is split as 399 ms and then 1 ms. The icon changes only on the 400th
    // millisecond, starting with IDR_TRAY2 and then alternating.
    for (int icon : expected) {
        Tick(399);
        EXPECT_NE(Icon().Icon, icon);
        Tick(1);
        EXPECT_EQ(Icon().Icon, icon);
        EXPECT_EQ(dialog->TrayIconId, icon);
        EXPECT_EQ(Icon().Tip, "Quillon个股智能跟踪系统");
    }
    EXPECT_EQ(CountTraces("Timer:ID_BLANK_TRAY"), 3u);

    // A stop puts back IDR_TRAY and kills the timer. With no timer, 4000 ms later no tick is
    // traced, and the earlier count has already drained the three ticks.
    Post(*dialog, WMU_TRAY_STOP_BLANK);
    EXPECT_EQ(dialog->BlinkActive, 0);
    EXPECT_EQ(Icon().Icon, IDR_TRAY);
    Tick(4000);
    EXPECT_EQ(Icon().Icon, IDR_TRAY);
    EXPECT_EQ(CountTraces("Timer:ID_BLANK_TRAY"), 0u);
}

TEST_F(Tray, AStopWhileNotBlinkingChangesNothing) {
    auto dialog = OpenDialog();
    Events.Lines(); // what opening the dialog logged is not looked at
    const std::size_t before = Events.Lines().size();
    Post(*dialog, WMU_TRAY_STOP_BLANK);
    EXPECT_EQ(Events.Lines().size(), before);
    EXPECT_EQ(Icon().Icon, IDR_TRAY);
}

TEST_F(Tray, ANewConnectionAttemptStopsTheBlinking) {
    auto dialog = OpenDialog();
    Post(*dialog, WMU_TRAY_START_BLANK);
    // One full period gives the first alternation, IDR_TRAY2, before the login.
    Tick(400);
    ASSERT_EQ(Icon().Icon, IDR_TRAY2);
    Type(*dialog, IDC_USERNAME, "demo");
    Type(*dialog, IDC_PASSWORD, "demo123");
    Click(*dialog, IDC_LOGIN);
    EXPECT_EQ(dialog->BlinkActive, 0);
    EXPECT_EQ(Icon().Icon, IDR_TRAY);
}

struct ClickCase {
    const char* Case;
    plat::UINT Mouse;
    bool LoggedIn;
    bool Blinking;
    bool MenuShown;
    bool DialogShown;
    bool MainShown;
    bool BlinkingAfter;
};

class TrayClick : public Tray, public testing::WithParamInterface<ClickCase> {};

TEST_P(TrayClick, OpensTheRightWindowOrTheMenu) {
    const ClickCase& c = GetParam();
    auto dialog = OpenDialog();
    auto main = OpenMainFrame(*dialog);
    // Both windows are hidden first, so any window shown afterwards was shown by the click.
    plat::ShowWindow(main->GetSafeHwnd(), plat::SW_HIDE);
    plat::ShowWindow(dialog->GetSafeHwnd(), plat::SW_HIDE);
    // LoggedIn is set directly to choose which window a click opens, without a real login.
    dialog->LoggedIn = c.LoggedIn ? 1 : 0;
    if (c.Blinking)
        Post(*dialog, WMU_TRAY_START_BLANK);
    Pump();

    Mouse(c.Mouse);
    EXPECT_EQ(Logged(TrayMenuLine), c.MenuShown);
    EXPECT_EQ(Shown(*dialog), c.DialogShown);
    EXPECT_EQ(plat::IsWindowVisible(main->GetSafeHwnd()), c.MainShown);
    EXPECT_EQ(dialog->BlinkActive, c.BlinkingAfter ? 1 : 0);
    if (c.MainShown) {
        EXPECT_EQ(plat::GetForegroundWindow(), main->GetSafeHwnd());
    }
}

constexpr plat::UINT Left = plat::WM_LBUTTONDOWN, Double = plat::WM_LBUTTONDBLCLK, Right = plat::WM_RBUTTONUP;

// When logged out, left and double clicks show the dialog; when logged in, they show the main
// window and stop any blinking. A right click shows only the menu and leaves the blinking as it
// was. The numeric message in the last row is acted on by nothing.
INSTANTIATE_TEST_SUITE_P(
    Login, TrayClick,
    testing::Values(
        //        case                       mouse   logged blink  menu   dialog main   blinking after
        ClickCase{"ClickLoggedOut", Left, false, false, false, true, false, false},
        ClickCase{"DoubleClickLoggedOut", Double, false, false, false, true, false, false},
        ClickCase{"ClickLoggedIn", Left, true, false, false, false, true, false},
        ClickCase{"DoubleClickLoggedIn", Double, true, false, false, false, true, false},
        ClickCase{"ClickWhileBlinking", Left, true, true, false, false, true, false},
        ClickCase{"DoubleClickWhileBlinking", Double, true, true, false, false, true, false},
        ClickCase{"RightClick", Right, true, false, true, false, false, false},
        ClickCase{"RightClickWhileBlinking", Right, true, true, true, false, false, true},
        ClickCase{"OtherMouseMessage", 0x0200, true, false, false, false, false, false}),
    [](const testing::TestParamInfo<ClickCase>& c) { return std::string(c.param.Case); });

TEST_F(Tray, TheMenuCommandsOpenSwitchUserAndExit) {
    // The main thread stands apart here, so that the exit's quit request can be seen to end it.
    plat::FunctionThread mainThread([] { return plat::RunMessageLoop(); });
    ASSERT_TRUE(mainThread.Start());
    // The dialog is built directly, rather than through OpenDialog, so that it gets that thread's
    // id.
    auto dialog = std::make_unique<CLoginDlgV2>(*Config, *Socket, LoginDone, mainThread.Id());
    ASSERT_TRUE(dialog->Create());
    Pump();

    plat::ShowWindow(dialog->GetSafeHwnd(), plat::SW_HIDE);
    ASSERT_TRUE(plat::input::MenuCommand(dialog->GetSafeHwnd(), ID_TRAY_OPEN));
    Pump();
    EXPECT_TRUE(Shown(*dialog));

    ASSERT_TRUE(plat::input::MenuCommand(dialog->GetSafeHwnd(), ID_TRAY_SWITCH));
    Pump();
    // Switching user only marks the switch as pending here.
    EXPECT_EQ(dialog->SwitchUserPending, 1);

    ASSERT_TRUE(plat::input::MenuCommand(dialog->GetSafeHwnd(), ID_TRAY_EXIT));
    Pump();
    // The exit is observed as the other thread's loop ending.
    EXPECT_TRUE(mainThread.WaitForEnd());
    EXPECT_TRUE(plat::IsWindow(dialog->GetSafeHwnd())); // the dialog itself stays
}

} // namespace
