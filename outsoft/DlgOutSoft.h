#pragma once
// CDlgOutSoft ("常用软件设置"): the user's list of bound programs, edited on a working copy loaded
// from OutSoft.xml. Programs are added through the open-file dialog, removed, and renamed in place;
// "保存设置" writes the file and hands the list to the configuration. Closing without saving discards
// the changes.
//
// Threads: a modal dialog of the main window; everything runs on the main thread.
#include "outsoft/OutSoftList.h"
#include "platform/Dialog.h"
#include "platform/ListView.h"

#include <filesystem>

class CSettings;

inline constexpr int IDD_OUTSOFT = 335;
inline constexpr int IDC_OUTSOFT_ADD = 4;
inline constexpr int IDC_OUTSOFT_DELETE = 5;
inline constexpr int IDC_OUTSOFT_SAVE = 3;
inline constexpr int IDC_OUTSOFT_LIST = 1045;
inline constexpr int IDC_OUTSOFT_HINT = 1046;

// Columns of the list: a hidden first column, then the name (editable) and the path.
inline constexpr int OutSoftNameColumn = 1;
inline constexpr int OutSoftPathColumn = 2;

class CDlgOutSoft : public plat::Dialog {
public:
    // The list and the file of `settings` (OutSoft.xml in its program directory).
    explicit CDlgOutSoft(CSettings& settings);

protected:
    bool OnInitDialog() override;
    // The dialog has no OK button: Enter ends nothing, so that no edit is thrown away by it.
    void OnOK() override {}
    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;

private:
    void OnAdd();
    void OnDelete();
    void OnSave();
    void OnEndEdit(const plat::ListEditNotify& edit);
    std::string CellText(int row, int column) const;
    void ShowRowCount();
    plat::HWND List() const { return GetDlgItem(IDC_OUTSOFT_LIST); }

    CSettings& Settings;
    const std::filesystem::path File;
    OutSoftList Entries; // the working copy
};

// Starts the program of entry `index` of the configuration's list with the shell's default action;
// an index beyond the list does nothing. The "\" of a path written on another system become "/". A
// program that cannot be started is only traced.
void LaunchOutSoft(const OutSoftList& list, std::size_t index);
