// The single-instance check: a later start brings the running instance's main window forward, once
// that window carries the marker property, and never shows anything of its own.
#include "app/InstanceCheck.h"

#include "platform/MessageLoop.h"
#include "platform/Thread.h"
#include "platform/Window.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

class MarkedWindow : public plat::Window {
public:
    MarkedWindow() : plat::Window("CMainFrame") {
        EXPECT_TRUE(CreateEx(CreateParams{"Quillon", plat::WS_OVERLAPPEDWINDOW, {0, 0, 800, 600}, {}, 0}));
    }
    ~MarkedWindow() override { DestroyWindow(); }
    int ShownNotes = 0; // WM_SHOWWINDOW (1) received

protected:
    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override {
        if (message == plat::WM_SHOWWINDOW && wParam != 0)
            ++ShownNotes;
        return plat::Window::WindowProc(message, wParam, lParam);
    }
};

// Runs a later instance's check on a thread of its own while this thread handles what the first
// instance is asked to do with its window; returns the later instance's answer.
bool StartAnotherInstance(const std::filesystem::path& runtime) {
    const plat::ThreadId self = plat::CurrentThreadId();
    std::atomic<int> answer{-1};
    plat::FunctionThread later([&] {
        CInstanceCheck check(runtime);
        answer = check.IsFirstInstance() ? 1 : 0;
        plat::PostThreadMessage(self, plat::WM_NULL); // wakes the loop below
        return 0;
    });
    EXPECT_TRUE(later.Start());
    plat::Msg msg;
    while (answer.load() < 0 && plat::GetMessage(msg))
        plat::DispatchMessage(msg);
    EXPECT_TRUE(later.WaitForEnd());
    // What the first instance posted to its window before it answered.
    while (plat::PeekMessage(msg))
        plat::DispatchMessage(msg);
    return answer.load() == 1;
}

TEST(SingleInstance, ALaterStartBringsTheMarkedMainWindowForwardAndEnds) {
    TempFolder runtime;
    CInstanceCheck first(runtime.Path);
    ASSERT_TRUE(first.IsFirstInstance());

    // At the login dialog: no main window carries the marker yet, so nothing comes forward.
    MarkedWindow main;
    const plat::HWND hwnd = main.GetSafeHwnd();
    plat::ShowWindow(hwnd, plat::SW_SHOWMINIMIZED);
    EXPECT_FALSE(StartAnotherInstance(runtime.Path));
    EXPECT_TRUE(plat::IsIconic(hwnd));
    EXPECT_EQ(main.ShownNotes, 1); // only the first showing

    // Logged in: the main window is marked; a later start restores it, maximised, in front.
    plat::ShowWindow(hwnd, plat::SW_HIDE);
    ASSERT_TRUE(plat::SetProp(hwnd, plat::InstanceMarker, 1));
    EXPECT_FALSE(StartAnotherInstance(runtime.Path));
    EXPECT_TRUE(plat::IsWindowVisible(hwnd));
    EXPECT_TRUE(plat::IsZoomed(hwnd));
    EXPECT_EQ(plat::GetForegroundWindow(), hwnd);
    EXPECT_GE(main.ShownNotes, 3); // shown again, and told so by the posted WM_SHOWWINDOW
}

TEST(SingleInstance, TheFirstInstanceToEndLetsTheNextOneBeFirst) {
    TempFolder runtime;
    {
        CInstanceCheck first(runtime.Path);
        ASSERT_TRUE(first.IsFirstInstance());
    }
    CInstanceCheck next(runtime.Path);
    EXPECT_TRUE(next.IsFirstInstance());
}

TEST(SingleInstance, ARuntimeFolderThatCannotBeUsedEndsTheStart) {
    TempFolder runtime;
    CInstanceCheck check(runtime.Path / "missing" / "deeper");
    EXPECT_FALSE(check.IsFirstInstance());
}

} // namespace
