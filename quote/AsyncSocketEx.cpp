/*
 * Adapts plat::AsyncSocket to the CAsyncSocketEx interface: the member socket gets this object as
 * its event sink, so its events reach the virtual On... notifications, while Create and Connect
 * turn the platform's Status into a bool and trace the error on failure.
 */
#include "quote/AsyncSocketEx.h"

#include "platform/Trace.h"

namespace quote {

CAsyncSocketEx::CAsyncSocketEx() : Socket(*this) {}

CAsyncSocketEx::~CAsyncSocketEx() = default;

bool CAsyncSocketEx::Create() {
    const plat::Status created = Socket.Create();
    if (!created)
        plat::Trace("CAsyncSocketEx::Create " + created.GetError().Message);
    return created.HasValue();
}

void CAsyncSocketEx::Close() {
    Socket.Close();
}

bool CAsyncSocketEx::Connect(std::string_view host, int port) {
    const plat::Status started = Socket.Connect(host, port);
    if (!started)
        plat::Trace("CAsyncSocketEx::Connect " + started.GetError().Message);
    return started.HasValue();
}

plat::SocketResult CAsyncSocketEx::Receive(std::span<char> buffer) {
    return Socket.Receive(buffer);
}

plat::SocketResult CAsyncSocketEx::Send(std::span<const char> bytes) {
    return Socket.Send(bytes);
}

} // namespace quote
