#pragma once
// CMyStatusBar: the main window's status bar. Left to right: the Shanghai composite index, the
// Shenzhen component index, the service hotline and an empty pane. The program decides what each
// pane shows (text and colour); the index panes change with every new index record.
//
// Threads: created and used on the main window's thread only.
#include "app/IndexFormat.h"
#include "platform/Message.h"
#include "quote/NodeRecords.h"

#include <array>
#include <string>

// The service hotline shown in pane 2.
inline constexpr std::string_view HotlineNumber = "400-820-3108";

// Pane widths for a main window `windowWidth` pixels wide: the two index panes share what the two
// 200-pixel panes leave (rounding toward zero, never below 0).
std::array<int, 4> StatusPaneWidths(int windowWidth);

class CMyStatusBar {
public:
    static constexpr int ControlId = 59393;
    static constexpr int MinHeight = 28;
    static constexpr std::array<int, 4> Indicators{149, 150, 361, 151};
    static constexpr int ShanghaiPane = 0;
    static constexpr int ShenzhenPane = 1;
    static constexpr int HotlinePane = 2;

    // Creates the bar as a visible child along the bottom of `frame`'s client area, MinHeight
    // pixels high, with its four panes sized for `windowWidth` and drawn (the index panes empty until
    // their first record). False when the control cannot be created.
    bool Create(plat::HWND frame, int windowWidth);
    plat::HWND GetSafeHwnd() const { return Bar; }

    // The main window's size changed. False when the bar is gone.
    bool SetPaneWidths(int windowWidth);

    // A new index record for ShanghaiPane or ShenzhenPane; the caller passes a copy taken from the
    // slot the connection writes. A record without data (its stamp all zero) leaves the pane as it
    // was. False when the bar is gone or `pane` is not an index pane.
    bool UpdateIndexPane(int pane, const quote::IndexRecord& record);

private:
    // What pane `pane` shows now.
    IndexPaneContent PaneContent(int pane) const;
    bool DrawPane(int pane);

    plat::HWND Bar;
    IndexPaneContent Shanghai;
    IndexPaneContent Shenzhen;
};
