/*
 * Sets up each main-window test over a temporary program folder and tears it down in the reverse
 * order. The constructor installs the headless backend, points the registry hive, autostart folder
 * and program path into that folder, records shell starts, and writes config.xml naming the
 * loopback server's port and the web domain before the settings and the socket are built over it.
 * A test then writes the service menu, logs in (LogIn or LogInAsGuest) and calls OpenFrame, in
 * that order, since the frame is built over the login dialog. Pump and PumpUntil deliver what the
 * windows post, while Count and ShellStarts read back what happened.
 */
#include "tests/mainframe/FrameFixture.h"

#include "app/ShellIds.h"
#include "platform/Backend.h"
#include "platform/Input.h"
#include "platform/MessageLoop.h"
#include "platform/Text.h"
#include "platform/system/AtomicFile.h"
#include "platform/system/Autostart.h"
#include "platform/system/ProgramDirectory.h"
#include "platform/system/Registry.h"
#include "platform/system/SingleInstance.h"
#include "quote/Packets.h"
#include "quote/QuoteMessages.h"
#include "resources/Resources.h"
#include "tests/support/PumpUntil.h"

#include <algorithm>
#include <condition_variable>
#include <regex>
#include <thread>

namespace {

// Encodes in standard Base64 with '=' padding, the form menulist.xml is read in: each 3 bytes
// become 4 characters, so a 4-byte input ends in one group of two characters and "==".
std::string Base64(std::string_view bytes) {
    static constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        // The first byte of a group always exists; the second and third are added only when
        // present, and the characters they would give become '=' instead.
        std::uint32_t group = static_cast<std::uint8_t>(bytes[i]) << 16;
        if (i + 1 < bytes.size())
            group |= static_cast<std::uint8_t>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size())
            group |= static_cast<std::uint8_t>(bytes[i + 2]);
        text += Alphabet[(group >> 18) & 63];
        text += Alphabet[(group >> 12) & 63];
        text += i + 1 < bytes.size() ? Alphabet[(group >> 6) & 63] : '=';
        text += i + 2 < bytes.size() ? Alphabet[group & 63] : '=';
        // 57 bytes make 19 groups of 4 characters, so a line break follows every 76 characters,
        // first when i is 54.
        if ((i + 3) % 57 == 0)
            text += "\r\n"; // the service's lines of 76 characters
    }
    return text;
}

void Must(const plat::Status& status) {
    ASSERT_TRUE(status) << status.GetError().Message;
}

} // namespace

FrameTest::FrameTest() {
    // Static, so the resources load once per process; every test still checks the saved result.
    static const plat::Status resources = resources::LoadProgramResources();
    EXPECT_TRUE(resources) << resources.GetError().Message;
    plat::InstallBackend(Backend);
    // Everything the program writes about itself goes under the test's temporary folder, so tests
    // do not see one another's entries.
    plat::SetRegistryFile(Folder.Path / "registry");
    plat::SetAutostartFolder(Folder.Path / "autostart");
    plat::SetProgramPath(Folder.Path / "quillon");
    // Requests are only stored under the mutex and reported as successful, so nothing is started
    // and the tests can inspect verb, file and parameters.
    plat::SetShellHandler([this](const plat::ShellRequest& request) {
        std::lock_guard lock(StartsMutex);
        Starts.push_back(request);
        return plat::Status(plat::Ok{});
    });
    // The UpdateList2 address is what the frame's menu list engine is expected to carry as its
    // list address.
    const std::string config =
        "<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n<Settings>\r\n"
        "  <Server><Item Port=\"" +
        std::to_string(Server.Port()) +
        "\">127.0.0.1</Item></Server>\r\n"
        "  <Domain>" +
        std::string(WebDomain) +
        "</Domain>\r\n"
        "  <UpdateList2>http://127.0.0.1:9/config/update_menu_list.xml</UpdateList2>\r\n"
        "</Settings>\r\n";
    EXPECT_TRUE(plat::WriteFileAtomically(Folder.Path / "config.xml", config));
    Config = std::make_unique<CSettings>(Folder.Path / "quillon");
    Socket = std::make_unique<quote::CMySocket>(*Config);
    // A static that would otherwise keep the previous test's value.
    quote::CLoginOwner::FirstLogin = 1;
}

FrameTest::~FrameTest() {
    // The frame holds the login dialog and the dialog holds the socket, so they go in this order;
    // the pump then still has the backend installed to deliver what they posted.
    Frame.reset();
    Login.reset();
    Socket.reset();
    Pump(); // whatever the windows and the socket posted before they went
    plat::SetShellHandler({});
    plat::SetProgramPath({});
    plat::SetAutostartFolder({});
    plat::InstallBackend(nullptr);
}

// Only the <trayicons> content varies; the two menu elements before it are fixed.
void FrameTest::WriteMenuList(std::string_view trayIconItems) {
    const std::string document = "<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n<menulist>\r\n"
                                 "  <menu0 title=\"我的跟踪\" icon1=\"a.ico\" icon2=\"b.ico\"/>\r\n"
                                 "  <menu1 title=\"今日跟踪\" link=\"Track/Today.aspx\"/>\r\n"
                                 "  <trayicons>" +
                                 std::string(trayIconItems) + "</trayicons>\r\n</menulist>\r\n";
    const std::filesystem::path folder = Folder.Path / "config" / "menu";
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(plat::WriteFileAtomically(folder / "menulist.xml", Base64(document)));
}

