// The main window as it comes up: the status bar with its panes and the hotline, the icon buttons of
// the service menu at the bar's right end, the client panel above the bar, the menu bar, the menu
// list engine, and the layout after a change of size.
#include "tests/mainframe/FrameFixture.h"

#include "app/MainMenu.h"
#include "outsoft/OutSoftList.h"
#include "platform/Backend.h"
#include "platform/StatusBar.h"
#include "platform/Window.h"
#include "platform/system/AtomicFile.h"
#include "resources/Resources.h"
#include "update/AutoUpdate.h"
#include "web/ClientDlg.h"

namespace {

// Scans twelve ids, more than the nine windows made at most, so an extra window would show up
// here.
std::vector<int> ShownButtons(plat::HWND frame) {
    std::vector<int> shown;
    for (int id = IconButtonBaseId + 1; id <= IconButtonBaseId + 12; ++id) {
        if (plat::IsWindowVisible(plat::GetDlgItem(frame, id)))
            shown.push_back(id);
    }
    return shown;
}

// Counts button windows that exist, hidden ones included, unlike ShownButtons.
std::size_t ButtonWindows(plat::HWND frame) {
    std::size_t count = 0;
    for (int id = IconButtonBaseId + 1; id <= IconButtonBaseId + 12; ++id)
        count += plat::IsWindow(plat::GetDlgItem(frame, id)) ? 1 : 0;
    return count;
}

std::string Item(int i, const std::string& attributes) {
    return "<item" + std::to_string(i) + " " + attributes + "/>";
}

// IconItem(2), for example, gives <item2 icon="i2.ico" link="p2.aspx" tip="t"/>.
std::string IconItem(int i) {
    return Item(i,
                "icon=\"i" + std::to_string(i) + ".ico\" link=\"p" + std::to_string(i) + ".aspx\" tip=\"t\"");
}

// One row of the parameterised icon test; Case is only printed in failure messages.
struct IconCase {
    const char* Case;
    std::string Items;
    std::size_t Read;       // items in the frame's list
    std::size_t Windows;    // button windows made
    std::vector<int> Shown; // buttons placed and shown
};

class IconButtons : public FrameTest, public testing::WithParamInterface<IconCase> {};

// The bar's right edge is the client width less 30 per button window, hidden ones included, and
// the shown buttons sit side by side from there; with three windows on a 1024-wide window the bar
// ends at 934 and the buttons start at 934, 964 and 994.
TEST_P(IconButtons, AreReadUpToTheFirstItemWithoutAnIconAndPlacedAtTheBarsRightEnd) {
    const IconCase& c = GetParam();
    WriteMenuList(c.Items);
    LogIn();
    OpenFrame();

    EXPECT_EQ(Frame->IconButtons().size(), c.Read);
    EXPECT_EQ(ButtonWindows(FrameWindow()), c.Windows);
    EXPECT_EQ(ShownButtons(FrameWindow()), c.Shown);
    // The bar gives up 30 pixels per button window; the buttons follow it, as high as the bar.
    const plat::Rect client = plat::GetClientRect(FrameWindow());
    const plat::Rect bar = plat::GetWindowRect(plat::GetDlgItem(FrameWindow(), CMyStatusBar::ControlId));
    const int barRight = client.Right - IconButtonWidth * static_cast<int>(c.Windows);
    EXPECT_EQ(bar, (plat::Rect{0, client.Bottom - CMyStatusBar::MinHeight, barRight, client.Bottom}));
    for (std::size_t i = 0; i < c.Shown.size(); ++i) {
        const int left = barRight + IconButtonWidth * static_cast<int>(i);
        EXPECT_EQ(plat::GetWindowRect(plat::GetDlgItem(FrameWindow(), c.Shown[i])),
                  (plat::Rect{left, bar.Top, left + IconButtonWidth, bar.Bottom}))
            << c.Case << " button " << c.Shown[i];
    }
}

// An item without an icon attribute stops reading at that item, while an empty icon still lets
// every item be read and made into a window but shows only the buttons before it; eleven items are
// all read but only nine get windows.
INSTANTIATE_TEST_SUITE_P(
    Frame, IconButtons,
    testing::Values(IconCase{"three", IconItem(1) + IconItem(2) + IconItem(3), 3, 3, {10001, 10002, 10003}},
                    IconCase{"a missing icon ends the list",
                             IconItem(1) + Item(2, "link=\"p2.aspx\" tip=\"t\"") + IconItem(3),
                             1,
                             1,
                             {10001}},
                    IconCase{"an empty icon ends the row",
                             IconItem(1) + Item(2, "icon=\"\" link=\"p2.aspx\"") + IconItem(3),
                             3,
                             3,
                             {10001}},
                    IconCase{"at most nine windows",
                             IconItem(1) + IconItem(2) + IconItem(3) + IconItem(4) + IconItem(5) +
                                 IconItem(6) + IconItem(7) + IconItem(8) + IconItem(9) + IconItem(10) +
                                 IconItem(11),
                             11,
                             9,
                             {10001, 10002, 10003, 10004, 10005, 10006, 10007, 10008, 10009}},
                    IconCase{"none", "", 0, 0, {}}),
    [](const testing::TestParamInfo<IconCase>& p) { return "Case" + std::to_string(p.index); });

// user.ico and message.ico exist but help.ico does not, so the second button shows what happens to
// a missing file; the trace names the path as the menu list wrote it.
TEST_F(FrameTest, IconButtonsShowTheirIconFilesAndTips) {
    const std::filesystem::path icons = Folder.Path / "config" / "menu" / "icons";
    std::filesystem::create_directories(icons);
    ASSERT_TRUE(plat::WriteFileAtomically(icons / "user.ico", "icon"));
    ASSERT_TRUE(plat::WriteFileAtomically(icons / "message.ico", "icon"));
    WriteThreeIcons(); // help.ico is missing
    LogIn();
    OpenFrame();

    const auto button = [&](int id) { return *plat::GetWindowState(plat::GetDlgItem(FrameWindow(), id)); };
    EXPECT_EQ(button(10001).PictureFile, icons / "user.ico");
    EXPECT_EQ(button(10001).ToolTip, "用户中心");
    EXPECT_EQ(button(10001).Text, "");
    EXPECT_EQ(button(10003).PictureFile, icons / "message.ico");
    // Without its icon file a button has no picture, and it still works.
    EXPECT_EQ(button(10002).PictureFile, std::filesystem::path());
    EXPECT_EQ(button(10002).ToolTip, "帮助");
    EXPECT_TRUE(plat::IsWindowVisible(plat::GetDlgItem(FrameWindow(), 10002)));
    EXPECT_TRUE(Traces.Contains("加载图标失败: config\\menu\\icons\\help.ico"));
}

TEST_F(FrameTest, ShowsTheStatusBarWithTheHotlineAndFollowsTheWindowsWidth) {
    WriteThreeIcons();
    LogIn();
    OpenFrame();
    const plat::HWND bar = plat::GetDlgItem(FrameWindow(), CMyStatusBar::ControlId);
    // Shown maximised over the headless work area, 1280 pixels wide.
    EXPECT_TRUE(plat::IsZoomed(FrameWindow()));
    auto panes = plat::StatusBarGetPanes(bar);
    // The expected index pane widths fit (window width − 400) / 2, rounded down: 1280 gives 440,
    // 1024 gives 312, 1023 gives 311 and 1200 gives 400, while the two other panes keep 200 each.
    ASSERT_EQ(panes.size(), 4u);
    EXPECT_EQ(panes[0].Width, 440);
    EXPECT_EQ(panes[2].Text, "客服热线：400-820-3108");
    EXPECT_EQ(Count("^status pane CMainFrame 59393 2 \"客服热线：400-820-3108\" #055490$"), 1u);

    const struct {
        int Width;
        int IndexPane;
    } sizes[] = {{1024, 312}, {1023, 311}, {1200, 400}};
    for (const auto& size : sizes) {
        ASSERT_TRUE(plat::MoveWindow(FrameWindow(), plat::Rect{0, 0, size.Width, 700}));
        Pump();
        panes = plat::StatusBarGetPanes(bar);
        EXPECT_EQ(panes[0].Width, size.IndexPane) << size.Width;
        EXPECT_EQ(panes[1].Width, size.IndexPane) << size.Width;
        EXPECT_EQ(panes[2].Width, 200);
        EXPECT_EQ(panes[3].Width, 200);
        // The bar is 28 pixels high at the foot of the 700-pixel window and stops 90 pixels short
        // for the three 30-pixel buttons, the last of which ends at the window's right edge.
        EXPECT_EQ(plat::GetWindowRect(bar), (plat::Rect{0, 672, size.Width - 90, 700}));
        EXPECT_EQ(plat::GetWindowRect(plat::GetDlgItem(FrameWindow(), 10003)),
                  (plat::Rect{size.Width - 30, 672, size.Width, 700}));
        // The client panel fills what the bar leaves.
        EXPECT_EQ(plat::GetWindowRect(Frame->ClientPanel()->GetSafeHwnd()),
                  (plat::Rect{0, 0, size.Width, 672}));
    }
}

// Checks that the frame publishes itself and its panel through the settings while it lives and
// that destroying it clears both pointers.
TEST_F(FrameTest, TheClientPanelAndTheMenuListEngineComeWithTheWindowAndGoWithIt) {
    WriteThreeIcons();
    LogIn();
    OpenFrame();
    CClientDlg* panel = Frame->ClientPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(plat::GetParent(panel->GetSafeHwnd()), FrameWindow());
    EXPECT_TRUE(plat::IsWindowVisible(panel->GetSafeHwnd()));
    EXPECT_TRUE(plat::IsWindow(panel->GetDlgItem(IDC_PANEL_BROWSER)));
    EXPECT_EQ(Config->MainWindow.load(), Frame.get());
    EXPECT_EQ(Config->ClientPanel.load(), panel);

    const CAutoUpdate* engine = Frame->MenuListEngine();
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->Mode, CAutoUpdate::MenuListUpdate);
    EXPECT_EQ(engine->ListAddress, "http://127.0.0.1:9/config/update_menu_list.xml");
    EXPECT_EQ(engine->Owner, FrameWindow());
    EXPECT_FALSE(Traces.Contains("启动自动更新线程失败！\n"));

