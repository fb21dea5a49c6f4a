// The status bar in a real window: its panes, their widths, the hotline, and the index panes as
// records arrive.
#include "app/MyStatusBar.h"

#include "platform/EventLog.h"
#include "platform/StatusBar.h"
#include "platform/Text.h"
#include "platform/Window.h"

#include <gtest/gtest.h>

namespace {

class TestFrame : public plat::Window {
public:
    explicit TestFrame(int width) : Window("CTestFrame") {
        EXPECT_TRUE(CreateEx(CreateParams{
            "frame", plat::WS_OVERLAPPEDWINDOW | plat::WS_VISIBLE, plat::Rect{0, 0, width, 700}, {}, 0}));
    }
};

quote::IndexRecord Record(std::uint64_t stamp, float latest, float previousClose, float amount) {
    return quote::BuildIndexRecord({stamp, "000001", previousClose, latest, amount});
}

std::string Utf8(std::string_view gbk) {
    return *plat::GbkToUtf8(gbk);
}

TEST(StatusPaneWidths, IndexPanesShareWhatTheFixedPanesLeave) {
    const struct {
        int Window;
        int Index;
    } cases[] = {{1024, 312}, {1023, 311}, {1200, 400}, {400, 0}, {399, 0}, {0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(StatusPaneWidths(c.Window), (std::array<int, 4>{c.Index, c.Index, 200, 200})) << c.Window;
}

TEST(MyStatusBar, CreatesFourPanesAlongTheBottomWithTheHotline) {
    TestFrame frame(1024);
    CMyStatusBar bar;
    ASSERT_TRUE(bar.Create(frame.GetSafeHwnd(), 1024));
    EXPECT_EQ(plat::GetDlgCtrlID(bar.GetSafeHwnd()), CMyStatusBar::ControlId);
    const plat::Rect client = plat::GetClientRect(frame.GetSafeHwnd());
    const plat::Rect bounds = plat::GetWindowRect(bar.GetSafeHwnd());
    EXPECT_EQ(bounds.Bottom, client.Bottom);
    EXPECT_EQ(bounds.Height(), CMyStatusBar::MinHeight);
    EXPECT_EQ(bounds.Width(), client.Width());

    const auto panes = plat::StatusBarGetPanes(bar.GetSafeHwnd());
    ASSERT_EQ(panes.size(), 4u);
    const int ids[] = {149, 150, 361, 151};
    const int widths[] = {312, 312, 200, 200};
    for (std::size_t i = 0; i < panes.size(); ++i) {
        EXPECT_EQ(panes[i].Id, ids[i]);
        EXPECT_EQ(panes[i].Width, widths[i]);
    }
    EXPECT_EQ(panes[0].Text, "");
    EXPECT_EQ(panes[1].Text, "");
    EXPECT_EQ(panes[2].Text, "客服热线：" + std::string(HotlineNumber));
    EXPECT_EQ(panes[2].TextColour, HotlineColour);
    EXPECT_EQ(panes[3].Text, "");

    ASSERT_TRUE(bar.SetPaneWidths(1200));
    const auto wider = plat::StatusBarGetPanes(bar.GetSafeHwnd());
    EXPECT_EQ(wider[0].Width, 400);
    EXPECT_EQ(wider[1].Width, 400);
    EXPECT_EQ(wider[3].Width, 200);
}

TEST(MyStatusBar, IndexRecordsRewriteTheirOwnPane) {
    plat::EventRecorder events;
    TestFrame frame(1200);
    CMyStatusBar bar;
    ASSERT_TRUE(bar.Create(frame.GetSafeHwnd(), 1200));
    const plat::HWND hwnd = bar.GetSafeHwnd();

    // Before a market's first record its pane stays empty: a record of zeros carries no data.
    ASSERT_TRUE(bar.UpdateIndexPane(CMyStatusBar::ShanghaiPane, quote::IndexRecord{}));
    EXPECT_EQ(plat::StatusBarGetPanes(hwnd)[0].Text, "");

    ASSERT_TRUE(
        bar.UpdateIndexPane(CMyStatusBar::ShanghaiPane, Record(1, 3100.0f, 3000.0f, 123456789012.0f)));
    ASSERT_TRUE(bar.UpdateIndexPane(CMyStatusBar::ShenzhenPane, Record(2, 9800.0f, 10000.0f, 9999.0f)));
    auto panes = plat::StatusBarGetPanes(hwnd);
    EXPECT_EQ(panes[0].Text, "上证: 3100.00    100.00    3.33%    1234.57亿");
    EXPECT_EQ(panes[0].TextColour, IndexUpColour);
    EXPECT_EQ(panes[1].Text, "深证: 9800.00    -200.00    -2.00%    9999.00");
    EXPECT_EQ(panes[1].TextColour, IndexDownColour);
    EXPECT_TRUE(
        events.WaitFor(std::regex("^status pane CTestFrame 59393 0 \"" +
                                  Utf8("上证: 3100.00    100.00    3.33%    1234.57亿") + "\" #FF0000$"),
                       0));
    EXPECT_TRUE(
        events.WaitFor(std::regex("^status pane CTestFrame 59393 1 \"\\S+ 9800.00 .*\" #308014$"), 0));

    // A later record without data leaves what the pane shows; the other pane is not touched.
    ASSERT_TRUE(bar.UpdateIndexPane(CMyStatusBar::ShenzhenPane, quote::IndexRecord{}));
    panes = plat::StatusBarGetPanes(hwnd);
    EXPECT_EQ(panes[1].Text, "深证: 9800.00    -200.00    -2.00%    9999.00");
    EXPECT_EQ(panes[0].TextColour, IndexUpColour);

    // A previous close of 0 reaches the pane as it comes from the connection.
    ASSERT_TRUE(bar.UpdateIndexPane(CMyStatusBar::ShanghaiPane, Record(3, 3050.0f, 0.0f, 0.0f)));
    EXPECT_EQ(plat::StatusBarGetPanes(hwnd)[0].Text, "上证: 3050.00    3050.00    --    0.00");

    EXPECT_FALSE(bar.UpdateIndexPane(CMyStatusBar::HotlinePane, Record(4, 1.0f, 1.0f, 1.0f)));
    EXPECT_EQ(plat::StatusBarGetPanes(hwnd)[2].Text, "客服热线：" + std::string(HotlineNumber));
}

TEST(MyStatusBar, ABarWhoseWindowIsGoneReportsIt) {
    CMyStatusBar bar;
    {
        TestFrame frame(1024);
        ASSERT_TRUE(bar.Create(frame.GetSafeHwnd(), 1024));
    }
    EXPECT_FALSE(bar.SetPaneWidths(1200));
    EXPECT_FALSE(bar.UpdateIndexPane(CMyStatusBar::ShanghaiPane, Record(1, 1.0f, 1.0f, 1.0f)));
}

} // namespace
