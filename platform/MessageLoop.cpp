/*
 * Thin wrappers over per-thread queues: calls about the calling thread use its own queue, and
 * calls about a window use the queue of the thread that owns it, found through OwnerOf and
 * FindQueue.
 */
#include "platform/MessageLoop.h"

#include "platform/Timer.h"
#include "platform/WindowModel.h"

namespace plat {

using namespace detail;

ThreadId CurrentThreadId() {
    return CurrentQueue()->Id;
}

bool GetMessage(Msg& msg) {
    CurrentQueue()->Next(msg, true);
    return msg.Message != WM_QUIT;
}

bool PeekMessage(Msg& msg) {
    return CurrentQueue()->Next(msg, false);
}

LRESULT DispatchMessage(const Msg& msg) {
    if (!msg.Hwnd)
        return 0; // a thread message, or a task that already ran
    return CallWindowProcedure(msg.Hwnd, msg.Message, msg.WParam, msg.LParam);
}

int RunMessageLoop() {
    Msg msg;
    while (GetMessage(msg))
        DispatchMessage(msg);
    // The last message read is WM_QUIT, whose WParam carries the code PostQuitMessage put there.
    return static_cast<int>(msg.WParam);
}

void PostQuitMessage(int exitCode) {
    CurrentQueue()->Post(Msg{HWND{}, WM_QUIT, static_cast<WPARAM>(exitCode), 0});
}

bool PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto queue = FindQueue(OwnerOf(hwnd));
    return queue && queue->Post(Msg{hwnd, message, wParam, lParam});
}

bool PostThreadMessage(ThreadId thread, UINT message, WPARAM wParam, LPARAM lParam) {
    auto queue = FindQueue(thread);
    return queue && queue->Post(Msg{HWND{}, message, wParam, lParam});
}

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    const ThreadId owner = OwnerOf(hwnd);
    // No owning thread means no such window, and nothing is sent.
    if (!owner)
        return 0;
    return SendToThread(owner, Msg{hwnd, message, wParam, lParam}, {});
}

bool InSendMessage() {
    return CurrentQueue()->InSendMessage();
}

UINT SetTimer(HWND hwnd, UINT id, std::uint32_t elapseMs) {
    auto queue = FindQueue(OwnerOf(hwnd));
    if (!queue)
        return 0;
    queue->SetTimer(hwnd, id, elapseMs);
    // Returns the caller's own id rather than one the queue makes up; 0 only when the window has
    // no queue.
    return id;
}

bool KillTimer(HWND hwnd, UINT id) {
    auto queue = FindQueue(OwnerOf(hwnd));
    return queue && queue->KillTimer(hwnd, id);
}

} // namespace plat
