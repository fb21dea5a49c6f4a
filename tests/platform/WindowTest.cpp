// The window model: show states, cross-thread changes carried to the owner, properties, enumeration,
// and the browser seam.
#include "platform/Window.h"
#include "platform/Browser.h"
#include "platform/EventLog.h"
#include "platform/MessageLoop.h"
#include "platform/Screen.h"
#include "platform/Thread.h"

#include <gtest/gtest.h>

#include <future>

namespace {

using namespace plat;

// Records the notifications a frame window gets, with the thread they arrive on.
class Frame : public Window {
public:
    // Each frame creates its window at once with this title and an overlapped style, so every test
    // starts with a live top-level window that is not yet visible and carries the class name
    // passed in.
    explicit Frame(const char* className = "CTestFrame") : Window(className) {
        CreateEx(CreateParams{"主窗口", WS_OVERLAPPEDWINDOW, Rect{10, 10, 410, 310}, {}, 0});
    }
    // One recorded notification: the message, its wParam (the size kind for WM_SIZE, the show or
    // enable flag otherwise) and the thread that ran the window procedure.
    struct Note {
        UINT Message;
        WPARAM WParam;
        ThreadId Thread;
    };
    std::vector<Note> Notes;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // Only show, size and enable messages are recorded; every message still reaches the base
        // procedure, so default handling is unchanged.
        if (message == WM_SHOWWINDOW || message == WM_SIZE || message == WM_ENABLE)
            Notes.push_back({message, wParam, CurrentThreadId()});
        return Window::WindowProc(message, wParam, lParam);
    }
};

// Drains the calling thread's queue without waiting: the loop ends as soon as PeekMessage finds
// nothing, so posted work such as browser callbacks runs before the checks that follow.
void Pump() {
    Msg msg;
    while (PeekMessage(msg))
        DispatchMessage(msg);
}

TEST(WindowModel, ShowStatesNotifyAndLog) {
    EventRecorder events;
    Frame frame;
    const HWND hwnd = frame.GetSafeHwnd();
    // Construction may already have produced notes; clearing them makes the five counted below
    // come only from the steps in this test.
    frame.Notes.clear();
    // The false here and the true at the restore show that ShowWindow reports the earlier
    // visibility: hidden before maximising, still visible while minimised.
    EXPECT_FALSE(ShowWindow(hwnd, SW_SHOWMAXIMIZED));
    EXPECT_TRUE(IsWindowVisible(hwnd));
    EXPECT_TRUE(IsZoomed(hwnd));
    EXPECT_EQ(GetWindowRect(hwnd), GetWorkArea()); // maximised over the 1280 x 800 work area
    // Minimising goes through the system command, not ShowWindow, yet it still produces a WM_SIZE
    // note with SIZE_MINIMIZED.
    frame.SendMessage(WM_SYSCOMMAND, SC_MINIMIZE);
    EXPECT_TRUE(IsIconic(hwnd));
    EXPECT_TRUE(ShowWindow(hwnd, SW_RESTORE));
    EXPECT_FALSE(IsIconic(hwnd));
    ShowWindow(hwnd, SW_HIDE);
    EXPECT_FALSE(IsWindowVisible(hwnd));
    // Five notes: one WM_SHOWWINDOW for the first show, three WM_SIZE notes (maximised, minimised,
    // restored) and a WM_SHOWWINDOW with wParam 0 for the hide; minimise and restore add no show
    // notes.
    ASSERT_EQ(frame.Notes.size(), 5u);
    EXPECT_EQ(frame.Notes[0].Message, WM_SHOWWINDOW);
    EXPECT_EQ(frame.Notes[1].Message, WM_SIZE);
    EXPECT_EQ(frame.Notes[1].WParam, SIZE_MAXIMIZED);
    EXPECT_EQ(frame.Notes[2].WParam, SIZE_MINIMIZED);
    EXPECT_EQ(frame.Notes[3].WParam, SIZE_RESTORED);
    EXPECT_EQ(frame.Notes[4].Message, WM_SHOWWINDOW);
    EXPECT_EQ(frame.Notes[4].WParam, 0u);
    const auto lines = events.Lines();
    // The u8 literal is reinterpreted so its UTF-8 bytes compare with the std::string lines, each
    // of which is the action, the class name and the quoted title.
    const std::string title = reinterpret_cast<const char*>(u8"\"主窗口\"");
    const std::vector<std::string> expected = {
        "window shown CTestFrame " + title,     "window maximized CTestFrame " + title,
        "window minimized CTestFrame " + title, "window restored CTestFrame " + title,
        "window hidden CTestFrame " + title,
    };
    EXPECT_EQ(lines, expected);
    // Hidden: a new title changes nothing anyone sees, so nothing is logged.
    SetWindowText(hwnd, "新标题");
    // The title does change on the hidden window; only the log stays at its five lines.
    EXPECT_EQ(GetWindowText(hwnd), "新标题");
    EXPECT_EQ(events.Lines().size(), expected.size());
}

