#include "app/InstanceCheck.h"

#include "app/ShellText.h"
#include "platform/MessageLoop.h"
#include "platform/Window.h"

CInstanceCheck::CInstanceCheck(std::filesystem::path runtimeFolder) : Folder(std::move(runtimeFolder)) {}

bool CInstanceCheck::IsFirstInstance() {
    Instance.emplace(Folder);
    auto first = Instance->TryAcquire();
    if (!first) {
        TraceError("单实例检查失败: ", first.GetError());
        return false;
    }
    if (*first) {
        // Should nobody be able to ask, this instance still runs; it only cannot be brought forward.
        if (plat::Status listening = Instance->Listen(ActivateMarkedWindow); !listening)
            TraceError("单实例监听失败: ", listening.GetError());
        return true;
    }
    // A first instance still at its login dialog has no marked window: nothing comes forward.
    if (auto activated = Instance->ActivateFirst(); !activated)
        TraceError("激活已运行的实例失败: ", activated.GetError());
    Instance.reset();
    return false;
}

bool ActivateMarkedWindow() {
    for (const plat::HWND hwnd : plat::EnumTopLevelWindows()) {
        if (plat::GetProp(hwnd, plat::InstanceMarker) == 0)
            continue;
        if (plat::IsIconic(hwnd))
            plat::ShowWindow(hwnd, plat::SW_RESTORE);
        plat::PostMessage(hwnd, plat::WM_SHOWWINDOW, 1, 0);
        plat::ShowWindow(hwnd, plat::SW_SHOWMAXIMIZED);
        plat::SetForegroundWindow(hwnd);
        return true;
    }
    return false;
}
