#pragma once
// CDizUzirUradoApp: the order in which the process comes up and goes down. Only the login dialog is
// shown until a login has been accepted: the login thread runs it, and the main thread waits, without
// handling messages, until that thread reports the first accepted login or its own end. Then the main
// thread creates the main window, marks it for the single-instance check, and runs its loop.
//
// Threads: every operation runs on the main thread.
#include "app/InstanceCheck.h"
#include "app/LoginDlgThread.h"
#include "app/MainFrame.h"
#include "platform/Window.h"

#include <filesystem>
#include <memory>
#include <optional>

class CDizUzirUradoApp {
public:
    // `runtimeFolder` holds the single-instance lock; `showCommand` is how the main window first
    // appears.
    CDizUzirUradoApp(CSettings& settings, quote::CMySocket& socket, std::filesystem::path runtimeFolder,
                     int showCommand = plat::SW_SHOWNORMAL);
    ~CDizUzirUradoApp(); // deletes the login thread object (ending the thread if it still runs)
    CDizUzirUradoApp(const CDizUzirUradoApp&) = delete;
    CDizUzirUradoApp& operator=(const CDizUzirUradoApp&) = delete;

    // Start-up; false ends the process (after ExitInstance).
    bool InitInstance();
    // Shutdown; returns the exit code, the main loop's result.
    int ExitInstance(int loopResult);
    // InitInstance, the main thread's message loop when it succeeded, ExitInstance.
    int Run();

    CMainFrame* MainWindow() const { return MainFrame.get(); }
    CLoginDlgV2Thread* LoginThread() const { return Login.get(); }

private:
    CSettings& Config;
    quote::CMySocket& Connection;
    CInstanceCheck InstanceCheck;
    const int ShowCommand;
    std::unique_ptr<CLoginDlgV2Thread> Login;
    std::unique_ptr<CMainFrame> MainFrame;
};
