#pragma once
// The main window over real parts, as start-up makes it: a program folder with config.xml and the
// service menu in a temporary folder, the registry hive and the autostart folder there too, the
// built-in resources, a real connection to a loopback server playing the quote source, and the login
// dialog and the main window on the test's own thread. The headless backend is installed; its message
// boxes and file dialogs wait for answers, which a person (tests/outsoft/Person.h) or the test gives.
// Shell starts are recorded instead of performed.
#include "app/LoginDlg.h"
#include "app/MainFrame.h"
#include "app/Settings.h"
#include "platform/EventLog.h"
#include "platform/headless/Headless.h"
#include "platform/system/Shell.h"
#include "quote/MySocket.h"
#include "tests/quote-connection/Simulators.h"
#include "tests/quote/TraceCapture.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

// The login dialog on a machine whose guest id is fixed.
class TestLoginDialog : public CLoginDlgV2 {
public:
    using CLoginDlgV2::CLoginDlgV2;
    std::string MachineGuestId() const override { return "001A2B3C4D5E"; }
};

inline constexpr std::string_view GuestUserName = "~001A2B3C4D5E~";
inline constexpr std::string_view WebDomain = "http://127.0.0.1:9/";

class FrameTest : public testing::Test {
protected:
    FrameTest();
    ~FrameTest() override;

    // Writes config/menu/menulist.xml as the service sends it (Base64 of a GBK document) with these
    // elements inside <trayicons>.
    void WriteMenuList(std::string_view trayIconItems);
    // The three status-bar icons of most tests: a relative, a relative and an absolute page.
    void WriteThreeIcons();

    // Opens the login dialog and logs in as the user "demo"; the login is accepted without a server.
    void LogIn();
    // Logs in as a guest over a real connection to the loopback server, which has read the
    // configuration request when this returns.
    void LogInAsGuest();
    // The main window as start-up makes it: loaded, shown, the login dialog hidden, the instance marker
    // on it.
    void OpenFrame();

    // Delivers everything the test's thread has waiting now; true when a quit request was among it.
    bool Pump();
    // Delivers messages until `done` holds (false after `timeoutMs` of real time).
    bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 5000);
    // A person's action on the main window's control, carried out at once.
    void Click(int id);
    // The close box and the minimise box of the main window.
    void CloseBox();
    void MinimizeBox();

    plat::HWND FrameWindow() const { return Frame->GetSafeHwnd(); }
    bool FrameShown() const { return plat::IsWindowVisible(Frame->GetSafeHwnd()); }
    bool LoginShown() const { return plat::IsWindowVisible(Login->GetSafeHwnd()); }
    // What closing chose, as the settings dialog stores it.
    void StoreCloseChoice(CloseAction action);

    // Event lines so far that match a pattern written in the tests' GBK.
    std::size_t Count(std::string_view gbkPattern) const;
    std::vector<plat::ShellRequest> ShellStarts();

    TempFolder Folder;
    plat::EventRecorder Events;
    TraceCapture Traces;
    std::shared_ptr<plat::headless::HeadlessBackend> Backend =
        std::make_shared<plat::headless::HeadlessBackend>(true);
    LoopbackServer Server;
    std::unique_ptr<CSettings> Config;
    std::unique_ptr<quote::CMySocket> Socket;
    plat::Event LoginDone{plat::Event::Reset::Auto};
    std::unique_ptr<TestLoginDialog> Login;
    std::unique_ptr<CMainFrame> Frame;

private:
    std::mutex StartsMutex; // shell starts may come from any thread
    std::vector<plat::ShellRequest> Starts;
};
