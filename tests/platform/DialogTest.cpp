// Dialogs from templates, modal loops, message boxes without a person, controls and their events.
#include "platform/Dialog.h"
#include "platform/Balloon.h"
#include "platform/Controls.h"
#include "platform/EventLog.h"
#include "platform/Input.h"
#include "platform/ListView.h"
#include "platform/MessageBox.h"
#include "platform/MessageLoop.h"
#include "platform/StatusBar.h"
#include "platform/TrayIcon.h"
#include "resources/Resources.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace plat;

// Views a u8 literal as plain chars, for templates and expected lines; the literal lives for the
// whole program.
std::string_view Utf8(const char8_t* text) {
    return reinterpret_cast<const char*>(text);
}

// Parses and installs template 9100: an edit, a button, a check box, a label, two radio buttons in
// one group, a list and a password edit.
void InstallTestDialogs() {
    auto set = ParseResources(Utf8(u8R"(
dialog 9100
    caption "测试"
    size 200 100
    style popup caption centered
    font 9 "宋体"
    control 100 edit     ""       10 10 100 12
    control 101 button   "确定"   10 30 40 14
    control 102 check    "记住"   10 50 60 10
    control 103 label    ""       10 70 100 10
    control 104 radio    "甲"     120 10 40 10 group
    control 105 radio    "乙"     120 22 40 10
    control 106 list     ""       120 40 70 50
    control 107 password ""       10 85 100 12
end
)"),
                              "test.rc");
    ASSERT_TRUE(set) << set.GetError().Message;
    InstallResources(std::move(*set));
}

// A dialog whose WM_COMMAND and WM_NOTIFY go to functions.
class TestDialog : public Dialog {
public:
    // Every TestDialog uses template 9100 and the class name CTestDlg that the event lines show.
    TestDialog() : Dialog(9100, "CTestDlg") {}
    // The defaults do nothing and let initialisation succeed, so a test sets only what it needs.
    std::function<void(int id, unsigned code)> Command = [](int, unsigned) {};
    std::function<bool()> Init = [] { return true; };
    std::function<void(const ListEditNotify&)> Edited = [](const ListEditNotify&) {};

protected:
    bool OnInitDialog() override { return Init(); }
    // WM_COMMAND from controls goes to Command and ends there with 0, while IDOK and IDCANCEL
    // still reach Dialog.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_COMMAND && LoWord(wParam) != IDOK && LoWord(wParam) != IDCANCEL) {
            Command(static_cast<int>(LoWord(wParam)), HiWord(wParam));
            return 0;
        }
        if (message == WM_NOTIFY) {
            // lParam points at a notification that begins with a NotifyHeader; for LVN_ENDEDIT the
            // whole notification is a ListEditNotify.
            const auto* header = reinterpret_cast<const NotifyHeader*>(lParam);
            if (header->Code == LVN_ENDEDIT)
                Edited(*reinterpret_cast<const ListEditNotify*>(header));
            // Every WM_NOTIFY stops here, whether or not it ends an edit.
            return 0;
        }
        return Dialog::WindowProc(message, wParam, lParam);
    }
};

// Dispatches everything queued without waiting.
void Pump() {
    Msg msg;
    while (PeekMessage(msg))
        DispatchMessage(msg);
}

// Each test starts with template 9100 installed and a fresh EventRecorder collecting event lines.
class Dialogs : public ::testing::Test {
protected:
    void SetUp() override { InstallTestDialogs(); }
    EventRecorder Events;
};

