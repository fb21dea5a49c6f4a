#pragma once
// CMainFrame: the program's main window, created by start-up after the first accepted login and kept
// for the rest of the process. Its client area holds the client panel; along the bottom runs the
// status bar with the two indices and the hotline, and at its right end the icon buttons of the
// service menu. Its menu bar offers the program's commands and the bound programs. Closing it does
// what the user chose in the settings (or answers in the close prompt): hide it in the tray, log in
// again or exit; minimising hides it. Once the program update engine has announced an update,
// closing it ends the program.
//
// Threads: the window, its children and its handlers belong to the main thread. The connection stores
// index records from the login thread (quote::IIndexSink) and posts WMU_SH_INDEX / WMU_SZ_INDEX; the
// login dialog shows and hides the window across threads. The frame reads the login dialog's atomic
// flags, and its user name only while the user is at this window (that name changes only at the
// login dialog).
#include "app/CloseChoice.h"
#include "app/IconButtons.h"
#include "app/MyStatusBar.h"
#include "platform/Window.h"
#include "quote/IndexSink.h"

#include <cstdint>
#include <memory>
#include <vector>

class CSettings;
class CLoginDlgV2;
class CClientDlg;
class CAutoUpdate;

// The wait of an exit for the guest sign-off's reply.
inline constexpr plat::UINT ID_SIGNOFF_WAIT = 108;
inline constexpr std::uint32_t SignOffWaitMs = 30'000;

class CMainFrame : public plat::Window, public quote::IIndexSink {
public:
    // `login`: the login dialog (on the login thread), told when the frame is shown, asked to switch
    // user, and whose login state the frame reads.
    CMainFrame(CSettings& settings, CLoginDlgV2& login);
    // Stops and deletes the menu list engine, destroys the window, deletes the client panel.
    ~CMainFrame() override;

    // Creates the window from frame resource 128 (title string and icon 128), hidden, over the work
    // area, with its status bar, icon buttons, client panel and menu bar, and starts the menu list
    // engine. False when the window cannot be created.
    bool LoadFrame();

    plat::HWND IndexWindow() const override { return GetSafeHwnd(); }

    // The program update engine start-up made, if any. Once its ready flag is set, closing the window
    // ends the program.
    void SetProgramUpdate(const CAutoUpdate* engine) { ProgramUpdate = engine; }

    // The close routine's actions, as the close choice names them.
    void CloseToTray(); // close the page windows and hide the frame
    void LogInAgain();  // sign a guest off, then switch user
    // Removes the instance marker and closes the page windows; then, for a logged-in guest, sends the
    // sign-off and waits for its reply (at most SignOffWaitMs, hidden) before the window closes and
    // the program ends; otherwise closes at once.
    void ExitProgram();

    // The settings dialog is being shown.
    std::int32_t SettingsDialogOpen = 0;

    const std::vector<TrayIconButton>& IconButtons() const { return Buttons; }
    CClientDlg* ClientPanel() const { return Panel.get(); }
    const CAutoUpdate* MenuListEngine() const { return MenuList.get(); }

protected:
    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;

private:
    // Creation and layout (MainFrame.cpp).
    int OnCreate();
    void CreateIconButtons();
    void CreateClientPanel();
    void StartMenuListEngine();
    void OnSize(int cx, int cy);
    void RecalcLayout();
    void OnShowWindow(bool show);
    void OnMinimize();
    void OnDestroy();

    // Commands and the menu bar (MainFrameCommands.cpp).
    bool OnCommand(int id);
    void OnIconButton(int n);
    void OnSystemSettings();
    void OnOutSoftSettings();
    void OnHelpPage();
    void OnAboutPage();
    void ShowMenuBar();

    // Closing (MainFrameClose.cpp).
    void OnClose();
    void CloseForReal();
    void ClosePageWindows();

    CSettings& Config;
    CLoginDlgV2& Login;
    const plat::HWND LoginDialog;
    const CAutoUpdate* ProgramUpdate = nullptr;
    CMyStatusBar StatusBar;
    std::vector<TrayIconButton> Buttons;
    std::vector<plat::HWND> ButtonWindows; // one per button, at most MaxIconButtons
    std::unique_ptr<CClientDlg> Panel;
    std::unique_ptr<CAutoUpdate> MenuList;
};
