#pragma once
// CAutoUpdate: the update engine on a worker thread of its own. In mode 1 it keeps the program
// current (started by start-up), in mode 2 the service-menu list (started by the main window). What
// a run does, fetching the lists, downloading and preparing the installation, comes with the update
// code; until then a run has nothing to do and ends at once.
//
// Threads: made, started, stopped and deleted by the main thread; Run on the engine's thread. The
// ready flag is the one field both read.
#include "platform/Message.h"
#include "update/BaseThread.h"

#include <atomic>
#include <string>

class CAutoUpdate : public CBaseThread {
public:
    static constexpr int ProgramUpdate = 1;
    static constexpr int MenuListUpdate = 2;

    // An engine in mode 1 that reports to `owner` (the main window).
    explicit CAutoUpdate(plat::HWND owner);
    ~CAutoUpdate() override;

    const plat::HWND Owner;
    int Mode = ProgramUpdate;
    std::string ListAddress; // the update list (mode 1) or the menu list (mode 2)
    // Set once an update has been prepared and announced to the owner; never cleared. While it is
    // set, closing the main window ends the program.
    std::atomic<bool> ReadyFlag{false};

protected:
    int Run() override;
};