void FrameTest::WriteThreeIcons() {
    WriteMenuList(
        "<item1 icon=\"config\\menu\\icons\\user.ico\" link=\"UserCenter/Index.aspx\" tip=\"用户中心\"/>"
        "<item2 icon=\"config\\menu\\icons\\help.ico\" link=\"Help/Index.aspx?from=client\" tip=\"帮助\"/>"
        "<item3 icon=\"config\\menu\\icons\\message.ico\" link=\"http://127.0.0.1:9/Message/All.aspx\" "
        "tip=\"消息中心\"/>");
}

void FrameTest::LogIn() {
    Login = std::make_unique<TestLoginDialog>(*Config, *Socket, LoginDone, plat::CurrentThreadId());
    ASSERT_TRUE(Login->Create());
    Pump();
    Must(plat::input::Type(Login->GetDlgItem(IDC_USERNAME), "demo"));
    Must(plat::input::Type(Login->GetDlgItem(IDC_PASSWORD), "demo123"));
    Must(plat::input::Click(Login->GetDlgItem(IDC_LOGIN)));
    Pump();
    // The connection's word that the login was accepted, as its dispatcher posts it.
    plat::PostMessage(Login->GetSafeHwnd(), quote::WMU_SOCKET_EVENT, quote::SocketLoginAccepted, 0);
    Pump();
    ASSERT_EQ(Login->LoggedIn.load(), 1);
}

void FrameTest::LogInAsGuest() {
    Login = std::make_unique<TestLoginDialog>(*Config, *Socket, LoginDone, plat::CurrentThreadId());
    ASSERT_TRUE(Login->Create());
    Pump();
    Must(plat::input::Click(Login->GetDlgItem(IDC_GUEST)));
    Pump();
    // The guest click makes the socket connect; the server accepts, then the pump runs until the
    // dialog sees the connection before the first packet is read.
    ASSERT_TRUE(Server.Accept());
    ASSERT_TRUE(PumpUntil([&] { return Login->ConnectionState == quote::StateConnected; }));
    auto request = Server.ReadPacket();
    ASSERT_TRUE(request);
    ASSERT_EQ(quote::ReadPacketHeader(*request)->DataType, quote::DataTypeNodeData);
    plat::PostMessage(Login->GetSafeHwnd(), quote::WMU_SOCKET_EVENT, quote::SocketLoginAccepted, 0);
    Pump();
    ASSERT_EQ(Login->LoggedIn.load(), 1);
    ASSERT_EQ(Login->GuestMode.load(), 1);
    ASSERT_EQ(Login->LoginUserName, GuestUserName);
}

void FrameTest::OpenFrame() {
    Frame = std::make_unique<CMainFrame>(*Config, *Login);
    ASSERT_TRUE(Frame->LoadFrame());
    const plat::HWND main = Frame->GetSafeHwnd();
    plat::ShowWindow(main, plat::SW_SHOWNORMAL);
    Login->EnableLoginInputs(false);
    Login->ShowLoginWindow(false);
    // Marks the window as the running instance, as start-up does.
    plat::SetProp(main, plat::InstanceMarker, 1);
    Pump();
    ASSERT_TRUE(FrameShown());
    ASSERT_FALSE(LoginShown());
}

// Keeps peeking until the queue is empty, so messages posted while dispatching are also delivered;
// a thread-level WM_QUIT is reported, not dispatched.
bool FrameTest::Pump() {
    bool quit = false;
    plat::Msg msg;
    while (plat::PeekMessage(msg)) {
        if (!msg.Hwnd && msg.Message == plat::WM_QUIT)
            quit = true;
        else
            plat::DispatchMessage(msg);
    }
    return quit;
}

bool FrameTest::PumpUntil(const std::function<bool()>& done, int timeoutMs) {
    return testsupport::PumpUntil(done, timeoutMs);
}

void FrameTest::Click(int id) {
    Must(plat::input::Click(plat::GetDlgItem(FrameWindow(), id)));
    Pump();
}

void FrameTest::CloseBox() {
    Must(plat::input::Close(FrameWindow()));
}

void FrameTest::MinimizeBox() {
    Must(plat::input::Minimize(FrameWindow()));
}

void FrameTest::StoreCloseChoice(CloseAction action) {
    Config->ExitNotify = 1;
    Config->ExitFlag = static_cast<std::int32_t>(action);
}

// Takes one snapshot of the lines and converts the GBK pattern to UTF-8 before matching;
// regex_search matches anywhere in a line unless the pattern is anchored.
std::size_t FrameTest::Count(std::string_view gbkPattern) const {
    const auto lines = Events.Lines();
    const std::regex pattern(plat::GbkToUtf8Lossy(gbkPattern));
    return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
        return std::regex_search(line, pattern);
    }));
}

// Returns a copy, taken under the lock, so handler calls from other threads cannot change it while
// the test reads it.
std::vector<plat::ShellRequest> FrameTest::ShellStarts() {
    std::lock_guard lock(StartsMutex);
    return Starts;
}
