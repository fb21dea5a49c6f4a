#include "outsoft/DlgOutSoft.h"

#include "app/Settings.h"
#include "app/ShellText.h"
#include "platform/Controls.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/Text.h"

#include <algorithm>

namespace {

void Tell(plat::HWND owner, std::string_view gbkText) {
    plat::MessageBox(owner, gbkText, AppName, plat::MB_OK);
}

} // namespace

CDlgOutSoft::CDlgOutSoft(CSettings& settings)
    : Dialog(IDD_OUTSOFT, "CDlgOutSoft"), Settings(settings),
      File(settings.ProgramDirectory() / OutSoftFileName) {}

bool CDlgOutSoft::OnInitDialog() {
    const plat::HWND list = List();
    const bool ready =
        plat::SetTextColour(GetDlgItem(IDC_OUTSOFT_HINT), plat::Rgb(255, 0, 0)) &&
        plat::ListViewSetColumns(list, {{"", 0, false}, {"名称", 100, true}, {"路径", 300, false}}) &&
        plat::ListViewSetEmptyText(list, "您还没有绑定软件，要绑定请点击增加按钮！") &&
        plat::ListViewSetSource(list, [this](int row, int column) { return CellText(row, column); });
    if (!ready) { // a template without the dialog's controls
        DestroyWindow();
        return false;
    }
    if (!LoadOutSoft(File, Entries))
        Entries.clear(); // a missing or unreadable file is an empty list
    ShowRowCount();
    return true;
}

plat::LRESULT CDlgOutSoft::WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    if (message == plat::WM_COMMAND && plat::HiWord(wParam) == plat::BN_CLICKED) {
        switch (plat::LoWord(wParam)) {
        case IDC_OUTSOFT_ADD:
            OnAdd();
            return 0;
        case IDC_OUTSOFT_DELETE:
            OnDelete();
            return 0;
        case IDC_OUTSOFT_SAVE:
            OnSave();
            return 0;
        default:
            break;
        }
    }
    if (message == plat::WM_NOTIFY && wParam == IDC_OUTSOFT_LIST) {
        const auto* header = reinterpret_cast<const plat::NotifyHeader*>(lParam);
        if (header->Code == plat::LVN_ENDEDIT)
            OnEndEdit(*reinterpret_cast<const plat::ListEditNotify*>(header));
        return 0;
    }
    return Dialog::WindowProc(message, wParam, lParam);
}

void CDlgOutSoft::OnAdd() {
    const plat::OpenFileRequest request{"*.exe", "可执行程序或快捷方式(*.exe, *.lnk)|*.exe;*.lnk||", true,
                                        true};
    const auto chosen = plat::GetOpenFileName(GetSafeHwnd(), request);
    if (!chosen)
        return;
    auto path = plat::Utf8ToGbk(chosen->Path.string());
    if (!path) {
        // The list holds the client's texts; a path it cannot hold could never be started again.
        Tell(GetSafeHwnd(), "该软件的路径含有无法保存的字符，请选择其他位置的软件！");
        return;
    }
    Entries.push_back({chosen->FileName, *path});
    ShowRowCount();
}

void CDlgOutSoft::OnDelete() {
    if (Entries.empty()) {
        Tell(GetSafeHwnd(), "您还没有绑定任何软件！");
        return;
    }
    const int row = plat::ListViewGetFocusedRow(List());
    if (row < 0 || static_cast<std::size_t>(row) >= Entries.size()) {
        Tell(GetSafeHwnd(), "请选择您要删除的软件！");
        return;
    }
    Entries.erase(Entries.begin() + row);
    ShowRowCount();
}

void CDlgOutSoft::OnSave() {
    const plat::Status saved = SaveOutSoft(File, Entries);
    if (!saved) {
        // The dialog stays open with the user's changes; support can read why.
        TraceError("保存OutSoft.xml失败: ", saved.GetError());
        return;
    }
    Tell(GetSafeHwnd(), "保存设置成功");
    Settings.OutSoft = Entries;
    EndDialog(plat::IDOK);
}

void CDlgOutSoft::OnEndEdit(const plat::ListEditNotify& edit) {
    // Only names can be edited; an emptied name keeps the old one, since a program needs a label.
    if (edit.Column != OutSoftNameColumn || edit.Row < 0 ||
        static_cast<std::size_t>(edit.Row) >= Entries.size() || edit.Text.empty())
        return;
    Entries[static_cast<std::size_t>(edit.Row)].Name = edit.Text;
    // The list exists while the dialog does (checked when it opened): redrawing cannot fail.
    (void)plat::ListViewRedrawItems(List(), edit.Row, edit.Row);
}

std::string CDlgOutSoft::CellText(int row, int column) const {
    if (row < 0 || static_cast<std::size_t>(row) >= Entries.size())
        return {};
    const OutSoftEntry& entry = Entries[static_cast<std::size_t>(row)];
    return column == OutSoftNameColumn   ? entry.Name
           : column == OutSoftPathColumn ? entry.Path
                                         : std::string();
}

void CDlgOutSoft::ShowRowCount() {
    // The list exists while the dialog does (checked when it opened).
    (void)plat::ListViewSetItemCount(List(), static_cast<int>(Entries.size()));
}
