#pragma once
// The login dialog's stand-in for the connection tests: a window whose CLoginOwner hooks record what a
// person would see, and a main window with the index slots. Both live on the thread that creates them.
#include "platform/Window.h"
#include "quote/IndexSink.h"
#include "quote/LoginOwner.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

class TestOwner;

// A main window: records the messages the dispatcher posts to it in the owner's log, as
// "MainWindow NUMBER".
class TestMainWindow : public plat::Window, public quote::IIndexSink {
public:
    explicit TestMainWindow(TestOwner& log);
    plat::HWND IndexWindow() const override { return GetSafeHwnd(); }

protected:
    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;

private:
    TestOwner& Log;
};

class TestOwner : public plat::Window, public quote::CLoginOwner {
public:
    TestOwner(CSettings& settings, quote::CMySocket& socket);
    ~TestOwner() override;

    // false: WMU_SOCKET_EVENT is only recorded, not handed to the state machine.
    bool Route = true;
    // What MachineGuestId gives.
    std::string GuestId = "001A2B3C4D5E";
    // Set to give the dispatcher a main window.
    TestMainWindow* MainWindow = nullptr;

    // What happened, in order: "ShowLoginWindow 1", "EnableLoginInputs 1", "SaveLoginSettings",
    // "StopTrayBlink", "SignalLoginDone", "StartWebSessionCheck", "RefreshControls", "Message TEXT",
    // "SocketEvent W L" (L as 0/1, or the text a kick points to), and what others note.
    std::vector<std::string> Events() const;
    // Events that start with `prefix`.
    std::vector<std::string> EventsStartingWith(const std::string& prefix) const;
    void Note(std::string event);
    int Count(const std::string& event) const;
    void ClearEvents();
    // Waits (real time) until `done` holds; for owners on another thread. The check runs under the
    // events lock whenever an event is recorded.
    bool WaitFor(const std::function<bool(const std::vector<std::string>&)>& done, int timeoutMs = 10'000);

    // Runs `work` on the owner's thread and waits for it.
    void Run(const std::function<void()>& work);

    plat::HWND OwnerWindow() const override { return GetSafeHwnd(); }
    void ShowLoginWindow(bool on) override { Record("ShowLoginWindow " + std::to_string(on)); }
    void EnableLoginInputs(bool on) override { Record("EnableLoginInputs " + std::to_string(on)); }
    void SaveLoginSettings() override { Record("SaveLoginSettings"); }
    void StopTrayBlink() override { Record("StopTrayBlink"); }
    void SignalLoginDone() override { Record("SignalLoginDone"); }
    void StartWebSessionCheck() override { Record("StartWebSessionCheck"); }
    void RefreshControls() override { Record("RefreshControls"); }
    void ShowMessage(std::string_view gbkText) override { Record("Message " + std::string(gbkText)); }
    quote::IIndexSink* MainWindowSink() override { return MainWindow; }
    std::string MachineGuestId() const override { return GuestId; }

protected:
    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;

private:
    void Record(std::string event) { Note(std::move(event)); }

    mutable std::mutex Mutex; // guards Log; the owner's thread records, tests read from any thread
    std::condition_variable Changed;
    std::vector<std::string> Log;
};

// Runs what the calling thread has ready now (posted messages, due timers, socket notifications).
void PumpPending();
// Runs the calling thread's messages until `done` holds; false after `timeoutMs` of real time.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 5000);