TEST_F(Dialogs, ModalLoopsNestAndEndInOrder) {
    // An outer modal dialog opens an inner one, which shows a message box; each ends in turn and
    // hands back its own result.
    TestDialog outer;
    // Results are recorded as each loop ends, so nesting puts the inner ones first.
    std::vector<std::string> order;
    outer.Init = [&] {
        // Posted rather than sent, so the click is handled only once DoModal's loop is running.
        outer.PostMessage(WM_COMMAND, MakeWParam(101, BN_CLICKED));
        return true;
    };
    outer.Command = [&](int id, unsigned) {
        if (id != 101)
            return;
        TestDialog inner;
        inner.Init = [&] {
            inner.PostMessage(WM_COMMAND, MakeWParam(101, BN_CLICKED));
            return true;
        };
        inner.Command = [&](int innerId, unsigned) {
            if (innerId != 101)
                return;
            EXPECT_FALSE(IsWindowEnabled(outer.GetSafeHwnd())); // its owner is disabled while it runs
            // No person answers, so the box returns its default. MB_DEFBUTTON2 makes that No,
            // which comes back as 7.
            const int answer = MessageBox(inner.GetSafeHwnd(), "继续吗？", "测试", MB_YESNO | MB_DEFBUTTON2);
            order.push_back("box " + std::to_string(answer));
            // Ends the inner loop with 5, which the inner DoModal returns.
            inner.EndDialog(5);
        };
        order.push_back("inner " + std::to_string(inner.DoModal(outer.GetSafeHwnd())));
        // The owner is enabled again as soon as the inner loop ends.
        EXPECT_TRUE(IsWindowEnabled(outer.GetSafeHwnd()));
        outer.EndDialog(42);
    };
    order.push_back("outer " + std::to_string(outer.DoModal()));
    EXPECT_EQ(order, (std::vector<std::string>{"box 7", "inner 5", "outer 42"}));
    // Without a person, the box took its default button (the second: No) and said so.
    EXPECT_TRUE(Events.Contains(std::regex(R"(^messagebox shown "\S+" "\S+" Yes,No$)")));
    EXPECT_TRUE(Events.Contains(std::regex(R"(^messagebox answered "\S+" No$)")));
    // The dialog's closing is logged, and DoModal leaves no window behind.
    EXPECT_TRUE(Events.Contains(std::regex("^window closed CTestDlg")));
    EXPECT_FALSE(IsWindow(outer.GetSafeHwnd()));
}

TEST_F(Dialogs, AQuitDuringAModalLoopEndsItAndReachesTheOuterLoop) {
    TestDialog dialog;
    dialog.Init = [] {
        // A quit is posted while the modal loop runs.
        PostQuitMessage(3);
        return true;
    };
    // The loop ends as if cancelled.
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    Msg msg;
    // GetMessage returns false on the quit, and its WParam carries the 3 given to PostQuitMessage.
    EXPECT_FALSE(GetMessage(msg)); // the quit was posted again
    EXPECT_EQ(msg.WParam, 3u);
}

TEST_F(Dialogs, MissingTemplateOrFailedInitGivesNoWindow) {
    Dialog missing(4242, "CMissing");
    // Without template 4242, DoModal gives -1 and Create gives false.
    EXPECT_EQ(missing.DoModal(), -1);
    EXPECT_FALSE(missing.Create());
    TestDialog failing;
    // Init destroys its own window and reports failure, so Create must not report a window.
    failing.Init = [&] {
        failing.DestroyWindow();
        return false;
    };
    EXPECT_FALSE(failing.Create());
}