    // Hiding the frame hides the panel with it; showing brings both back.
    MinimizeBox();
    Pump();
    EXPECT_FALSE(plat::IsWindowVisible(panel->GetSafeHwnd()));
    plat::ShowWindow(FrameWindow(), plat::SW_SHOW);
    EXPECT_TRUE(plat::IsWindowVisible(panel->GetSafeHwnd()));

    Frame.reset();
    EXPECT_EQ(Config->MainWindow.load(), nullptr);
    EXPECT_EQ(Config->ClientPanel.load(), nullptr);
}

TEST_F(FrameTest, WithoutTheServiceMenuSaysSoAndWorksWithoutIconButtons) {
    // Queued before the login because the frame shows its message box while loading, and without
    // an answer the headless box would wait.
    ASSERT_TRUE(Backend->Answer("OK"));
    LogIn();
    OpenFrame();
    EXPECT_EQ(Count("^messagebox shown \"Quillon个股智能跟踪系统\" \"加载 xml fail!\" OK$"), 1u);
    EXPECT_TRUE(Frame->IconButtons().empty());
    const plat::HWND bar = plat::GetDlgItem(FrameWindow(), CMyStatusBar::ControlId);
    // With no buttons the bar takes the full client width.
    EXPECT_EQ(plat::GetWindowRect(bar).Right, plat::GetClientRect(FrameWindow()).Right);
}

