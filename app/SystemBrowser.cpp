/*
 * Tries iexplore first, then opens the address with its default handler; only the second failure
 * is traced.
 */
#include "app/SystemBrowser.h"

#include "app/ShellText.h"
#include "platform/system/Shell.h"

void OpenInSystemBrowser(std::string_view address) {
    if (plat::ShellExecute("open", "iexplore", address, {}, plat::ShowCommand::Normal))
        return;
    if (auto opened = plat::ShellExecute("open", address, "", {}, plat::ShowCommand::Normal); !opened)
        TraceError("打开链接失败: ", opened.GetError());
}