TEST_F(Dialogs, InputBecomesNotificationsAndEventLines) {
    TestDialog dialog;
    std::vector<std::pair<int, unsigned>> commands;
    dialog.Command = [&](int id, unsigned code) { commands.emplace_back(id, code); };
    ASSERT_TRUE(dialog.Create());
    ShowWindow(dialog.GetSafeHwnd(), SW_SHOW);
    const HWND edit = dialog.GetDlgItem(100);

    // Typing focuses the edit and changes it. Clicking the check box next takes focus away, which
    // is why EN_KILLFOCUS comes third.
    ASSERT_TRUE(input::Type(edit, "张三"));
    ASSERT_TRUE(input::Click(dialog.GetDlgItem(102)));
    ASSERT_TRUE(input::Click(dialog.GetDlgItem(105)));
    // 104 and 105 are radios in one group, so clicking 105 and then 104 leaves only 104 checked.
    ASSERT_TRUE(input::Click(dialog.GetDlgItem(104)));
    // Typing into the password edit last gives focus and change but no kill-focus, as nothing
    // takes focus after it.
    ASSERT_TRUE(input::Type(dialog.GetDlgItem(107), "密码1"));
    // Notifications arrive as posted messages and reach Command only once pumped.
    Pump();
    EXPECT_EQ(GetWindowText(edit), "张三");
    EXPECT_EQ(IsDlgButtonChecked(dialog.GetSafeHwnd(), 102), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dialog.GetSafeHwnd(), 104), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dialog.GetSafeHwnd(), 105), BST_UNCHECKED); // same group
    EXPECT_EQ(commands, (std::vector<std::pair<int, unsigned>>{{100, EN_SETFOCUS},
                                                               {100, EN_CHANGE},
                                                               {100, EN_KILLFOCUS},
                                                               {102, BN_CLICKED},
                                                               {105, BN_CLICKED},
                                                               {104, BN_CLICKED},
                                                               {107, EN_SETFOCUS},
                                                               {107, EN_CHANGE}}));
    const auto lines = Events.Lines();
    // Searches the lines captured just above, not ones logged later.
    auto has = [&](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    EXPECT_TRUE(has("control text CTestDlg 100 \"" + std::string(Utf8(u8"张三")) + "\""));
    EXPECT_TRUE(has("control check CTestDlg 102 1"));
    EXPECT_TRUE(has("control check CTestDlg 105 0"));
    EXPECT_TRUE(has("control text CTestDlg 107 \"***\"")); // a password shows no characters

    // A person cannot act on what is disabled or hidden, nor click a plain label.
    EnableWindow(edit, false);
    // A disabled edit refuses typing.
    EXPECT_FALSE(input::Type(edit, "x"));
    ShowWindow(dialog.GetSafeHwnd(), SW_HIDE);
    // A button in a hidden dialog cannot be clicked.
    EXPECT_FALSE(input::Click(dialog.GetDlgItem(101)));
    ShowWindow(dialog.GetSafeHwnd(), SW_SHOW);
    // 103 is a label, which takes no clicks.
    EXPECT_FALSE(input::Click(dialog.GetDlgItem(103)));
    // Showing the window again tells what it shows.
    EXPECT_TRUE(has("window shown CTestDlg \"" + std::string(Utf8(u8"测试")) + "\""));
    // Disabling the edit was logged as enabled 0.
    EXPECT_TRUE(Events.Contains(std::regex("^control enabled CTestDlg 100 0$")));
}

