/*
 * Sets up the in-process login fixture. A loopback listener reports a free port. LoginTest's
 * constructor points the registry, autostart folder and program path into the test's temporary
 * folder, writes a configuration aimed at the quote source, and creates the settings and socket
 * the dialog needs. The input helpers act on a dialog control and then drain this thread's message
 * queue, so a click or typed text has been handled when they return. The main frame is built from
 * an existing dialog, so OpenDialog comes first.
 */
#include "tests/login/LoginFixture.h"

#include "app/ShellIds.h"
#include "platform/Controls.h"
#include "platform/Input.h"
#include "platform/MessageLoop.h"
#include "platform/Text.h"
#include "platform/Window.h"
#include "platform/system/AtomicFile.h"
#include "platform/system/Autostart.h"
#include "platform/system/ProgramDirectory.h"
#include "platform/system/Registry.h"
#include "quote/QuoteMessages.h"
#include "resources/Resources.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <regex>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

SilentListener::SilentListener() {
    // The address is value-initialised, so the port is zero and the system picks a free one.
    // getsockname then reads back which one it chose.
    Fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // Any failure in socket, bind, listen or getsockname throws, failing the test before it
    // starts. The backlog lets up to 16 connections queue.
    if (Fd < 0 || ::bind(Fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(Fd, 16) != 0 || ::getsockname(Fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("cannot listen on loopback");
    ListenPort = ntohs(address.sin_port);
}

SilentListener::~SilentListener() {
    ::close(Fd);
}

LoginTest::LoginTest() {
    // Static, so the resources are loaded once per test process. Every later test still checks the
    // stored status.
    static const plat::Status resources = resources::LoadProgramResources();
    EXPECT_TRUE(resources) << resources.GetError().Message;
    // Redirecting these three keeps each test's registry, autostart entries and program path
    // inside its own temporary folder.
    plat::SetRegistryFile(Folder.Path / "registry");
    plat::SetAutostartFolder(Folder.Path / "autostart");
    plat::SetProgramPath(Folder.Path / "quillon");
    const std::string port = std::to_string(QuoteSource.Port());
    const std::string config = "<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n<Settings>\r\n"
                               "  <Server><Item Port=\"" +
                               port +
                               "\">127.0.0.1</Item></Server>\r\n"
                               "  <Domain>http://127.0.0.1:9/</Domain>\r\n"
                               "  <Register>http://127.0.0.1:9/register/Register.aspx</Register>\r\n"
                               "  <GetPwd>http://127.0.0.1:9/UserCenter/GetPwd.aspx</GetPwd>\r\n"
                               "</Settings>\r\n";
    EXPECT_TRUE(plat::WriteFileAtomically(Folder.Path / "config.xml", config));
    // The settings must exist before the socket, which is built from them.
    Config = std::make_unique<CSettings>(Folder.Path / "quillon");
    Socket = std::make_unique<quote::CMySocket>(*Config);
    // FirstLogin is static and outlives each test, so it is set to 1 again for every test.
    quote::CLoginOwner::FirstLogin = 1;
}

LoginTest::~LoginTest() {
    // The socket is destroyed first, and the queue is then drained. This way messages it posted
    // while closing are handled while the rest of the fixture still exists.
    Socket.reset();
    Pump(); // whatever the socket posted before it closed
    plat::SetProgramPath({});
    plat::SetAutostartFolder({});
}

std::unique_ptr<CLoginDlgV2> LoginTest::OpenDialog() {
    // The dialog gets the shared settings, the socket, the fixture's LoginDone and this thread's
    // id. The fixture must outlive the dialog.
    auto dialog = std::make_unique<CLoginDlgV2>(*Config, *Socket, LoginDone, plat::CurrentThreadId());
    EXPECT_TRUE(dialog->Create());
    // Pumps so the dialog's creation messages are handled before the test acts on it.
    Pump();
    return dialog;
}

std::unique_ptr<CMainFrame> LoginTest::OpenMainFrame(CLoginDlgV2& dialog) {
    auto frame = std::make_unique<CMainFrame>(*Config, dialog);
    EXPECT_TRUE(frame->LoadFrame());
    // Shown maximised, as start-up shows it after a login.
    plat::ShowWindow(frame->GetSafeHwnd(), plat::SW_SHOWMAXIMIZED);
    Pump();
    return frame;
}

void LoginTest::Pump() {
    plat::Msg msg;
    while (plat::PeekMessage(msg))
        plat::DispatchMessage(msg);
}

void LoginTest::Type(const CLoginDlgV2& dialog, int id, std::string_view gbkText) {
    // Text is typed as GBK, the encoding the tests use for the dialog. A failure stops this helper
    // with the platform's error message.
    plat::Status typed = plat::input::Type(plat::GetDlgItem(dialog.GetSafeHwnd(), id), gbkText);
    ASSERT_TRUE(typed) << typed.GetError().Message;
    Pump();
}

void LoginTest::Click(const CLoginDlgV2& dialog, int id) {
    plat::Status clicked = plat::input::Click(plat::GetDlgItem(dialog.GetSafeHwnd(), id));
    ASSERT_TRUE(clicked) << clicked.GetError().Message;
    Pump();
}

void LoginTest::Check(const CLoginDlgV2& dialog, int id, bool on) {
    plat::Status checked = plat::input::Check(plat::GetDlgItem(dialog.GetSafeHwnd(), id), on);
    ASSERT_TRUE(checked) << checked.GetError().Message;
    Pump();
}

void LoginTest::PressEnter(const CLoginDlgV2& dialog) {
    // Posts the command a click on IDC_LOGIN_ENTER would send, with that control's handle as the
    // message's last argument.
    plat::PostMessage(dialog.GetSafeHwnd(), plat::WM_COMMAND,
                      plat::MakeWParam(IDC_LOGIN_ENTER, plat::BN_CLICKED),
                      dialog.GetDlgItem(IDC_LOGIN_ENTER).ToParam());
    Pump();
}

std::string LoginTest::Text(const CLoginDlgV2& dialog, int id) {
    return plat::GetDlgItemText(dialog.GetSafeHwnd(), id);
}

bool LoginTest::Shown(const CLoginDlgV2& dialog) {
    return plat::IsWindowVisible(dialog.GetSafeHwnd());
}

void LoginTest::AcceptLogin(CLoginDlgV2& dialog) {
    plat::PostMessage(dialog.GetSafeHwnd(), quote::WMU_SOCKET_EVENT, quote::SocketLoginAccepted, 0);
    Pump();
}

bool LoginTest::Connecting(const CLoginDlgV2& dialog) {
    // The state is read once, so both comparisons use the same value.
    const std::int32_t state = dialog.ConnectionState;
    // Counts as connecting while a connection is being made or is made but not yet logged in.
    // After an accepted login this is false.
    return (state == quote::StateConnecting || state == quote::StateConnected) && dialog.LoggedIn == 0;
}

std::string LoginTest::Utf8(std::string_view gbk) {
    return plat::GbkToUtf8Lossy(gbk);
}

bool LoginTest::Logged(std::string_view gbkPattern) const {
    // The pattern is written in GBK and turned into UTF-8 before it is matched against the
    // recorded events.
    return Events.Contains(std::regex(Utf8(gbkPattern)));
}
