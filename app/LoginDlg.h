#pragma once
// CLoginDlgV2: the login dialog (template 353). It is the first window of the program, collects the
// user name and password, remembers them between runs when asked to, keeps the start-with-the-system
// setting, and drives the login: the connection's state machine (quote::CLoginOwner) runs in its
// handlers. It also owns the tray icon, its menu commands and its blinking.
//
// Threads: the dialog's window belongs to the login thread, where every handler runs. The main
// thread calls EnableLoginInputs and ShowLoginWindow, which use only window operations, and reads
// the atomic login flags.
#include "app/TrayIcon.h"
#include "platform/Dialog.h"
#include "platform/Event.h"
#include "quote/LoginOwner.h"

#include <cstdint>
#include <string>
#include <string_view>

// Address of the service's home page (link 1061).
inline constexpr std::string_view HomePageAddress = "http://www.marrowby.com.cn/";
// The user name shown for an anonymous login; never remembered.
inline constexpr std::string_view GuestDisplayName = "匿名";

class CLoginDlgV2 : public plat::Dialog, public quote::CLoginOwner {
public:
    // `loginDone` is set at the first accepted login of the process; `mainThread` receives the
    // tray menu's exit request.
    CLoginDlgV2(CSettings& settings, quote::CMySocket& socket, plat::Event& loginDone,
                plat::ThreadId mainThread);
    ~CLoginDlgV2() override;

    // Remembered settings, exchanged with check boxes 1019 and 1020.
    std::int32_t RememberPassword = 0;
    std::int32_t RunAtStartup = 0;
    std::int32_t RunAtStartupFound = 0; // as found in the autostart entry
    // The tray icon's state: IDR_TRAY or IDR_TRAY2 shown; the blink timer runs.
    int TrayIconId = 0;
    std::int32_t BlinkActive = 0;

    // Checks the inputs and starts the connection. False when nothing was started (a check failed,
    // no server was left); the reason has been shown.
    bool OnLogin();
    // Reads and writes the remembered credentials (the Flags key).
    void LoadLoginSettings();
    void SaveLoginSettings() override;
    // The autostart entry: whether it starts this program; make it start it or not.
    void ReadRunKey();
    void WriteRunKey(bool on);

    // CLoginOwner's hooks.
    plat::HWND OwnerWindow() const override { return GetSafeHwnd(); }
    void ShowLoginWindow(bool on) override;
    void EnableLoginInputs(bool on) override;
    void StopTrayBlink() override;
    void SignalLoginDone() override;
    void StartWebSessionCheck() override;
    void RefreshControls() override;
    void ShowMessage(std::string_view gbkText) override;
    quote::IIndexSink* MainWindowSink() override;

protected:
    bool OnInitDialog() override;
    void OnOK() override;     // Enter logs in
    void OnCancel() override; // Escape, the close box and control 1058
    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;

private:
    void OnCommand(int id, unsigned code);
    void OnGuestLogin();
    void OnServerOptionClicked();
    void OnSwitchUser();
    void OnMainWindowShown();
    void OnDestroy();
    void OpenLink(const std::string& address);
    void TakeControlValues();
    void ShowServerOptions();
    bool RefuseLogin(int control, std::string_view gbkText, bool focusLogin);
    plat::HWND MainWindow() const;

    // Tray icon (LoginTray.cpp).
    void AddTrayIcon();
    plat::LRESULT OnTrayNotify(plat::WPARAM iconId, plat::LPARAM mouseMessage);
    void StartTrayBlink();
    void OnBlinkTimer();
    void OnTrayOpen();
    void OnTrayExit();
    void OpenMessagePage();

    plat::Event& LoginDone;
    const plat::ThreadId MainThread;
    bool OwnerSet = false;
    CTrayIcon TrayIcon;
};