TEST_F(Dialogs, ListViewRowsComeFromTheProgramAndEditsReturnToIt) {
    TestDialog dialog;
    std::vector<std::string> names{"甲", "乙"};
    std::vector<ListEditNotify> edits;
    dialog.Edited = [&](const ListEditNotify& n) { edits.push_back(n); };
    ASSERT_TRUE(dialog.Create());
    ShowWindow(dialog.GetSafeHwnd(), SW_SHOW);
    const HWND list = dialog.GetDlgItem(106);
    // Three columns: an unnamed one of width 0, which row lines leave out, and two named ones.
    ASSERT_TRUE(ListViewSetColumns(list, {{"", 0, false}, {"名称", 100, true}, {"路径", 300, false}}));
    ASSERT_TRUE(ListViewSetEmptyText(list, "空"));
    // Cells are not stored; the list asks this function for each cell by row and column, so the
    // names vector is the data.
    ASSERT_TRUE(ListViewSetSource(list, [&](int row, int column) {
        return column == 1 ? names[row] : column == 2 ? "C:/" + std::to_string(row) : "";
    }));
    // Setting the count makes the rows exist. Row 1 reads its name from names[1] and "C:/1" from
    // the column-2 rule.
    ASSERT_TRUE(ListViewSetItemCount(list, 2));
    EXPECT_EQ(ListViewGetCellText(list, 1, 1), "乙");
    EXPECT_TRUE(
        Events.Contains(std::regex(R"(^list row CTestDlg 106 1 "\S+" "C:/1"$)"))); // hidden column left out
    // Ends an edit of row 0, column 1 as a person would; once pumped, the result reaches Edited as
    // an LVN_ENDEDIT notification.
    ASSERT_TRUE(input::EndListEdit(list, 0, 1, "丙"));
    Pump();
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(edits[0].Row, 0);
    EXPECT_EQ(edits[0].Column, 1);
    EXPECT_EQ(edits[0].Text, "丙");
    // The list shows the new text only after the program stores it and redraws the row, because
    // the cell is read from the source again.
    names[0] = edits[0].Text;
    ListViewRedrawItems(list, 0, 0);
    EXPECT_EQ(ListViewGetCellText(list, 0, 1), "丙");
    // No row has focus until one is set.
    EXPECT_EQ(ListViewGetFocusedRow(list), -1);
    ListViewSetFocusedRow(list, 1);
    EXPECT_EQ(ListViewGetFocusedRow(list), 1);
    names.clear();
    // With no rows, focus goes back to -1 and the list's empty text is logged.
    ListViewSetItemCount(list, 0);
    EXPECT_EQ(ListViewGetFocusedRow(list), -1);
    EXPECT_TRUE(Events.Contains(std::regex("^list empty CTestDlg 106 \"")));
}

TEST_F(Dialogs, BalloonsTrayAndStatusPanesAreLogged) {
    TestDialog dialog;
    ASSERT_TRUE(dialog.Create());
    const HWND hwnd = dialog.GetSafeHwnd();
    ShowWindow(hwnd, SW_SHOW);
    // Shows a balloon on the edit with an empty title. IsBalloonShown is asked of the dialog, not
    // the control.
    ASSERT_TRUE(ShowBalloon(dialog.GetDlgItem(100), "", "请您输入用户名后再登录!"));
    EXPECT_TRUE(IsBalloonShown(hwnd));
    ASSERT_TRUE(HideBalloon(dialog.GetDlgItem(100)));
    EXPECT_FALSE(IsBalloonShown(hwnd));

    // Fields in order: window, id 341, callback message WM_USER + 200, icon 341, tip, then three
    // flags.
    NotifyIconData icon{hwnd, 341, WM_USER + 200, 341, "提示", true, true, true};
    EXPECT_TRUE(ShellNotifyIcon(NotifyIconOp::Add, icon));
    // A second Add with the same id is refused.
    EXPECT_FALSE(ShellNotifyIcon(NotifyIconOp::Add, icon));
    // Changes the icon to 359; its empty tip is not applied.
    NotifyIconData blink{hwnd, 341, 0, 359, "", false, true, false};
    EXPECT_TRUE(ShellNotifyIcon(NotifyIconOp::Modify, blink));
    ASSERT_EQ(GetTrayIcons().size(), 1u);
    EXPECT_EQ(GetTrayIcons()[0].Tip, "提示"); // an unset tip stays as it was
    // A right-button release on the tray icon posts the callback message, with the id as wParam
    // and the mouse message as lParam.
    ASSERT_TRUE(input::TrayMouse(WM_RBUTTONUP));
    Msg msg;
    ASSERT_TRUE(PeekMessage(msg));
    EXPECT_EQ(msg.Message, WM_USER + 200);
    EXPECT_EQ(msg.WParam, 341u);
    EXPECT_EQ(msg.LParam, WM_RBUTTONUP);
    EXPECT_TRUE(ShellNotifyIcon(NotifyIconOp::Delete, icon));
    // After Delete the icon is gone, so Modify fails.
    EXPECT_FALSE(ShellNotifyIcon(NotifyIconOp::Modify, blink));

    const HWND bar = CreateControl(hwnd, ControlKind::StatusBar, 59393, "", Rect{0, 0, 400, 28});
    // Two panes exist, indexes 0 and 1, so index 5 is refused below.
    ASSERT_TRUE(StatusBarSetPanes(bar, {{149, 100, "", {}}, {150, 100, "", {}}}));
    ASSERT_TRUE(StatusBarSetPaneText(bar, 0, "上证: 3000.00", Rgb(255, 0, 0)));
    EXPECT_FALSE(StatusBarSetPaneText(bar, 5, "x"));

    const auto lines = Events.Lines();
    const std::vector<std::string> expected = {
        std::string(Utf8(u8R"(balloon shown CTestDlg 100 "" "请您输入用户名后再登录!" none)")),
        "balloon hidden CTestDlg 100",
        std::string(Utf8(u8R"(tray add 341 icon 341 "提示")")),
        std::string(Utf8(u8R"(tray modify 341 icon 359 "提示")")),
        "tray delete 341",
        std::string(Utf8(u8R"(status pane CTestDlg 59393 0 "上证: 3000.00" #FF0000)")),
    };
    // Each expected line must appear somewhere in the log; their order is not checked.
    for (const auto& line : expected)
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
}

