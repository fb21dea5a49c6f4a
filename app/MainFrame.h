#pragma once
// CMainFrame: the program's main window, created by start-up after the first accepted login and kept
// for the rest of the process. Closing or minimising it hides it; the program stays in the tray. It
// holds the latest index record of each market for the status bar.
//
// Threads: the window and its handlers belong to the main thread. The connection stores index
// records from the login thread (quote::IIndexSink) and posts WMU_SH_INDEX / WMU_SZ_INDEX.
#include "platform/Window.h"
#include "quote/IndexSink.h"

class CSettings;

class CMainFrame : public plat::Window, public quote::IIndexSink {
public:
    // `loginDialog`: the login dialog's window, told when the frame is shown and asked to switch
    // user.
    CMainFrame(CSettings& settings, plat::HWND loginDialog);
    ~CMainFrame() override;

    // Creates the window from frame resource 128 (title string and icon 128), hidden, over the work
    // area. False when the window cannot be created.
    bool LoadFrame();

    plat::HWND IndexWindow() const override { return GetSafeHwnd(); }

protected:
    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;

private:
    void OnClose();
    void OnIndexReport(const char* message, const quote::IndexRecord& record);

    CSettings& Config;
    const plat::HWND LoginDialog;
};
