#pragma once
// The login dialog on the test's own thread, over real parts: a program folder with config.xml in a
// temporary folder, the registry hive and the autostart folder there too, the program's built-in
// resources, a real connection object, and a loopback listener standing in for the quote source.
// The manual clock is installed, so nothing times out unless a test advances it.
#include "app/LoginDlg.h"
#include "app/MainFrame.h"
#include "app/Settings.h"
#include "platform/Clock.h"
#include "platform/EventLog.h"
#include "quote/MySocket.h"
#include "tests/quote/TraceCapture.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

// A loopback TCP port that accepts connections into its backlog and never answers.
class SilentListener {
public:
    SilentListener();
    ~SilentListener();
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;
    int Port() const { return ListenPort; }

private:
    int Fd = -1;
    int ListenPort = 0;
};

class LoginTest : public testing::Test {
protected:
    LoginTest();
    ~LoginTest() override;

    // Opens a login dialog as the login thread would (the first login of the process still to come).
    std::unique_ptr<CLoginDlgV2> OpenDialog();
    // A main window on the test's thread, shown maximised, as start-up makes it.
    std::unique_ptr<CMainFrame> OpenMainFrame(CLoginDlgV2& dialog);

    // Delivers everything the test's thread has waiting now.
    static void Pump();
    // A person's actions on the dialog, carried out at once.
    static void Type(const CLoginDlgV2& dialog, int id, std::string_view gbkText);
    static void Click(const CLoginDlgV2& dialog, int id);
    static void Check(const CLoginDlgV2& dialog, int id, bool on);
    // Enter in the dialog: its hidden default button.
    static void PressEnter(const CLoginDlgV2& dialog);
    static std::string Text(const CLoginDlgV2& dialog, int id);
    static bool Shown(const CLoginDlgV2& dialog);

    // The connection's word that the login was accepted, as its dispatcher posts it.
    static void AcceptLogin(CLoginDlgV2& dialog);
    // A connection is being made or has been made, and nothing else was started.
    static bool Connecting(const CLoginDlgV2& dialog);

    static std::string Utf8(std::string_view gbk);
    // Whether an event line matches the pattern (written in the tests' GBK, matched as UTF-8).
    bool Logged(std::string_view gbkPattern) const;

    TempFolder Folder;
    plat::ManualClock Clock;
    plat::ScopedClock InstalledClock{Clock};
    SilentListener QuoteSource;
    plat::EventRecorder Events;
    TraceCapture Traces;
    std::unique_ptr<CSettings> Config;
    std::unique_ptr<quote::CMySocket> Socket;
    plat::Event LoginDone{plat::Event::Reset::Auto};
};
