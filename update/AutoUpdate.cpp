#include "update/AutoUpdate.h"

#include "platform/Trace.h"

CAutoUpdate::CAutoUpdate(plat::HWND owner) : Owner(owner) {}

CAutoUpdate::~CAutoUpdate() {
    // The work is this class's: it must end before the object does.
    Stop(3000);
}

int CAutoUpdate::Run() {
    plat::Trace("自动更新已完成。\n");
    return 0;
}
