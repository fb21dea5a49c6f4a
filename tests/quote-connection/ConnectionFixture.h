#pragma once
// A connection under test on the test's own thread: configuration in a temporary program folder, the
// manual clock, a loopback server playing the quote source, the web-site simulator for the login's
// notice call, the real CMySocket and a recording owner.
#include "app/Settings.h"
#include "platform/Clock.h"
#include "quote/MySocket.h"
#include "tests/quote-connection/Simulators.h"
#include "tests/quote-connection/TestOwner.h"
#include "tests/quote/TraceCapture.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

struct ServerEntry {
    std::string Host;
    int Port = 0;
};

class ConnectionFixture : public testing::Test {
protected:
    ConnectionFixture();
    ~ConnectionFixture() override;

    // Writes config.xml with these servers and web domains, then Load, SelectServer and SelectWebDomain.
    void Configure(const std::vector<ServerEntry>& servers, const std::vector<std::string>& domains);
    // The default: the loopback server and the web-site simulator.
    void ConfigureDefault() { Configure({{"127.0.0.1", Server.Port()}}, {WebSiteAddress()}); }

    // ConnectToServer on the owner, then AcceptConnection.
    void Connect();
    // The loopback server accepts the connection the owner is making; pumps until the owner handled
    // (0). Call it once the owner is connecting (ConnectionState 3).
    void AcceptConnection();
    // Pumps until the state machine has started a new connection (after a loss), then accepts it.
    void AcceptReconnection();
    // On a connection just made: answers the configuration request unless it came already, and
    // accepts the login.
    void CompleteLogin();
    void LogIn() {
        Connect();
        CompleteLogin();
    }
    // The next packet the server gets must be of this DataType; returns it.
    std::string ExpectPacket(std::int32_t dataType);
    // Pumps until the owner has recorded `event`.
    bool PumpUntilEvent(const std::string& event, int timeoutMs = 5000);

    // Trace lines "127.0.0.1:PORT" written by ConnectToServer since the last call (the trace lines
    // collected so far are dropped).
    int ConnectAttempts();

    TempFolder Folder;
    plat::ManualClock Clock;
    plat::ScopedClock InstalledClock{Clock};
    TraceCapture Traces;
    LoopbackServer Server;
    CSettings Settings{Folder.Path / "quillon"};
    quote::CMySocket Socket{Settings};
    TestOwner Owner{Settings, Socket};
};

// A 32-character session key, and a configuration text the client saves.
inline const std::string SessionKey32 = "0123456789ABCDEF0123456789ABCDEF";
std::string ConfigText(const std::vector<ServerEntry>& servers, const std::vector<std::string>& domains);
