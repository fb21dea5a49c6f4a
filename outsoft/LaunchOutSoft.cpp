#include "outsoft/DlgOutSoft.h"

#include "platform/Text.h"
#include "platform/Trace.h"
#include "platform/system/Shell.h"

#include <algorithm>

void LaunchOutSoft(const OutSoftList& list, std::size_t index) {
    if (index >= list.size())
        return;
    // Separators are turned in the path's UTF-8 form: the second byte of a GBK character may be "\".
    auto path = plat::GbkToUtf8(list[index].Path);
    if (!path) {
        plat::Trace("启动绑定软件失败: 路径无法转换\n");
        return;
    }
    std::replace(path->begin(), path->end(), '\\', '/');
    auto file = plat::Utf8ToGbk(*path);
    const plat::Status started =
        file ? plat::ShellExecute("", *file, "", {}, plat::ShowCommand::Show) : plat::Status(file.GetError());
    if (!started) {
        auto reason = plat::Utf8ToGbk(started.GetError().Message);
        plat::Trace("启动绑定软件失败: " + (reason ? *reason : std::string("?")) + "\n");
    }
}
