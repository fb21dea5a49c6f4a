/*
 * Runs the login user-interface thread: InitInstance makes and creates the dialog on this thread,
 * ExitInstance destroys the dialog's window and then sets EndedEvent, and the destructor quits and
 * joins the thread.
 */
#include "app/LoginDlgThread.h"

#include "app/Settings.h"
#include "platform/MessageBox.h"

CLoginDlgV2Thread::CLoginDlgV2Thread(CSettings& settings, quote::CMySocket& socket, plat::ThreadId mainThread)
    : Config(settings), Connection(socket), MainThread(mainThread) {
    EndedEvent.ResetEvent();
    LoginDoneEvent.ResetEvent();
}

CLoginDlgV2Thread::~CLoginDlgV2Thread() {
    QuitAndJoin();
}

bool CLoginDlgV2Thread::InitInstance() {
    LoginDialog = std::make_unique<CLoginDlgV2>(Config, Connection, LoginDoneEvent, MainThread);
    if (LoginDialog->Create())
        return true;
    plat::MessageBox(plat::HWND{}, "创建登录对话框失败！", AppName, plat::MB_OK);
    // Creation failed, but start-up must still learn that the thread has ended.
    EndedEvent.Set();
    return false;
}

int CLoginDlgV2Thread::ExitInstance(int runResult) {
    if (LoginDialog)
        LoginDialog->DestroyWindow();
    const int code = plat::Thread::ExitInstance(runResult);
    EndedEvent.Set();
    return code;
}
