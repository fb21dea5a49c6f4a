#pragma once
// CAsyncSocketEx: the system's event-driven socket class, over the platform's sockets. A derived
// class overrides the notifications it wants; they run on the thread that called Create.
#include "platform/net/AsyncSocket.h"

#include <span>
#include <string_view>

namespace quote {

class CAsyncSocketEx : private plat::SocketEvents {
public:
    CAsyncSocketEx();
    virtual ~CAsyncSocketEx();
    CAsyncSocketEx(const CAsyncSocketEx&) = delete;
    CAsyncSocketEx& operator=(const CAsyncSocketEx&) = delete;

    // A new socket; false (with a trace line) when this object holds one or the system gives none.
    virtual bool Create();
    // Closes the socket and abandons a pending lookup; no notification follows. Any thread.
    virtual void Close();
    // Starts connecting (to a dotted address, or after a name lookup); the outcome comes as
    // OnConnect. False (with a trace line) when the attempt fails at once.
    virtual bool Connect(std::string_view host, int port);
    // One platform call each; Count -1 with the error code on failure (WSAEWOULDBLOCK: nothing yet).
    virtual plat::SocketResult Receive(std::span<char> buffer);
    // Any thread.
    virtual plat::SocketResult Send(std::span<const char> bytes);

protected:
    virtual void OnClose(int /*error*/) {}
    virtual void OnConnect(int /*error*/) {}
    virtual void OnReceive(int /*error*/) {}

private:
    void OnSocketConnect(int error) override { OnConnect(error); }
    void OnSocketReceive(int error) override { OnReceive(error); }
    void OnSocketClose(int error) override { OnClose(error); }

    plat::AsyncSocket Socket;
};

} // namespace quote
