/*
 * Runs the login side of the connection tests on a window thread. TestOwner is a window that also
 * serves as the socket's CLoginOwner. It turns each hook call, socket event and timer into a line
 * in a mutex-guarded log, which tests read or wait on from any thread. TestMainWindow writes index
 * and sign-off messages into that same log. Run passes a function to the owner's thread through a
 * private message, and PumpPending and PumpUntil drive the calling thread's message loop.
 */
#include "tests/quote-connection/TestOwner.h"

#include "platform/MessageLoop.h"
#include "quote/QuoteMessages.h"
#include "tests/support/PumpUntil.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace {

// Private message used by Run; its handler calls the function that lParam points to.
constexpr plat::UINT WM_RUN_WORK = plat::WM_USER + 900;     // lParam: const std::function<void()>*

plat::Window::CreateParams Hidden(const char* title) {
    plat::Window::CreateParams params;
    params.Title = title;
    // The style is only WS_POPUP, with no visibility style added.
    params.Style = plat::WS_POPUP;
    return params;
}

} // namespace

TestMainWindow::TestMainWindow(TestOwner& log) : Window("CMainFrame"), Log(log) {
    CreateEx(Hidden("main"));
}

plat::LRESULT TestMainWindow::WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    if (message == quote::WMU_SH_INDEX || message == quote::WMU_SZ_INDEX ||
        message == quote::WMU_SIGNOFF_DONE)
        Log.Note("MainWindow " + std::to_string(message));
    return Window::WindowProc(message, wParam, lParam);
}

TestOwner::TestOwner(CSettings& settings, quote::CMySocket& socket)
    : Window("CLoginDlgV2"), CLoginOwner(settings, socket) {
    // The window is created before BecomeSocketOwner, so OwnerWindow already returns a real
    // handle.
    CreateEx(Hidden("login"));
    BecomeSocketOwner();
}

TestOwner::~TestOwner() {
    DestroyWindow();
}

plat::LRESULT TestOwner::WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    switch (message) {
    case quote::WMU_SOCKET_EVENT:
        Record("SocketEvent " + std::to_string(wParam) + " " +
               (wParam == quote::SocketKicked && lParam != 0
                    ? std::string(reinterpret_cast<const char*>(lParam))
                    : std::to_string(lParam)));
        // The event is recorded even when Route is false, so tests can see events that the state
        // machine never received.
        if (Route)
            OnSocketEvent(wParam, lParam);
        return 0;
    case quote::WMU_SESSION_CHECK:
        OnSessionCheck(wParam);
        return 0;
    case plat::WM_TIMER:
        if (wParam == quote::ID_LOGIN_WAIT)
            OnLoginWaitTimer();
        else if (wParam == quote::ID_HEARTBEAT)
            OnHeartbeatTimer();
        return 0;
    case WM_RUN_WORK:
        (*reinterpret_cast<const std::function<void()>*>(lParam))();
        return 0;
    default:
        return Window::WindowProc(message, wParam, lParam);
    }
}

void TestOwner::Note(std::string event) {
    {
        std::lock_guard lock(Mutex);
        Log.push_back(std::move(event));
    }
    Changed.notify_all();
}

std::vector<std::string> TestOwner::Events() const {
    std::lock_guard lock(Mutex);
    return Log;
}

std::vector<std::string> TestOwner::EventsStartingWith(const std::string& prefix) const {
    std::lock_guard lock(Mutex);
    std::vector<std::string> found;
    for (const std::string& event : Log)
        if (event.rfind(prefix, 0) == 0)
            found.push_back(event);
    return found;
}

int TestOwner::Count(const std::string& event) const {
    std::lock_guard lock(Mutex);
    return static_cast<int>(std::count(Log.begin(), Log.end(), event));
}

void TestOwner::ClearEvents() {
    std::lock_guard lock(Mutex);
    Log.clear();
}

bool TestOwner::WaitFor(const std::function<bool(const std::vector<std::string>&)>& done, int timeoutMs) {
    std::unique_lock lock(Mutex);
    // `done` is checked once at the start and again after each notify, always under the lock; the
    // result is false only if the timeout passes while `done` is still false.
    return Changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return done(Log); });
}

void TestOwner::Run(const std::function<void()>& work) {
    plat::SendMessage(GetSafeHwnd(), WM_RUN_WORK, 0, reinterpret_cast<plat::LPARAM>(&work));
}

void PumpPending() {
    plat::Msg msg;
    while (plat::PeekMessage(msg))
        plat::DispatchMessage(msg);
}

bool PumpUntil(const std::function<bool()>& done, int timeoutMs) {
    return testsupport::PumpUntil(done, timeoutMs);
}
