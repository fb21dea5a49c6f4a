/*
 * Builds the configuration text the settings load and drives the loopback server and the recording
 * owner through connecting, reconnecting and logging in, pumping the test thread until the owner
 * reaches each awaited state. The constructor points the registry at a file in the temporary
 * folder and sets the first-login flag before any step runs. Configure must come before Connect,
 * because it writes config.xml and then loads it and selects a server and a web domain.
 * CompleteLogin expects a connection just made, and it answers the configuration request only when
 * the owner has not received one yet.
 */
#include "tests/quote-connection/ConnectionFixture.h"

#include "platform/system/AtomicFile.h"
#include "platform/system/Registry.h"
#include "quote/Packets.h"

#include <algorithm>

std::string ConfigText(const std::vector<ServerEntry>& servers, const std::vector<std::string>& domains) {
    std::string text = "<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n<Settings>\r\n  <Server>";
    for (const ServerEntry& server : servers)
        text += "<Item Port=\"" + std::to_string(server.Port) + "\">" + server.Host + "</Item>";
    text += "</Server>\r\n";
    for (const std::string& domain : domains)
        text += "  <Domain>" + domain + "</Domain>\r\n";
    return text + "</Settings>\r\n";
}

ConnectionFixture::ConnectionFixture() {
    plat::SetRegistryFile(Folder.Path / "registry");
    // FirstLogin is static, so each fixture sets it again rather than keeping whatever an earlier
    // test left there.
    quote::CLoginOwner::FirstLogin = 1;
}

ConnectionFixture::~ConnectionFixture() {
    // The constructor body runs before any member is destroyed, so Owner and Socket are both still
    // alive when the socket closes.
    Socket.Close();
}

void ConnectionFixture::Configure(const std::vector<ServerEntry>& servers,
                                  const std::vector<std::string>& domains) {
    ASSERT_TRUE(plat::WriteFileAtomically(Folder.Path / "config.xml", ConfigText(servers, domains)));
    ASSERT_TRUE(Settings.Load());
    ASSERT_TRUE(Settings.SelectServer());
    ASSERT_TRUE(Settings.SelectWebDomain());
}

bool ConnectionFixture::PumpUntilEvent(const std::string& event, int timeoutMs) {
    // The predicate only counts the owner's recorded events, so an event recorded before this call
    // already satisfies it.
    return PumpUntil([&] { return Owner.Count(event) > 0; }, timeoutMs);
}

void ConnectionFixture::Connect() {
    Owner.ConnectToServer();
    AcceptConnection();
}

void ConnectionFixture::AcceptConnection() {
    ASSERT_TRUE(Server.Accept());
    // The wait uses PumpUntil's default timeout; a failure to accept or to reach StateConnected
    // stops the calling test.
    ASSERT_TRUE(PumpUntil([&] { return Owner.ConnectionState == quote::StateConnected; }));
}

void ConnectionFixture::AcceptReconnection() {
    ASSERT_TRUE(PumpUntil([&] { return Owner.ConnectionState == quote::StateConnecting; }));
    AcceptConnection();
}

std::string ConnectionFixture::ExpectPacket(std::int32_t dataType) {
    auto packet = Server.ReadPacket();
    // A missing packet is recorded as a non-fatal failure and returns an empty string, so the
    // caller goes on; a wrong DataType is likewise only an EXPECT failure.
    if (!packet) {
        ADD_FAILURE() << "no packet of type " << dataType;
        return {};
    }
    EXPECT_EQ(quote::ReadPacketHeader(*packet)->DataType, dataType);
    return *packet;
}

void ConnectionFixture::CompleteLogin() {
    if (Owner.ConfigReceived == 0) {
        // The login is sent on a further SocketEvent 0 0, so the wait below is for the count to
        // rise above this snapshot, not just to be nonzero.
        const int ready = Owner.Count("SocketEvent 0 0");
        EXPECT_EQ(quote::ParseNodeRequest(ExpectPacket(quote::DataTypeNodeData)),
                  "Root\\System\\Config.xml|1,1,0,5");
        ASSERT_TRUE(Server.SendPacket(quote::BuildNodeData(
            "Root\\System\\Config.xml", ConfigText({{"127.0.0.1", Server.Port()}}, {WebSiteAddress()}))));
        // The configuration's (0, 0) sends the login.
        ASSERT_TRUE(PumpUntil([&] { return Owner.Count("SocketEvent 0 0") > ready; }));
    }
    ExpectPacket(quote::DataTypeLogin);
    // Clearing here leaves only the events caused by the login reply.
    Owner.ClearEvents();
    ASSERT_TRUE(Server.SendPacket(quote::BuildLoginReply({1, SessionKey32, "Account"})));
    ASSERT_TRUE(PumpUntil([&] { return Owner.LoggedIn != 0; }));
}

int ConnectionFixture::ConnectAttempts() {
    int count = 0;
    for (const std::string& line : Traces.Take())
        count += line.rfind("127.0.0.1:", 0) == 0 ? 1 : 0;
    return count;
}
