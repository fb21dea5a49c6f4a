#include "app/App.h"

#include "app/Settings.h"
#include "platform/MessageLoop.h"
#include "platform/Trace.h"

CDizUzirUradoApp::CDizUzirUradoApp(CSettings& settings, quote::CMySocket& socket,
                                   std::filesystem::path runtimeFolder, int showCommand)
    : Config(settings), Connection(socket), InstanceCheck(std::move(runtimeFolder)),
      ShowCommand(showCommand) {}

CDizUzirUradoApp::~CDizUzirUradoApp() = default;

bool CDizUzirUradoApp::InitInstance() {
    if (!InstanceCheck.IsFirstInstance())
        return false;
    // The sockets and the internet client need no process-wide start here: sends never raise
    // SIGPIPE and libcurl starts on first use. The per-user settings live under the Flags key.
    Login = std::make_unique<CLoginDlgV2Thread>(Config, Connection, plat::CurrentThreadId());
    if (!Login->Start()) {
        plat::Trace("创建登陆对话框线程失败!");
        Login.reset();
        return false;
    }
    // Either event ends the wait; a wait that fails outright counts as the login.
    if (plat::Event::WaitAny({&Login->EndedEvent, &Login->LoginDoneEvent}) == 0)
        return false; // the login dialog was closed, or could not be made
    plat::Trace("登陆成功。\n");

    CLoginDlgV2& dialog = *Login->Dialog();
    MainFrame = std::make_unique<CMainFrame>(Config, dialog);
    if (!MainFrame->LoadFrame()) {
        MainFrame.reset();
        return false;
    }
    const plat::HWND main = MainFrame->GetSafeHwnd();
    plat::ShowWindow(main, ShowCommand);
    dialog.EnableLoginInputs(false);
    dialog.ShowLoginWindow(false);
    plat::SetProp(main, plat::InstanceMarker, 1);

    plat::Trace("开始启动自动更新线程。\n");
    // The program update engine comes with the update code; until then start-up goes on as it does
    // when the engine cannot be made.
    return true;
}

int CDizUzirUradoApp::ExitInstance(int loopResult) {
    plat::Trace("程序正常结束。\n");
    MainFrame.reset();
    return loopResult;
}

int CDizUzirUradoApp::Run() {
    int code = 0;
    if (InitInstance())
        code = plat::RunMessageLoop();
    return ExitInstance(code);
}
