#pragma once
// Message queues and loops. Every thread that calls one of these gets a queue of its own on first use
// (the main thread too). A thread's loop blocks until a message is posted or sent to it, a timer of
// one of its windows is due, or the clock is advanced; nothing polls.
//
// Order: messages sent to a thread (SendMessage from another thread) go before posted ones; posted
// messages are delivered in the order they were posted (one queue per thread, first in first out);
// WM_TIMER comes only when nothing else is waiting, at most one per timer however late it is; a
// posted WM_QUIT makes GetMessage return false once the messages posted before it are delivered.
#include "platform/Message.h"

namespace plat {

ThreadId CurrentThreadId();

// Waits for the next message of the calling thread, handling messages sent to it on the way.
// Returns false when the message is WM_QUIT (msg.WParam then holds the exit code).
bool GetMessage(Msg& msg);

// Like GetMessage but never blocks; false when nothing is waiting. Sent messages are handled.
bool PeekMessage(Msg& msg);

// Hands a message to its window's procedure (on the calling thread, which must own the window).
// A message for a window that no longer exists is dropped and gives 0.
LRESULT DispatchMessage(const Msg& msg);

// Runs GetMessage/DispatchMessage until WM_QUIT; returns the exit code.
int RunMessageLoop();

// Posts WM_QUIT to the calling thread.
void PostQuitMessage(int exitCode);

// Queues a message for a window's thread and returns at once. False when the window does not exist.
bool PostMessage(HWND hwnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

// Queues a thread message (no window); false when the thread has ended or never had a queue.
bool PostThreadMessage(ThreadId thread, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

// Calls the window's procedure and returns its result: directly on the window's own thread;
// from another thread it queues the call and blocks until the owner has handled it, handling in the
// meantime the messages other threads send to the caller (two threads sending to each other do not
// deadlock). Gives 0 when the window does not exist or is destroyed, or its thread ends, before the
// call is handled.
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

// True while the calling thread runs a window procedure for a message sent by another thread.
bool InSendMessage();

} // namespace plat