TEST_F(FrameTest, TheMenuBarHoldsTheCommandsAndTheBoundPrograms) {
    // The "&" in "A&B" is doubled in the menu text so it is shown and not taken as a mnemonic
    // marker.
    ASSERT_TRUE(SaveOutSoft(Folder.Path / "OutSoft.xml", {{"记事本", "/usr/bin/true"}, {"A&B", "/bin/ab"}}));
    WriteThreeIcons();
    LogIn();
    OpenFrame();
    EXPECT_EQ(Count("^menu bar CMainFrame 32772 \"切换用户\\(&Q\\)\", 32809 \"设置\\(&S\\)\", "
                    "\"常用软件\" \\[32784 \"设置\", -, 32790 \"记事本\", 32791 \"A&&B\"\\], "
                    "\"帮助\\(&H\\)\" \\[32811 \"产品帮助\\(&H\\)\", 32813 \"关于Quillon跟踪\\(&A\\)\", "
                    "57664 \"版本\\(&B\\)\"\\]$"),
              1u)
        << testing::PrintToString(Events.Lines());
}

// Runs without the fixture, so it loads the resources itself, once per process through the static.
TEST(MainMenuBar, GivesTheFirstElevenBoundProgramsAnItemAndNoSeparatorWithoutPrograms) {
    OutSoftList programs;
    for (int i = 0; i < 12; ++i)
        programs.push_back({"p" + std::to_string(i), "/bin/p"});
    static const plat::Status resources = resources::LoadProgramResources();
    ASSERT_TRUE(resources);

    auto bar = MainMenuBar(programs);
    ASSERT_TRUE(bar);
    ASSERT_EQ(bar->Items.size(), 4u);
    const plat::MenuItem& software = bar->Items[2];
    EXPECT_EQ(software.Text, "常用软件");
    // Twelve programs are given but only eleven items are made; the last, "p10", carries
    // ID_OUTSOFT_LAST.
    ASSERT_EQ(software.Popup.size(), 13u); // 设置, a separator, eleven programs
    EXPECT_EQ(software.Popup.back().Command, static_cast<plat::UINT>(ID_OUTSOFT_LAST));
    EXPECT_EQ(software.Popup.back().Text, "p10");

    // With no programs the popup holds only the settings item, without a separator.
    auto empty = MainMenuBar({});
    ASSERT_TRUE(empty);
    ASSERT_EQ(empty->Items[2].Popup.size(), 1u);
    EXPECT_EQ(empty->Items[2].Popup[0].Command, static_cast<plat::UINT>(ID_OUTSOFT_SETTINGS));
}

} // namespace
