#pragma once
// CLoginDlgV2Thread: the login user-interface thread. Its main window is the login dialog; it tells
// start-up, through two events, that the first login was accepted or that it has ended.
//
// Threads: the object is made and deleted by the main thread; the dialog lives on the login thread
// and is deleted with the object, after the thread has ended.
#include "app/LoginDlg.h"
#include "platform/Event.h"
#include "platform/Thread.h"

#include <memory>

class CLoginDlgV2Thread : public plat::Thread {
public:
    // The dialog will use `settings` and `socket`; `mainThread` receives the tray menu's exit.
    CLoginDlgV2Thread(CSettings& settings, quote::CMySocket& socket, plat::ThreadId mainThread);
    // Ends the thread if it still runs (the process normally ends with it running).
    ~CLoginDlgV2Thread() override;

    plat::Event EndedEvent{plat::Event::Reset::Auto};     // the thread has ended
    plat::Event LoginDoneEvent{plat::Event::Reset::Auto}; // the first login was accepted

    // The login dialog, once InitInstance has made it; read it after one of the events.
    CLoginDlgV2* Dialog() const { return LoginDialog.get(); }

protected:
    bool InitInstance() override;
    int ExitInstance(int runResult) override;

private:
    CSettings& Config;
    quote::CMySocket& Connection;
    const plat::ThreadId MainThread;
    std::unique_ptr<CLoginDlgV2> LoginDialog;
};