TEST(LoginTemplate, BuildsAndReportsClicksOfItsPictureAndCloseStatics) {
    // Loads the program's own templates, which hold login dialog 353.
    ASSERT_TRUE(resources::LoadProgramResources());
    struct Login : Dialog {
        Login() : Dialog(353, "CLoginDlgV2") {}
        std::vector<int> Clicked;
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
            // Static controls report clicks as STN_CLICKED; their ids are collected before normal
            // handling.
            if (message == WM_COMMAND && HiWord(wParam) == STN_CLICKED)
                Clicked.push_back(static_cast<int>(LoWord(wParam)));
            return Dialog::WindowProc(message, wParam, lParam);
        }
    } login;
    EventRecorder events;
    ASSERT_TRUE(login.Create());
    const HWND hwnd = login.GetSafeHwnd();
    EXPECT_FALSE(IsWindowVisible(hwnd)); // shown by the program when it is ready
    EXPECT_EQ(GetWindowText(hwnd), "Quillon个股智能跟踪系统");
    EXPECT_FALSE(IsWindowVisible(login.GetDlgItem(1059))); // the hidden default button
    // Set before the window shows; their event lines appear once it does.
    CheckDlgButton(hwnd, 1019, BST_CHECKED);
    SetDlgItemText(hwnd, 1000, "zhangsan");
    ShowWindow(hwnd, SW_SHOW);
    // Centred in the 1280 x 800 work area; 421 x 217 dialog units at 6 x 12 pixels per 4 x 8.
    EXPECT_EQ(GetWindowRect(hwnd), (Rect{324, 237, 955, 562}));
    EXPECT_TRUE(events.Contains(std::regex("^control text CLoginDlgV2 1000 \"zhangsan\"$")));
    EXPECT_TRUE(events.Contains(std::regex("^control check CLoginDlgV2 1019 1$")));
    ASSERT_TRUE(input::Click(login.GetDlgItem(1003)));
    // Both statics are clickable and, once pumped, are reported in the order clicked.
    ASSERT_TRUE(input::Click(login.GetDlgItem(1058)));
    EXPECT_FALSE(input::Click(login.GetDlgItem(1059))); // hidden: no one can click it
    Pump();
    EXPECT_EQ(login.Clicked, (std::vector<int>{1003, 1058}));
    // Control 1003 shows picture 356 from the loaded resources.
    EXPECT_EQ(GetPicture(login.GetDlgItem(1003)), 356);
}

} // namespace
