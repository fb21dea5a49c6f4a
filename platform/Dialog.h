#pragma once
// Dialogs built from templates (platform/Resources.h), modeless or modal.
//
// A modal dialog runs a nested message loop on the calling thread until EndDialog; its owner is
// disabled meanwhile. Should WM_QUIT arrive during the loop, the dialog ends with IDCANCEL and the
// quit is posted again for the outer loop.
#include "platform/Resources.h"
#include "platform/Window.h"

namespace plat {

class Dialog : public Window {
public:
    Dialog(int templateId, std::string className);

    // Modeless: creates the window and its controls, sends WM_INITDIALOG, shows it when the template
    // has WS_VISIBLE. False when the template is missing or OnInitDialog asks to fail (by
    // returning false after DestroyWindow).
    bool Create(HWND parent = {}, LPARAM initParam = 0);

    // Modal: creates, shows, and runs the nested loop; returns the value given to EndDialog, or -1
    // when the dialog could not be created.
    int DoModal(HWND parent = {}, LPARAM initParam = 0);

    // Ends a modal dialog with `result` (the window is destroyed when the loop ends); destroys a
    // modeless one.
    void EndDialog(int result);

    HWND GetDlgItem(int id) const { return plat::GetDlgItem(GetSafeHwnd(), id); }
    int TemplateId() const { return Template; }

protected:
    // WM_INITDIALOG. The default does nothing.
    virtual bool OnInitDialog() { return true; }
    // IDOK and IDCANCEL commands (Enter and Escape, the default button, the close box).
    virtual void OnOK() { EndDialog(IDOK); }
    virtual void OnCancel() { EndDialog(IDCANCEL); }

    // Routes WM_INITDIALOG to OnInitDialog, WM_COMMAND IDOK/IDCANCEL to OnOK/OnCancel, WM_CLOSE to
    // OnCancel; everything else to Window::WindowProc.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    bool Build(HWND parent, LPARAM initParam, bool modal);

    int Template;
    bool Modal = false;
    bool Ended = false;
    int Result = 0;
};

} // namespace plat