TEST(WindowModel, ChangesFromAnotherThreadRunOnTheOwner) {
    std::promise<Frame*> made;
    // The frame lives on the owner thread; the promise passes its address to the test thread,
    // which blocks in get() until the frame exists, and the owner then stays in its message loop.
    FunctionThread owner([&] {
        Frame frame;
        made.set_value(&frame);
        return RunMessageLoop();
    });
    owner.Start();
    Frame* frame = made.get_future().get();
    const HWND hwnd = frame->GetSafeHwnd();
    ShowWindow(hwnd, SW_SHOW); // carried to the owner; returns once done there
    // EnableWindow is carried to the owner the same way, so its WM_ENABLE is recorded after the
    // show notes.
    EnableWindow(hwnd, false);
    EXPECT_TRUE(IsWindowVisible(hwnd));
    EXPECT_FALSE(IsWindowEnabled(hwnd));
    EXPECT_EQ(GetWindowThreadId(hwnd), owner.Id());
    std::vector<Frame::Note> notes;
    SendMessage(hwnd, WM_NULL); // a round trip: the owner is done with everything before it
    notes = frame->Notes;       // read while the owner waits in its loop
    // At least the show and the enable notes; every note must name the owner thread, which shows
    // that the procedure never ran on the test thread.
    ASSERT_GE(notes.size(), 2u);
    for (const auto& note : notes)
        EXPECT_EQ(note.Thread, owner.Id());
    EXPECT_EQ(notes.back().Message, WM_ENABLE);
}

TEST(WindowModel, PropertiesEnumerationAndForeground) {
    Frame first("CFirst");
    Frame second("CSecond");
    EXPECT_EQ(EnumTopLevelWindows().front(), second.GetSafeHwnd()); // the newest first
    // A property set on the first window marks it, so the enumeration below can pick it out from
    // all top-level windows.
    EXPECT_TRUE(SetProp(first.GetSafeHwnd(), "1791F2D5-CEE1-4804-9421-2206FA950C80", 1));
    HWND marked;
    for (HWND hwnd : EnumTopLevelWindows()) {
        if (GetProp(hwnd, "1791F2D5-CEE1-4804-9421-2206FA950C80") != 0) {
            marked = hwnd;
            break;
        }
    }
    EXPECT_EQ(marked, first.GetSafeHwnd());
    // RemoveProp returns the stored value, 1, and afterwards GetProp gives 0 for the missing
    // property.
    EXPECT_EQ(RemoveProp(first.GetSafeHwnd(), "1791F2D5-CEE1-4804-9421-2206FA950C80"), 1);
    EXPECT_EQ(GetProp(first.GetSafeHwnd(), "1791F2D5-CEE1-4804-9421-2206FA950C80"), 0);
    EXPECT_EQ(FindTopLevelWindow("CSecond"), second.GetSafeHwnd());
    EXPECT_EQ(FindTopLevelWindow("主窗口"), second.GetSafeHwnd()); // by title when no class matches
    ShowWindow(first.GetSafeHwnd(), SW_SHOW);
    EXPECT_EQ(FindTopLevelWindow("主窗口"), first.GetSafeHwnd()); // a shown window first
    EXPECT_TRUE(SetForegroundWindow(first.GetSafeHwnd()));
    EXPECT_EQ(GetForegroundWindow(), first.GetSafeHwnd());
    // Destroying the foreground window leaves no foreground window, and the destroyed handle
    // accepts no new property.
    first.DestroyWindow();
    EXPECT_EQ(GetForegroundWindow(), HWND{});
    EXPECT_FALSE(SetProp(first.GetSafeHwnd(), "x", 1));
}

// A page window's browser events: it refuses addresses outside its site.
class Page : public BrowserEvents {
public:
    std::vector<std::string> Seen;
    bool OnBeforeNavigate(HWND, const std::string& url, bool) override {
        Seen.push_back("before " + url);
        return url.find("example.test") == std::string::npos;
    }
    bool OnNewWindow(HWND, const std::string&) override { return true; }
    void OnNavigateComplete(HWND, const std::string& url) override { Seen.push_back("navigated " + url); }
    void OnDocumentComplete(HWND, const std::string& url) override { Seen.push_back("complete " + url); }
    void OnTitleChange(HWND, const std::string& title) override { Seen.push_back("title " + title); }
    void OnWindowClosing(HWND) override { Seen.push_back("closing"); }
};

TEST(WindowModel, BrowserAsksBeforeNavigatingAndReportsCompletion) {
    EventRecorder events;
    Frame frame("CPageDlg");
    ShowWindow(frame.GetSafeHwnd(), SW_SHOW);
    const HWND browser =
        CreateControl(frame.GetSafeHwnd(), ControlKind::Browser, 1063, "", Rect{0, 0, 100, 100});
    Page page;
    ASSERT_TRUE(BrowserSetEvents(browser, &page));
    // BrowserNavigate returns true for both addresses, including the one the events refuse; the
    // refusal shows only in the callbacks and the log.
    ASSERT_TRUE(BrowserNavigate(browser, "http://example.test/a"));
    ASSERT_TRUE(BrowserNavigate(browser, "http://elsewhere.test/"));
    Pump();
    // Both addresses are asked about, in order, but only the accepted one is reported as navigated
    // and complete.
    EXPECT_EQ(page.Seen, (std::vector<std::string>{
                             "before http://example.test/a", "before http://elsewhere.test/",
                             "navigated http://example.test/a", "complete http://example.test/a"}));
    EXPECT_EQ(BrowserGetUrl(browser), "http://example.test/a");
    EXPECT_TRUE(events.Contains(std::regex(R"(^browser navigate CPageDlg 1063 "http://example.test/a"$)")));
    EXPECT_TRUE(events.Contains(std::regex(R"(^browser cancelled CPageDlg 1063 "http://elsewhere.test/"$)")));
    EXPECT_TRUE(events.Contains(std::regex(R"(^browser loaded CPageDlg 1063 "http://example.test/a"$)")));
    EXPECT_FALSE(BrowserNavigate(frame.GetSafeHwnd(), "http://example.test/")); // not a browser
}

} // namespace
