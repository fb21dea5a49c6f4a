/*
 * Creates and keeps the main window's four-pane status bar. Create sizes the panes from the window
 * width through StatusPaneWidths and fills each from PaneContent. SetPaneWidths resizes them
 * later, and UpdateIndexPane stores new index text in Shanghai or Shenzhen and redraws that pane.
 * PaneContent is the one source of each pane's text and colour, so the first drawing and later
 * redraws agree. Create comes first, since the other calls draw into Bar.
 */
#include "app/MyStatusBar.h"

#include "platform/StatusBar.h"
#include "platform/Window.h"

#include <algorithm>
#include <vector>

std::array<int, 4> StatusPaneWidths(int windowWidth) {
    // A window narrower than the two fixed panes gets empty index panes rather than negative widths
    // (a width of -1 would mean "the rest" to the bar).
    const int index = std::max((windowWidth - 400) / 2, 0);
    return {index, index, 200, 200};
}

bool CMyStatusBar::Create(plat::HWND frame, int windowWidth) {
    const plat::Rect client = plat::GetClientRect(frame);
    // Clamped so that a client area lower than MinHeight still yields a bar MinHeight high,
    // starting at the top.
    const plat::Rect bounds{0, std::max(client.Bottom - MinHeight, 0), client.Right,
                            std::max(client.Bottom, MinHeight)};
    Bar = plat::CreateControl(frame, plat::ControlKind::StatusBar, ControlId, "", bounds);
    if (!Bar)
        return false;
    const std::array<int, 4> widths = StatusPaneWidths(windowWidth);
    std::vector<plat::StatusPane> panes;
    for (std::size_t i = 0; i < Indicators.size(); ++i) {
        const IndexPaneContent content = PaneContent(static_cast<int>(i));
        panes.push_back({Indicators[i], widths[i], content.Text, content.Colour});
    }
    return plat::StatusBarSetPanes(Bar, std::move(panes));
}

bool CMyStatusBar::SetPaneWidths(int windowWidth) {
    const std::array<int, 4> widths = StatusPaneWidths(windowWidth);
    bool ok = true;
    for (std::size_t i = 0; i < widths.size(); ++i)
        ok = plat::StatusBarSetPaneWidth(Bar, static_cast<int>(i), widths[i]) && ok;
    return ok;
}

bool CMyStatusBar::UpdateIndexPane(int pane, const quote::IndexRecord& record) {
    if (pane != ShanghaiPane && pane != ShenzhenPane)
        return false;
    // A stampless record keeps the stored content, but the pane is redrawn all the same.
    if (record.HasStamp()) {
        IndexPaneContent& content = pane == ShanghaiPane ? Shanghai : Shenzhen;
        content = FormatIndexPane(pane == ShanghaiPane ? ShanghaiPaneName : ShenzhenPaneName,
                                  record.LatestValue(), record.PreviousClose(), record.Amount());
    }
    return DrawPane(pane);
}

IndexPaneContent CMyStatusBar::PaneContent(int pane) const {
    switch (pane) {
    case ShanghaiPane:
        return Shanghai;
    case ShenzhenPane:
        return Shenzhen;
    case HotlinePane:
        return {"客服热线：" + std::string(HotlineNumber), HotlineColour};
    default:
        return {};
    }
}

bool CMyStatusBar::DrawPane(int pane) {
    const IndexPaneContent content = PaneContent(pane);
    return plat::StatusBarSetPaneText(Bar, pane, content.Text, content.Colour);
}
