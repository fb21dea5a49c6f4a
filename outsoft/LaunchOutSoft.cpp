#include "outsoft/DlgOutSoft.h"

#include "app/ShellText.h"
#include "platform/Text.h"
#include "platform/system/Shell.h"

#include <algorithm>

namespace {

// The path with "/" for every "\" separator. Turned in its UTF-8 form: the second byte of a GBK
// character may be "\".
plat::Expected<std::string> WithSlashes(const std::string& gbkPath) {
    auto utf8 = plat::GbkToUtf8(gbkPath);
    if (!utf8)
        return utf8.GetError();
    std::replace(utf8->begin(), utf8->end(), '\\', '/');
    return plat::Utf8ToGbk(*utf8);
}

} // namespace

void LaunchOutSoft(const OutSoftList& list, std::size_t index) {
    if (index >= list.size())
        return;
    auto path = WithSlashes(list[index].Path);
    const plat::Status started =
        path ? plat::ShellExecute("", *path, "", {}, plat::ShowCommand::Show) : plat::Status(path.GetError());
    if (!started)
        TraceError("启动绑定软件失败: ", started.GetError());
}
